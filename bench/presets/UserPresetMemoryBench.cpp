// A user folder of 200 presets, each with two 256-frame tables of the user's
// (about 4 MB of text a file): what an instance's lists cost in memory, and
// how long closing the editor (its folder watcher) or removing the instance
// waits when that happens in the middle of a read. For comparison, the
// memory the lists took when they kept whole documents, and the time a whole
// read of the folder takes (what a close waited for before reads stopped).
//
// Run: build/release/bench/plumora_bench --benchmark_filter=UserFolderOf200

#include "dsp/UserWavetable.h"
#include "presets/EmbeddedWavetable.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace plumora;

namespace
{
constexpr int kPresets = 200;

// Resident memory of this process, in MB.
double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double> (resident) * static_cast<double> (sysconf (_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

WavetableCycles noiseTable (int seed)
{
    juce::Random random (seed);
    WavetableCycles cycles;
    for (int f = 0; f < 256; ++f)
    {
        std::vector<float> frame (2048);
        for (auto& sample : frame)
            sample = random.nextFloat() * 2.0f - 1.0f;
        cycles.frames.push_back (std::move (frame));
    }
    cycles.contentHash = UserWavetable::contentHash (cycles.frames);
    return cycles;
}

// A home folder of our own holding the 200 presets, made once for every
// benchmark here (HOME points at it while they run).
struct HomeWith200Presets
{
    juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("plumora-bench-tables", "");
    juce::String previousHome = juce::SystemStats::getEnvironmentVariable ("HOME", {});

    HomeWith200Presets()
    {
        home.createDirectory();
        use();
        PresetDocument document;
        document.tags = { "Pad", "Moderate", { "Wide" } };
        document.parameters = { { "filt_cutoff", 800.0f }, { "osc1_level", 0.7f } };
        document.wavetable1 = "user:first";
        document.wavetable1Data = EmbeddedWavetable::encode ("first", noiseTable (1));
        document.wavetable2 = "user:second";
        document.wavetable2Data = EmbeddedWavetable::encode ("second", noiseTable (2));
        for (int i = 0; i < kPresets; ++i)
        {
            document.name = "Imported " + juce::String (i);
            const auto file = PresetManager::userPresetFile (document.name, document.scope);
            file.getParentDirectory().createDirectory();
            if (! writePresetFile (document, file))
                std::abort();
        }
    }
    ~HomeWith200Presets()
    {
        home.deleteRecursively();
        setenv ("HOME", previousHome.toRawUTF8(), 1);
    }
    void use() const
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
    }
    double folderMegabytes() const
    {
        juce::int64 bytes = 0;
        for (const auto& file : PresetManager::getUserPresetFolder().findChildFiles (juce::File::findFiles, true, "*.pmpreset"))
            bytes += file.getSize();
        return static_cast<double> (bytes) / (1024.0 * 1024.0);
    }
};

const HomeWith200Presets& home()
{
    static const HomeWith200Presets made;
    made.use();
    return made;
}

// What an instance grows the process by once its user presets are listed,
// beside what one grows it by with an empty folder (each measured with an
// instance already there, so the process's one-time costs are not counted).
void UserFolderOf200_instanceMemory (benchmark::State& state)
{
    const auto& folder = home();
    const auto presets = PresetManager::getUserPresetFolder();
    const auto aside = presets.getSiblingFile ("Presets-aside");
    double growth = 0.0, empty = 0.0;
    for (auto _ : state)
    {
        const auto grows = [] (std::vector<std::unique_ptr<PlumoraAudioProcessor>>& instances)
        {
            const auto before = residentMegabytes();
            instances.push_back (std::make_unique<PlumoraAudioProcessor>());
            instances.back()->presets().waitForUserPresets();
            return residentMegabytes() - before;
        };
        std::vector<std::unique_ptr<PlumoraAudioProcessor>> instances;
        presets.moveFileTo (aside);
        grows (instances);
        empty = grows (instances);
        aside.moveFileTo (presets);
        growth = grows (instances);
        if (instances.back()->presets().getUserPresets().size() != static_cast<std::size_t> (kPresets))
            state.SkipWithError ("the presets were not all listed");
    }
    state.counters["folder_MB"] = folder.folderMegabytes();
    state.counters["instance_MB"] = growth;
    state.counters["emptyFolderInstance_MB"] = empty;
}
BENCHMARK (UserFolderOf200_instanceMemory)->Unit (benchmark::kMillisecond)->Iterations (1);

// For comparison: the 200 documents kept whole, as the lists kept them before.
void UserFolderOf200_wholeDocumentsMemory (benchmark::State& state)
{
    home();
    double growth = 0.0;
    for (auto _ : state)
    {
        const auto before = residentMegabytes();
        std::vector<PresetDocument> documents;
        for (const auto& file : PresetManager::getUserPresetFolder().findChildFiles (juce::File::findFiles, true, "*.pmpreset"))
            documents.push_back (readPresetFile (file));
        growth = residentMegabytes() - before;
    }
    state.counters["documents_MB"] = growth;
}
BENCHMARK (UserFolderOf200_wholeDocumentsMemory)->Unit (benchmark::kMillisecond)->Iterations (1);

// A whole read of the folder as listings (the watcher's first look, a new
// instance's read) and, for comparison, as whole documents (the read before).
void UserFolderOf200_readAsListings (benchmark::State& state)
{
    home();
    for (auto _ : state)
        benchmark::DoNotOptimize (scanUserFolder (PresetManager::getUserPresetFolder()).documents.size());
}
BENCHMARK (UserFolderOf200_readAsListings)->Unit (benchmark::kMillisecond)->Iterations (3);

void UserFolderOf200_readWhole (benchmark::State& state)
{
    home();
    for (auto _ : state)
    {
        std::size_t named = 0;
        for (const auto& file : PresetManager::getUserPresetFolder().findChildFiles (juce::File::findFiles, true, "*.pmpreset"))
            named += readPresetFile (file).name.isNotEmpty() ? 1 : 0;
        benchmark::DoNotOptimize (named);
    }
}
BENCHMARK (UserFolderOf200_readWhole)->Unit (benchmark::kMillisecond)->Iterations (3);

// Closing the editor 50 ms into its watcher's first read: the time the
// message thread waits in watchUserFolder (false).
void UserFolderOf200_closeEditorDuringRead (benchmark::State& state)
{
    home();
    PlumoraAudioProcessor instance;
    instance.presets().waitForUserPresets();
    for (auto _ : state)
    {
        // Not seeded with the lists: a new folder's first read, which reads every file.
        PresetManager manager ({ instance.parameters(), instance.engine(), [] { return 0; } }, PresetManager::UserFolderRead::inBackground);
        manager.watchUserFolder (true);
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        const auto start = std::chrono::steady_clock::now();
        manager.watchUserFolder (false);
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
        // The manager's own first read is stopped when it goes.
    }
}
BENCHMARK (UserFolderOf200_closeEditorDuringRead)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);

// Removing an instance 50 ms into its first read of the folder.
void UserFolderOf200_destroyInstanceDuringRead (benchmark::State& state)
{
    home();
    for (auto _ : state)
    {
        auto instance = std::make_unique<PlumoraAudioProcessor>();
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        const auto start = std::chrono::steady_clock::now();
        instance.reset();
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK (UserFolderOf200_destroyInstanceDuringRead)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (10);
} // namespace
