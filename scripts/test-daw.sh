#!/usr/bin/env bash
# Plumora in a real DAW: Ardour 7 (Debian's package) without its GUI, through
# ardour7-lua on the Dummy audio backend, once with the VST3 and once with the
# LV2. For each:
#   - a new session, Plumora on a MIDI track: the factory program
#     "Bloom Lead" chosen from Ardour's preset list, "Filter Cutoff" turned
#     to 0.3125, saved, exported; reopened twice: the cutoff is still 0.3125
#     and the export is the test note (A4) at its pitch;
#   - a session where no program was chosen: the edit comes back too;
#   - the S!MPLE program "Warm Pad": its page's choices are in the state
#     saved after two reopenings;
#   - the first session with the plug-in's saved state cut short, and with it
#     replaced by noise: the session opens, Plumora is there and plays.
# One line per check ("daw: PASS ..." / "daw: FAIL ..."); exit 1 if any fails.
# Every Ardour process runs with its own HOME (a temporary folder) and
# ARDOUR_FPU_FLAGS=127: Ardour 7.3's AVX-512 buffer routines write past their
# buffers while exporting and crash it now and then.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/install-packages.sh"
"$root/scripts/apt-install-missing.sh" ardour
build="$("$root/scripts/configure.sh" | tail -n 1)"
cmake --build "$build" --target Plumora_VST3 Plumora_LV2 plumora-measure-render plumora-saved-parameter -j "$(nproc)"

products="$build/Plumora_artefacts/Release"
measure="$build/tests/plumora-measure-render"
saved="$build/tests/plumora-saved-parameter"
work="$(mktemp -d)"
trap '[ -n "${PLUMORA_DAW_KEEP:-}" ] || rm -rf "$work"' EXIT
export HOME="$work/home"
export ARDOUR_FPU_FLAGS=127
export LV2_PATH="$HOME/.lv2"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.config/ardour7/scripts"
cp "$root/tests/daw/plumora-test-notes.lua" "$HOME/.config/ardour7/scripts/"

# Ardour without its GUI never scans: it knows a VST3 only from its cache,
# written by its scanner, and only while the module is older than the cache.
cp -a "$products/VST3/Plumora.vst3" "$HOME/.vst3/"
cp -a "$products/LV2/Plumora.lv2" "$HOME/.lv2/"
touch -d "-1 minute" "$HOME/.vst3/Plumora.vst3/Contents/x86_64-linux/Plumora.so"
LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner "$HOME/.vst3/Plumora.vst3" > "$work/scan.log" 2>&1 || true

failures=0
pass() { echo "daw: PASS $*"; }
fail() { echo "daw: FAIL $*"; failures=$((failures + 1)); }
check() { # check DESCRIPTION COMMAND...
    local description="$1"
    shift
    if "$@"; then pass "$description"; else fail "$description"; fi
}
near() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(a != "" && d <= t) }'; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a != "" && a > b) }'; }
# The value of KEY in a "key=value" file; with several, the last.
value() { { grep "^$1=" "$2" || true; } | tail -n 1 | cut -d= -f2-; }

# run FORMAT STEP SESSION RESULT [PRESET]: one ardour7-lua step, with the
# format's plug-in and control from the variables set by test_format.
run() {
    local log="$work/$1-$(basename "$3")-$2.log"
    if ! PLUMORA_DAW_FORMAT="$1" PLUMORA_DAW_PLUGIN="$plugin" PLUMORA_DAW_STEP="$2" PLUMORA_DAW_FOLDER="$3" \
         PLUMORA_DAW_RESULT="$4" PLUMORA_DAW_PRESET="${5:-}" PLUMORA_DAW_CONTROL="$control" PLUMORA_DAW_VALUE="$edit" \
         timeout 300 ardour7-lua "$root/tests/daw/ardour-session.lua" > "$log" 2>&1; then
        echo "daw: ardour7-lua $2 $(basename "$3") failed; its output:" >&2
        grep -v "buffer of size" "$log" | tail -n 20 >&2
        return 1
    fi
}

