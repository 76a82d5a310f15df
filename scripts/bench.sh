#!/usr/bin/env bash
# Builds and runs the benchmarks (Release), then each stage's own cost
# over a bare sound for 32 voices (about a minute), then the preset browser over
# 2,000 preset files (about 30 s), then the aliasing table (about 10 s),
# then the open editor's idle cost on a virtual X display (about 25 s),
# then the shipped standalone app's idle cost on both pages (about 30 s),
# then times the renderer on the demo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/install-packages.sh"
build="$("$root/scripts/configure.sh" | tail -n 1)"
cmake --build "$build" --target plumora_bench plumora_stage_bench plumora_browser_bench plumora_aliasing_bench plumora_bank_aliasing_bench plumora_bank_high_bench plumora_editor_bench plumora-render Plumora_Standalone -j "$(nproc)"
"$build/bench/plumora_bench" "$@"
"$build/bench/plumora_stage_bench"
"$build/bench/plumora_browser_bench"
"$build/bench/plumora_aliasing_bench"
"$build/bench/plumora_bank_aliasing_bench" 2> /dev/null
"$build/bench/plumora_bank_high_bench" 2> /dev/null
xvfb-run --auto-servernum --server-args="-screen 0 1600x1100x24 -nolisten tcp" "$build/bench/plumora_editor_bench"
"$root/bench/standalone-idle.sh" "$build/Plumora_artefacts/Release/Standalone/Plumora"
"$build/tools/plumora-render" --out "$build/bench-demo.wav" 2> >(grep -v '^\[pm-midi\]' >&2)
