#!/usr/bin/env bash
# The shipped standalone app, idle, as a musician leaves it: "First Light"
# loaded, no audio device, nothing touched, on a private virtual X display
# with a fresh HOME. Prints the whole process's CPU use over 10 s on the PRO
# page, then on the S!MPLE page (switched with the pointer).
#   bench/standalone-idle.sh APP
set -euo pipefail
app="$1"
seconds=10

display=":$((60 + RANDOM % 30))"
Xvfb "$display" -screen 0 1600x1100x24 -nolisten tcp > /dev/null 2>&1 &
server=$!
home="$(mktemp -d)"
cleanup() { kill "$app_pid" "$server" 2> /dev/null || true; rm -rf "$home"; }
trap cleanup EXIT
sleep 1
HOME="$home" DISPLAY="$display" "$app" > "$home/app.log" 2>&1 &
app_pid=$!
sleep 5

ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
measure() {
    local before after
    before="$(ticks)"
    sleep "$seconds"
    after="$(ticks)"
    awk -v a="$before" -v b="$after" -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v what="$1" \
        'BEGIN { printf "standalone idle, %s: %.2f %% of one core over %d s\n", what, 100 * (b - a) / hz / s, s }'
}
measure "PRO page"

# The mode switch sits at the top bar's right end, 40 pixels in and 22 down
# from the editor's corner (below the app window's 28-pixel title bar).
window="$(DISPLAY="$display" xdotool search --name '^Plumora$' | head -n 1)"
eval "$(DISPLAY="$display" xdotool getwindowgeometry --shell "$window")"
DISPLAY="$display" xdotool mousemove $((X + WIDTH - 42)) $((Y + 28 + 22)) click 1 mousemove 0 0
sleep 3
measure "S!MPLE page"