# savedState FORMAT SESSION KEY: from the plug-in state the session saved
# last (the VST3's chunk in the session file, the LV2's newest state file),
# the filter cutoff in Hz (KEY "value"), the preset's name ("preset"), or
# the S!MPLE page's timbre and steps ("simple_timbre", "simple_steps").
savedState() {
    local file
    if [ "$1" = VST3 ]; then
        file="$2/$(basename "$2").ardour"
    else
        file="$(find "$2/plugins" -name state.ttl -printf '%T@ %p\n' 2> /dev/null | sort -n | tail -n 1 | cut -d' ' -f2-)"
    fi
    [ -n "$file" ] && "$saved" "$file" filt_cutoff 2> /dev/null | { grep "^$3=" || true; } | cut -d= -f2
}
savedCutoff() { savedState "$1" "$2" value; }
savedPreset() { savedState "$1" "$2" preset; }

# checkExport FORMAT SESSION [any]: the session's export is the A4 the test
# notes play; with "any", whichever sound the plug-in fell back to, an A at
# its strongest period (a sub-oscillator an octave down makes that A3).
checkExport() {
    local wav="$2/export/render.wav"
    if [ ! -s "$wav" ] || ! "$measure" "$wav" > "$work/measure.txt" 2> /dev/null; then
        fail "$1 $(basename "$2"): the export exists and reads"
        return
    fi
    local peak pitch
    peak="$(value peak_dbfs "$work/measure.txt")"
    pitch="$(value pitch_hz "$work/measure.txt")"
    check "$1 $(basename "$2"): the export sounds (peak $peak dBFS)" above "$peak" -40
    if [ "${3:-}" = any ]; then
        check "$1 $(basename "$2"): the export's note is an A (${pitch} Hz)" eval 'near "$pitch" 440 4 || near "$pitch" 220 2 || near "$pitch" 110 1'
    else
        check "$1 $(basename "$2"): the export's note is A4 (${pitch} Hz)" near "$pitch" 440 4
    fi
}

# corrupt SESSION MODE: the plug-in's saved state cut short, or replaced by
# noise: the VST3 chunk (base64 in the session file) and the LV2 state file.
corrupt() {
    local file
    file="$1/$(basename "$1").ardour"
    case "$2" in
        cut) sed -i -E 's|<chunk>(.{120})[^<]*</chunk>|<chunk>\1</chunk>|' "$file" ;;
        noise) sed -i -E "s|<chunk>[^<]*</chunk>|<chunk>$(head -c 6000 /dev/urandom | base64 -w 0)</chunk>|" "$file" ;;
    esac
    find "$1/plugins" -type f -name state.ttl 2> /dev/null | while read -r state; do
        case "$2" in
            cut) sed -i -E 's|(StateString> "[^"]{60})[^"]*"|\1"|' "$state" ;;
            noise) sed -i -E "s|(StateString> \")[^\"]*\"|\1$(head -c 3000 /dev/urandom | base64 -w 0 | tr '+/' '.-')\"|" "$state" ;;
        esac
    done
}

