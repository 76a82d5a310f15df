#!/usr/bin/env bash
# The main job: packages, a Release build of the plug-in (VST3 and LV2), the
# standalone app and the renderer, the plug-ins installed into ~/.vst3 and
# ~/.lv2, and the demo rendered.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

"$root/scripts/install-packages.sh"
build="$("$root/scripts/configure.sh" | tail -n 1)"
cmake --build "$build" --target Plumora_VST3 Plumora_LV2 Plumora_Standalone plumora-render -j "$(nproc)"

# Each bundle with its resources, replacing an older copy.
install_bundle() {
    mkdir -p "$2"
    rm -rf "$2/$(basename "$1")"
    cp -R "$1" "$2/"
}
install_bundle "$build/Plumora_artefacts/Release/VST3/Plumora.vst3" "$HOME/.vst3"
install_bundle "$build/Plumora_artefacts/Release/LV2/Plumora.lv2" "$HOME/.lv2"

demo="$root/demo"
mkdir -p "$demo"
"$build/tools/plumora-render" --out "$demo/plumora-demo.wav" --png "$demo/plumora-demo.png" 2> >(grep -v '^\[pm-midi\]' >&2)

echo "Installed:  $HOME/.vst3/Plumora.vst3"
echo "            $HOME/.lv2/Plumora.lv2"
echo "Standalone: $build/Plumora_artefacts/Release/Standalone/Plumora"
echo "Demo:       $demo/plumora-demo.wav"
echo "Picture:    $demo/plumora-demo.png"
