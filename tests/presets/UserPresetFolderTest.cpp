// The user's preset folder as the lists hold it: listings (what the browser
// and the pages show, never the sound), read file by file, stoppable between
// files and inside a large one, and loaded from the file when chosen, exactly
// as the renderer loads a file.

#include "../editor/EditorTestSupport.h"
#include "dsp/UserWavetable.h"
#include "presets/EmbeddedWavetable.h"
#include "presets/HostParameters.h"
#include "presets/PresetListing.h"
#include "presets/PresetManager.h"
#include "presets/SimpleMetaJson.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace plumora;

namespace
{
// A table of frames of noise, which deflates badly: its text is as large as a
// table's gets (about 2 MB for 256 frames).
WavetableCycles noiseTable (int frames, int seed)
{
    juce::Random random (seed);
    WavetableCycles cycles;
    for (int f = 0; f < frames; ++f)
    {
        std::vector<float> frame (2048);
        for (auto& sample : frame)
            sample = random.nextFloat() * 2.0f - 1.0f;
        cycles.frames.push_back (std::move (frame));
    }
    cycles.contentHash = UserWavetable::contentHash (cycles.frames);
    return cycles;
}

// A complete sound with two tables of the user's, routings, a tuning and
// S!MPLE choices: every part of a document.
PresetDocument fullDocument (const juce::String& name, int frames)
{
    PresetDocument document;
    document.name = name;
    document.tags = { "Pad", "Moderate", { "Wide", "Evolving" } };
    document.parameters = { { "filt_cutoff", 1234.5f }, { "osc1_level", 0.6f }, { "amp_release", 1.5f } };
    document.routings.push_back ({ "lfo1", "filt_cutoff", 0.3f, "global" });
    document.wavetable1 = "user:first";
    document.wavetable1Data = EmbeddedWavetable::encode ("first", noiseTable (frames, 1));
    document.wavetable2 = "user:second";
    document.wavetable2Data = EmbeddedWavetable::encode ("second", noiseTable (frames, 2));
    document.simpleMeta.present = true;
    document.simpleMeta.timbreName = "Glass";
    document.simpleMeta.timbreCategory = "Keys";
    document.simpleMeta.steps = { 1, 2, -1, 0, 3 };
    document.simpleMeta.mapPosition = juce::Point<float> (0.25f, 0.75f);
    document.savedFromMode = "beginner";
    document.tuning = TuningFiles { "! x.scl\nx\n1\n2/1\n", "x", "", "" };
    return document;
}

struct UserFolder : testing::Test
{
    const juce::File folder = PresetManager::getUserPresetFolder();
    UserFolder()
    {
        folder.deleteRecursively();
        folder.createDirectory();
    }
    ~UserFolder() override { folder.deleteRecursively(); }

    juce::File write (const PresetDocument& document)
    {
        const auto file = PresetManager::userPresetFile (document.name, document.scope);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (writePresetFile (document, file));
        return file;
    }
};

// Everything the processor plays, as one text.
juce::String soundOf (PlumoraAudioProcessor& processor)
{
    return presetToJson (capturePreset (HostParameters::read (processor.parameters()), processor.engine(), PresetScope::complete, false,
                                        processor.tuning().files()));
}
} // namespace