# test_format FORMAT: the sessions above with the format's plug-in. Uses
# plugin (Ardour's name or URI for it), control (Ardour's control for the
# filter cutoff), edit (the value set there) and editHz (that value in Hz).
test_format() {
    local format="$1"
    local sessions="$work/$format"
    mkdir -p "$sessions"

    # The edited program.
    local edited="$sessions/edited" result="$sessions/edited.txt"
    if run "$format" create "$edited" "$result" "Bloom Lead"; then
        check "$format: Ardour loads Plumora with a control for each of its 143 parameters ($(value controls "$result"))" [ "$(value controls "$result")" -ge 143 ]
        check "$format: the factory program Bloom Lead is in Ardour's preset list and loads" [ "$(value preset "$result")" = "Bloom Lead" ]
        check "$format: the cutoff is set from Ardour ($(value edited_value "$result"))" near "$(value edited_value "$result")" "$edit" 0.0001
        check "$format: the saved session holds the edit ($(savedCutoff "$format" "$edited") Hz)" near "$(savedCutoff "$format" "$edited")" "$editHz" 0.01
        for time in 1 2; do
            : > "$result"
            if run "$format" reopen "$edited" "$result"; then
                if [ "$format" = VST3 ]; then
                    check "$format: reopened (time $time), Ardour shows the edited cutoff ($(value reopened_value "$result"))" near "$(value reopened_value "$result")" "$edit" 0.0001
                    check "$format: reopened (time $time), still after an export ($(value value_after_export "$result"))" near "$(value value_after_export "$result")" "$edit" 0.0001
                fi
                check "$format: reopened (time $time) and saved again, the plug-in holds the edit ($(savedCutoff "$format" "$edited") Hz)" near "$(savedCutoff "$format" "$edited")" "$editHz" 0.01
                checkExport "$format" "$edited"
            else
                fail "$format: the edited session reopens (time $time)"
            fi
        done
    else
        fail "$format: a session with Plumora, a factory program and an edit is created"
    fi

    # A S!MPLE program: its timbre and steps stay chosen through a save and
    # two reopenings, though nothing but the host state carries them.
    local simple="$sessions/simple"
    result="$sessions/simple.txt"
    if run "$format" create "$simple" "$result" "Warm Pad" && : > "$result" && run "$format" reopen "$simple" "$result" \
       && : > "$result" && run "$format" reopen "$simple" "$result"; then
        check "$format: the S!MPLE program Warm Pad, reopened twice, keeps its timbre ($(savedState "$format" "$simple" simple_timbre))" \
            [ "$(savedState "$format" "$simple" simple_timbre)" = Stack ]
        check "$format: ... and its five steps ($(savedState "$format" "$simple" simple_steps))" \
            [ "$(savedState "$format" "$simple" simple_steps)" = "2,0,1,2,3" ]
    else
        fail "$format: a session with the S!MPLE program Warm Pad is created and reopened"
    fi

    # No program chosen.
    local plain="$sessions/plain"
    result="$sessions/plain.txt"
    if run "$format" create "$plain" "$result" && : > "$result" && run "$format" reopen "$plain" "$result"; then
        check "$format: without a program chosen, the edit comes back ($(savedCutoff "$format" "$plain") Hz)" near "$(savedCutoff "$format" "$plain")" "$editHz" 0.01
    else
        fail "$format: a session without a program is created and reopened"
    fi

    # A damaged plug-in state: the session opens with a usable sound.
    local damage
    for damage in cut noise; do
        local damaged="$sessions/damaged-$damage"
        [ -d "$edited" ] || break
        rm -rf "$damaged"
        cp -a "$edited" "$damaged"
        mv "$damaged/edited.ardour" "$damaged/damaged-$damage.ardour"
        rm -f "$damaged"/*.bak "$damaged"/*.pending "$damaged/export/render.wav"
        corrupt "$damaged" "$damage"
        result="$sessions/damaged-$damage.txt"
        if run "$format" reopen "$damaged" "$result"; then
            pass "$format: with its state $damage, the session opens with Plumora (cutoff $(savedCutoff "$format" "$damaged") Hz, $(savedPreset "$format" "$damaged"))"
            checkExport "$format" "$damaged" any
        else
            fail "$format: with its state $damage, the session opens"
        fi
    done
}

# The edit: "Filter Cutoff" at 0.3125 of its range, 6263.75 Hz. Ardour's
# VST3 controls are normalised; its LV2 ones (the plug-in's LV2 parameters,
# "property-URI:symbol") hold the parameter's own values.
editHz=6263.75
if grep -q "Found Plugin: Plumora" "$work/scan.log"; then
    pass "VST3: Ardour's scanner finds Plumora"
    plugin=Plumora control="Filter Cutoff" edit=0.3125 test_format VST3
else
    fail "VST3: Ardour's scanner finds Plumora"
    cat "$work/scan.log" >&2
fi
lv2Uri="https://quillmoth.invalid/plugins/plumora"
plugin="$lv2Uri" control="property-$lv2Uri:filt_cutoff" edit=$editHz test_format LV2

if [ "$failures" -gt 0 ]; then
    echo "daw: $failures checks failed"
    exit 1
fi
echo "daw: all checks passed"
