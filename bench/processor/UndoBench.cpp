// What undo costs on the message thread: a preset load undone and redone
// (every parameter, the routings and both tables back: "Afro House Pad"
// plays other tables than "First Light"), with the processor
// as a host runs it.

#include "editor/shell/EditorContext.h"
#include "processor/EditHistory.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
const plumora::PresetDocument& factoryPreset (PlumoraAudioProcessor& processor, const char* name)
{
    for (const auto* document : processor.presets().getAllPresets())
        if (document->name == name)
            return *document;
    return *processor.presets().getAllPresets().front();
}

void undoAndRedoOfAPresetLoad (benchmark::State& state)
{
    PlumoraAudioProcessor processor; // "First Light"
    processor.prepareToPlay (48000.0, 512);
    plumora::EditorContext context (processor);
    context.loadPreset (factoryPreset (processor, "Afro House Pad"));
    auto& history = processor.editHistory();
    for (auto _ : state)
    {
        history.undo(); // back to "First Light"
        history.redo();
    }
    state.SetLabel ("one undo and one redo per iteration");
}
BENCHMARK (undoAndRedoOfAPresetLoad)->Unit (benchmark::kMillisecond);

void oneKnobEditRecorded (benchmark::State& state)
{
    PlumoraAudioProcessor processor;
    plumora::EditorContext context (processor);
    float value = 300.0f;
    for (auto _ : state)
    {
        context.setParameterValue (plumora::ParamID::filt_cutoff, value);
        value = value > 10000.0f ? 300.0f : value * 1.01f;
    }
}
BENCHMARK (oneKnobEditRecorded)->Unit (benchmark::kMicrosecond);
} // namespace