// A listing holds what a whole read shows, and none of the sound, for files
// as Plumora writes them and as people edit them.
TEST_F (UserFolder, AListingHoldsWhatTheListsShowAndNoneOfTheSound)
{
    const auto whole = presetToJson (fullDocument (juce::String::fromUTF8 ("Gl\xc3\xa4s \"Keys\" \\ 2"), 4));
    const auto longUnknown = "\"notes\": \"" + juce::String::repeatedString ("ab", 70 * 1024) + "\", ";
    struct Case
    {
        const char* what;
        juce::String text;
    };
    const Case cases[] = {
        { "as written", whole },
        { "a byte-order mark first", juce::String::fromUTF8 ("\xef\xbb\xbf") + whole },
        { "a long unknown field before the name", "{" + longUnknown + whole.substring (1) },
        { "escapes in a long string", whole.replace ("\"data\":\"", "\"data\":\"\\\"\\\\\\\"") },
        { "cut inside a table", whole.substring (0, whole.length() / 2) },
        { "broken", "{\"name\": " },
        { "no name", "{\"scope\": \"filter\"}" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = folder.getChildFile ("case.pmpreset");
        ASSERT_TRUE (file.replaceWithText (c.text));
        const auto read = readPresetFile (file);
        const auto listed = readPresetListing (file);
        EXPECT_EQ (listed.name, read.name);
        if (read.name.isEmpty())
            continue;
        EXPECT_TRUE (listed.listingOnly);
        EXPECT_EQ (listed.file, file);
        EXPECT_EQ (listed.scope, read.scope);
        EXPECT_EQ (listed.tags.category, read.tags.category);
        EXPECT_EQ (listed.tags.character, read.tags.character);
        EXPECT_EQ (listed.wavetable1, read.wavetable1);
        EXPECT_EQ (listed.savedFromMode, read.savedFromMode);
        EXPECT_EQ (juce::JSON::toString (simpleMetaToJson (listed.simpleMeta)), juce::JSON::toString (simpleMetaToJson (read.simpleMeta)));
        EXPECT_TRUE (listed.parameters.empty() && listed.routings.empty() && ! listed.tuning.has_value());
        EXPECT_FALSE (listed.wavetable1Data.isObject() || listed.wavetable2Data.isObject());
    }
}

// The lists a manager keeps hold listings; choosing one reads its file and
// plays exactly what loading the file does (the renderer's way), tables of
// the user's and their warnings included.
TEST_F (UserFolder, LoadingAListedPresetSoundsAsLoadingItsFile)
{
    auto damaged = fullDocument ("Damaged", 2);
    damaged.wavetable2Data = EmbeddedWavetable::keptFrom (juce::JSON::parse (R"({"name": "second", "frames": 2, "encoding": "f32le-planes-zlib-base64", "data": "AAAA"})"));
    for (const auto& document : { fullDocument ("Whole", 3), damaged })
    {
        SCOPED_TRACE (document.name.toRawUTF8());
        const auto file = write (document);

        PlumoraAudioProcessor fromList, fromFile;
        auto& manager = fromList.presets();
        manager.rescan();
        const auto* listed = manager.findUserPreset (document.name);
        ASSERT_NE (listed, nullptr);
        EXPECT_TRUE (listed->listingOnly && listed->parameters.empty() && ! listed->wavetable1Data.isObject()) << "the list keeps no sound";
        EXPECT_TRUE (listed->simpleMeta.present) << "the S!MPLE page's choices are kept";

        ASSERT_TRUE (manager.loadPreset (*listed));
        fromFile.presets().loadPreset (readPresetFile (file));
        EXPECT_EQ (soundOf (fromList), soundOf (fromFile));
        EXPECT_EQ (fromList.engine().wavetableId (0), "user:first");
        EXPECT_EQ (fromList.presets().getCurrentPresetName(), document.name);
        EXPECT_EQ (manager.takeLoadWarnings(), fromFile.presets().takeLoadWarnings());
        EXPECT_TRUE (manager.takeLoadFailure().isEmpty());
    }
}

// A listed preset whose file went or changed into something unreadable:
// nothing changes, and the message names the preset and the file.
TEST_F (UserFolder, APresetWhoseFileCannotBeReadWhenChosenChangesNothing)
{
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> spoil;
    };
    const Case cases[] = {
        { "deleted", [] (const juce::File& f) { f.deleteFile(); } },
        { "not JSON", [] (const juce::File& f) { f.replaceWithText ("{ \"name\": \"Victim\", "); } },
        { "no name", [] (const juce::File& f) { f.replaceWithText ("{\"parameters\": {\"filt_cutoff\": 100}}"); } },
        { "a folder now", [] (const juce::File& f) { f.deleteFile(); f.createDirectory(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.deleteRecursively();
        const auto file = write (fullDocument ("Victim", 1));
        PlumoraAudioProcessor processor;
        auto& manager = processor.presets();
        manager.rescan();
        ASSERT_TRUE (manager.loadPresetByName ("Reese Bass"));
        const auto before = soundOf (processor);

        c.spoil (file);
        EXPECT_FALSE (manager.loadPresetByName ("Victim"));
        EXPECT_EQ (soundOf (processor), before);
        EXPECT_EQ (manager.getCurrentPresetName(), "Reese Bass");
        const auto failure = manager.takeLoadFailure();
        EXPECT_TRUE (failure.contains ("\"Victim\"") && failure.contains (file.getFullPathName())) << failure;
        EXPECT_TRUE (manager.takeLoadFailure().isEmpty()) << "told once";
        EXPECT_TRUE (manager.takeLoadWarnings().isEmpty());
    }
}

// Renaming reads the sound from the file (the list has none) and writes it
// whole under the new name.
TEST_F (UserFolder, RenamingKeepsTheWholeSound)
{
    const auto original = fullDocument ("Before", 2);
    write (original);
    PlumoraAudioProcessor processor;
    auto& manager = processor.presets();
    manager.rescan();
    ASSERT_TRUE (manager.renameUserPreset ("Before", "After").wasOk());
    auto renamed = readPresetFile (PresetManager::userPresetFile ("After", PresetScope::complete));
    EXPECT_EQ (renamed.name, "After");
    renamed.name = original.name;
    EXPECT_EQ (presetToJson (renamed), presetToJson (original));
}

// A look at the folder after a change reads only the files that changed:
// what an unchanged file listed before is taken as it was.
TEST_F (UserFolder, AScanReadsOnlyTheFilesThatChanged)
{
    for (const auto* name : { "Kept", "Changed", "Removed" })
    {
        PresetDocument document;
        document.name = name;
        write (document);
    }
    auto previous = scanUserFolder (folder);
    ASSERT_EQ (previous.documents.size(), 3u);
    for (auto& document : previous.documents)
        document.tags.category = "as listed before";

    PresetDocument changed;
    changed.name = "Changed";
    changed.tags.category = "Lead, and longer now";
    write (changed);
    PresetManager::userPresetFile ("Removed", PresetScope::complete).deleteFile();
    PresetDocument added;
    added.name = "Added";
    write (added);

    const auto scan = scanUserFolder (folder, {}, &previous);
    std::map<juce::String, juce::String> categories;
    for (const auto& document : scan.documents)
        categories[document.name] = document.tags.category;
    EXPECT_EQ (categories, (std::map<juce::String, juce::String> { { "Added", "" }, { "Changed", "Lead, and longer now" }, { "Kept", "as listed before" } }));
    EXPECT_EQ (scan.signature, readUserFolderSignature (folder));
}

// Asked to stop, a read stops at the next file or the next chunk of a large
// one, and says it did not finish.
TEST_F (UserFolder, AReadStopsBetweenFilesAndInsideALargeOne)
{
    const auto large = write (fullDocument ("Large", 256));
    ASSERT_GT (large.getSize(), 2 * 1024 * 1024);

    int asked = 0;
    EXPECT_EQ (readPresetListing (large, [&asked] { return ++asked > 100; }).name, "Large");
    const int chunks = asked;
    EXPECT_GE (chunks, 8) << "asked between chunks, not once per file";

    asked = 0;
    EXPECT_TRUE (readPresetListing (large, [&asked] { return ++asked >= 2; }).name.isEmpty());
    EXPECT_EQ (asked, 2) << "stopped at the first question answered yes";

    for (int i = 0; i < 3; ++i)
        write (fullDocument ("Small " + juce::String (i), 1));
    asked = 0;
    const auto stopped = scanUserFolder (folder, [&asked, chunks] { return ++asked > chunks + 2; });
    EXPECT_TRUE (stopped.stopped);
    EXPECT_LT (stopped.documents.size(), 4u);
    const auto whole = scanUserFolder (folder, [] { return false; });
    EXPECT_FALSE (whole.stopped);
    EXPECT_EQ (whole.documents.size(), 4u);
}

// A reader or watcher that goes in the middle of a read (an editor closed,
// an instance removed) stops it rather than waiting for the whole folder.
TEST_F (UserFolder, GoingAwayDuringAReadStopsIt)
{
    // Enough large files that reading them all takes seconds.
    auto document = fullDocument ("Big", 256);
    for (int i = 0; i < 24; ++i)
    {
        document.name = "Big " + juce::String (i);
        write (document);
    }
    const auto timeToGo = [] (auto make)
    {
        const auto started = juce::Time::getMillisecondCounterHiRes();
        make().reset();
        return juce::Time::getMillisecondCounterHiRes() - started;
    };
    const auto found = [] (UserPresetScan) { ADD_FAILURE() << "a stopped read delivers nothing"; };
    EXPECT_LT (timeToGo ([&] { return std::make_unique<UserPresetFolderReader> (folder, found); }), 1000.0)
        << "a whole read takes seconds, a stop one chunk's time";
    EXPECT_LT (timeToGo ([&] { return std::make_unique<UserPresetFolderWatcher> (folder, found); }), 1000.0);
    test::deliverPendingMessages();
}
