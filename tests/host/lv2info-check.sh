#!/usr/bin/env bash
# What an LV2 host reads from the built bundle, through lilv's lv2info
# (package lilv-utils): no error or warning, the plug-in's name and maker,
# its stereo output and MIDI input, and every factory program as a preset.
#   lv2info-check.sh BUNDLE URI FACTORY_PROGRAMS
set -euo pipefail
bundle="$(realpath "$1")" uri="$2" programs="$3"

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
# Only this bundle: no other folder of LV2 plug-ins is read.
if ! HOME="$home" LV2_PATH="$(dirname "$bundle")" lv2info "$uri" > "$home/out" 2> "$home/err"; then
    echo "lv2info failed"; cat "$home/err"; exit 1
fi
failed=0
expect() { # expect DESCRIPTION PATTERN: a line of lv2info's output matches
    if grep -Eq "$2" "$home/out"; then echo "PASS $1"; else echo "FAIL $1"; failed=1; fi
}
if [ -s "$home/err" ]; then
    echo "FAIL lv2info reads it without errors or warnings:"; cat "$home/err"; failed=1
else
    echo "PASS lv2info reads it without errors or warnings"
fi
expect "the URI" "^$uri\$"
expect "the name" "^[[:space:]]*Name:[[:space:]]+Plumora\$"
expect "the maker" "^[[:space:]]*Author:[[:space:]]+Quillmoth\$"
expect "the left output" "Symbol:[[:space:]]+audio_out_1"
expect "the right output" "Symbol:[[:space:]]+audio_out_2"
expect "MIDI in (the control input takes MIDI events)" "Symbol:[[:space:]]+in\$"
presets="$(awk '/^[[:space:]]*Presets:/ { on = 1; next } on && /^[[:space:]]+[^[:space:]]/ && !/:/ { n++; next } on { on = 0 } END { print n + 0 }' "$home/out")"
if [ "$presets" -eq "$programs" ]; then
    echo "PASS every factory program is a preset ($presets)"
else
    echo "FAIL every factory program is a preset: $presets of $programs"; failed=1
fi
exit "$failed"
