// The user's preset folder with 2,000 presets: what reading it costs (the
// watcher's thread does it, and a new instance's own reader), what a new
// instance's maker waits for instead (starting that reader), and what
// looking at it costs (the watcher's once-a-second look, and the message
// thread's check when it takes a scan).

#include "presets/PresetManager.h"
#include "presets/UserPresetFolder.h"

#include <benchmark/benchmark.h>

namespace
{
// 2,000 presets in four scopes' folders, each with some values and a
// routing, as a user's library might hold.
const juce::File& folderOf2000Presets()
{
    static const juce::File folder = []
    {
        const auto made = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("plumora-bench-presets", "");
        const plumora::PresetScope scopes[] = { plumora::PresetScope::complete, plumora::PresetScope::filter,
                                                plumora::PresetScope::effects, plumora::PresetScope::oscillators };
        for (int i = 0; i < 2000; ++i)
        {
            plumora::PresetDocument document;
            document.name = "Bench Sound " + juce::String (i);
            document.scope = scopes[i % 4];
            document.tags.category = juce::StringArray { "Pad", "Lead", "Bass", "Pluck", "Keys" }[i % 5];
            document.parameters = { { "filt_cutoff", 200.0f + static_cast<float> (i) }, { "amp_attack", 0.01f }, { "osc1_level", 0.7f } };
            document.routings.push_back ({ "lfo1", "filt_cutoff", 0.3f, "global" });
            const auto sub = document.scope == plumora::PresetScope::complete ? made : made.getChildFile (plumora::scopeId (document.scope));
            sub.createDirectory();
            plumora::writePresetFile (document, sub.getChildFile (plumora::presetFileName (document.name)));
        }
        return made;
    }();
    return folder;
}

void readingTheFolder (benchmark::State& state)
{
    const auto& folder = folderOf2000Presets();
    std::size_t found = 0;
    for (auto _ : state)
        found = plumora::scanUserFolder (folder).documents.size();
    state.counters["presets"] = static_cast<double> (found);
}
BENCHMARK (readingTheFolder)->Unit (benchmark::kMillisecond);

// The constructing thread's part of a new instance's read: the thread
// started, the read itself runs there.
void startingAnInstancesRead (benchmark::State& state)
{
    const auto& folder = folderOf2000Presets();
    for (auto _ : state)
    {
        auto reader = std::make_unique<plumora::UserPresetFolderReader> (folder, [] (plumora::UserPresetScan) {});
        state.PauseTiming();
        benchmark::DoNotOptimize (reader->take().documents.size());
        reader.reset();
        state.ResumeTiming();
    }
}
BENCHMARK (startingAnInstancesRead)->Unit (benchmark::kMillisecond)->Iterations (30);

void lookingAtTheFolder (benchmark::State& state)
{
    const auto& folder = folderOf2000Presets();
    for (auto _ : state)
        benchmark::DoNotOptimize (plumora::readUserFolderSignature (folder).size());
}
BENCHMARK (lookingAtTheFolder)->Unit (benchmark::kMillisecond);
} // namespace
