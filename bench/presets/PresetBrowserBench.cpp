// The preset browser with 2,000 user presets beside the factory bank: what
// opening it costs, and what each keystroke costs on the message thread
// (the budget is one frame, 16 ms). The presets are written as real files
// into a temporary home folder, read by the preset manager as at start-up.
//
// Run: build/release/bench/plumora_browser_bench

#include "editor/presets/PresetBrowser.h"
#include "presets/PresetManager.h"
#include "presets/PresetSearch.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace plumora;

namespace
{
constexpr int kUserPresets = 2000;
// Typed one key at a time: each prefix is one keystroke.
const juce::String kTyped = "warm gla";

// A home folder of our own, so the user's real presets stay untouched.
struct TemporaryHome
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("plumora-bench-home", "");
    TemporaryHome()
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }
    ~TemporaryHome() { folder.deleteRecursively(); }
};

// Varied names, categories, scopes and tags, a few in other scripts, with
// one saved scope in five a partial one (in its own subfolder, as saved).
void writeUserPresets()
{
    const juce::StringArray adjectives { "Warm", "Dusty", "Glassy", "Bright", "Dark", "Wide", "Hollow", "Broken",
                                         juce::String::fromUTF8 ("\xc3\x96lig"), juce::String::fromUTF8 ("\xd0\xa2\xd1\x91\xd0\xbc\xd0\xbd\xd1\x8b\xd0\xb9") };
    const juce::StringArray nouns { "Pad", "Lead", "Bass", "Pluck", "Choir", "Bell", "Drone", "Stab", "Keys", "Sweep", "Glass", "Organ" };
    const juce::StringArray categories { "Pad", "Lead", "Bass", "Pluck", "Texture", "Keys", "FX" };
    const juce::StringArray characters { "Warm", "Evolving", "Bright", "Mono", "Wide", "Punchy", "Deep", "Glassy", "Driven", "Vocal" };
    constexpr PresetScope scopes[] = { PresetScope::complete, PresetScope::complete, PresetScope::oscillators, PresetScope::complete,
                                       PresetScope::filter,   PresetScope::complete, PresetScope::effects,     PresetScope::complete,
                                       PresetScope::modulation, PresetScope::effect_delay };
    for (int i = 0; i < kUserPresets; ++i)
    {
        PresetDocument document;
        document.name = adjectives[i % adjectives.size()] + " " + nouns[(i / 3) % nouns.size()] + " " + juce::String (i);
        document.scope = scopes[i % 10];
        document.tags = { categories[(i / 7) % categories.size()], i % 2 == 0 ? "Simple" : "Moderate",
                          { characters[i % characters.size()], characters[(i / 5) % characters.size()] } };
        document.parameters = { { "filt_cutoff", 1000.0f + static_cast<float> (i) }, { "osc1_level", 0.8f } };
        const auto file = PresetManager::userPresetFile (document.name, document.scope);
        file.getParentDirectory().createDirectory();
        if (! writePresetFile (document, file))
            std::abort();
    }
}

// The processor with its manager, made by main once the files exist.
PlumoraAudioProcessor* theProcessor = nullptr;
PlumoraAudioProcessor& processor() { return *theProcessor; }

// The manager reading the 2,000 files (start-up and every save; not a keystroke).
void readTheUserFolder (benchmark::State& state)
{
    for (auto _ : state)
        processor().presets().rescan();
    state.counters["presets"] = static_cast<double> (processor().presets().getAllPresets().size());
}
BENCHMARK (readTheUserFolder)->Unit (benchmark::kMillisecond);

// Opening: the entries built from the 2,052 documents (texts folded, both orders sorted).
void buildEntries (benchmark::State& state)
{
    const auto& manager = processor().presets();
    for (auto _ : state)
    {
        PresetIndex index (manager.getFactoryPresets(), manager.getUserPresets());
        benchmark::DoNotOptimize (index.entries().data());
    }
    state.counters["presets"] = static_cast<double> (manager.getAllPresets().size());
}
BENCHMARK (buildEntries)->Unit (benchmark::kMillisecond);

// One keystroke: the scan for the text typed so far (argument: its length).
void filterPerKeystroke (benchmark::State& state)
{
    const auto& manager = processor().presets();
    const PresetIndex index (manager.getFactoryPresets(), manager.getUserPresets());
    PresetQuery query;
    query.text = kTyped.substring (0, static_cast<int> (state.range (0)));
    std::size_t found = 0;
    for (auto _ : state)
        found = index.search (query).size();
    state.SetLabel (("\"" + query.text + "\"").toStdString());
    state.counters["shown"] = static_cast<double> (found);
}
BENCHMARK (filterPerKeystroke)->DenseRange (1, kTyped.length())->Unit (benchmark::kMicrosecond);

// The panel itself, headless: built and laid out (opening), one keystroke
// (the scan, the list updated, the count line), and one full paint.
struct Panel
{
    EditorContext context { processor() };
    std::unique_ptr<PresetBrowser> browser;
    void open()
    {
        browser.reset();
        browser = std::make_unique<PresetBrowser> (context); // favourites in the temporary home
        browser->setBounds (0, 0, 1200, 736);
    }
};

void panelOpen (benchmark::State& state)
{
    Panel panel;
    for (auto _ : state)
        panel.open();
}
BENCHMARK (panelOpen)->Unit (benchmark::kMillisecond);

void panelKeystroke (benchmark::State& state)
{
    Panel panel;
    panel.open();
    auto& field = panel.browser->searchField();
    const auto text = kTyped.substring (0, static_cast<int> (state.range (0)));
    for (auto _ : state)
    {
        field.setText (text, false);
        field.onTextChange(); // what the field's change message runs
    }
    state.SetLabel (("\"" + text + "\"").toStdString());
    state.counters["shown"] = static_cast<double> (panel.browser->currentList().size());
}
BENCHMARK (panelKeystroke)->Arg (1)->Arg (4)->Arg (kTyped.length())->Unit (benchmark::kMicrosecond);

void panelPaint (benchmark::State& state)
{
    Panel panel;
    panel.open();
    for (auto _ : state)
        benchmark::DoNotOptimize (panel.browser->createComponentSnapshot (panel.browser->getLocalBounds()));
}
BENCHMARK (panelPaint)->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    TemporaryHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    writeUserPresets();
    auto instance = std::make_unique<PlumoraAudioProcessor>(); // reads the files, as at start-up
    theProcessor = instance.get();
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    instance.reset(); // before JUCE shuts down
    return 0;
}
