// Tables from the user's files in the whole plug-in: imports through the
// processor's worker, what bad files leave (the table as it was and words
// for the user), undo, and the table carried bit for bit by presets and the
// host state, with damaged data falling back to the default table.

#include "editor/EditorTestSupport.h"
#include "presets/EmbeddedWavetable.h"
#include "presets/HostParameters.h"
#include "presets/WavetableImport.h"
#include "processor/PluginProcessor.h"
#include "support/WavFiles.h"

#include "dsp/FactoryWavetables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace plumora;

namespace
{
// Runs the message loop until the slot's import has come back (or 20 s).
void waitForImport (PlumoraAudioProcessor& processor, int slot)
{
    const auto until = juce::Time::getMillisecondCounter() + 20000;
    while (processor.wavetableImporter().isImporting (slot) && juce::Time::getMillisecondCounter() < until)
    {
        test::deliverPendingMessages();
        juce::Thread::sleep (1);
    }
    test::deliverPendingMessages();
}

std::vector<float> framesOfHarmonics (int frames)
{
    std::vector<float> samples;
    for (int f = 0; f < frames; ++f)
    {
        const auto cycle = test::harmonicCycle (2048, { 1.0, 0.1 * f, 0.05 * (f % 3) });
        samples.insert (samples.end(), cycle.begin(), cycle.end());
    }
    return samples;
}

struct UserWavetables : testing::Test
{
    test::TemporaryFolder folder;
    PlumoraAudioProcessor processor;

    // Imports samples written as a 24-bit file into slot; the table.
    SharedWavetable import (int slot, const juce::String& name, const std::vector<float>& samples)
    {
        const auto file = folder.file (name + ".wav");
        EXPECT_TRUE (test::writeMonoWav (file, samples));
        processor.wavetableImporter().importFile (slot, file);
        waitForImport (processor, slot);
        return processor.engine().wavetable (slot);
    }

    PresetDocument capture (PlumoraAudioProcessor& from)
    {
        auto document = capturePreset (HostParameters::read (from.parameters()), from.engine(), PresetScope::complete, true);
        document.name = "With Tables";
        return document;
    }
};

juce::var withProperty (const juce::var& object, const char* name, const juce::var& value)
{
    auto copy = EmbeddedWavetable::keptFrom (object);
    copy.getDynamicObject()->setProperty (name, value);
    return copy;
}
} // namespace

// Every kind of bad file is refused with a message that says what is wrong;
// the slot keeps the table it had.
TEST_F (UserWavetables, BadFilesAreRefusedWithWordsAndTheTableStays)
{
    const auto cycle = test::harmonicCycle (2048, { 1.0 });
    auto withNaN = cycle, withInfinity = cycle;
    withNaN[100] = std::numeric_limits<float>::quiet_NaN();
    withInfinity[5] = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* name;
        std::function<bool (const juce::File&)> write;
        const char* words;
    };
    const Case cases[] = {
        { "not a wav", [] (const juce::File& f) { return f.replaceWithText ("just some text, no RIFF here"); }, "is not a WAV file" },
        { "bare riff", [] (const juce::File& f) { return f.replaceWithData ("RIFF\x04\0\0\0WAVE", 12); }, "has no samples" },
        { "no samples", [] (const juce::File& f) { return test::writeMonoWav (f, {}); }, "has no samples" },
        { "257 frames", [] (const juce::File& f) { return test::writeMonoWav (f, std::vector<float> (257 * 2048, 0.1f), 44100.0, 16); },
          "has 257 frames; at most 256 can be imported" },
        { "nan", [&] (const juce::File& f) { return test::writeMonoWav (f, withNaN, 48000.0, 32); }, "not numbers" },
        { "infinity", [&] (const juce::File& f) { return test::writeMonoWav (f, withInfinity, 48000.0, 32); }, "not numbers" },
        { "truncated", [&] (const juce::File& f)
          {
              juce::MemoryBlock whole;
              const auto full = f.getSiblingFile ("full.wav");
              return test::writeMonoWav (full, framesOfHarmonics (3)) && full.loadFileAsData (whole)
                     && f.replaceWithData (whole.getData(), whole.getSize() - 1000);
          }, "is cut short" },
        { "silent", [] (const juce::File& f) { return test::writeMonoWav (f, std::vector<float> (4096, 0.0f)); }, "is silent" },
        { "missing", [] (const juce::File&) { return true; }, "could not be found" },
    };
    const auto before = processor.engine().wavetable (0);
    const auto beforeId = processor.engine().wavetableId (0);
    for (const auto& c : cases)
    {
        const auto file = folder.file (juce::String (c.name) + ".wav");
        ASSERT_TRUE (c.write (juce::String (c.name) == "missing" ? folder.file ("elsewhere.wav") : file)) << c.name;
        processor.wavetableImporter().importFile (0, file);
        waitForImport (processor, 0);
        const auto notice = processor.wavetableImporter().takeNotice();
        EXPECT_TRUE (notice.contains (c.words)) << c.name << ": " << notice;
        EXPECT_TRUE (notice.contains (juce::String (c.name) + ".wav")) << c.name << ": " << notice;
        EXPECT_EQ (processor.engine().wavetable (0), before) << c.name;
        EXPECT_EQ (processor.engine().wavetableId (0), beforeId) << c.name;
    }
    EXPECT_FALSE (processor.editHistory().canUndo()) << "a refused file is no edit";

    // Past 64 MB a file is refused before it is read; the size check with a
    // small limit, rather than a 64 MB file.
    juce::MemoryBlock small;
    ASSERT_TRUE (test::writeMonoWav (folder.file ("small.wav"), cycle) && folder.file ("small.wav").loadFileAsData (small));
    WavetableImportLimits limits;
    limits.largestFileBytes = 1024 * 1024 - 1;
    const auto large = importWavetable (small.getData(), 1024 * 1024, "large.wav", limits);
    EXPECT_TRUE (large.result.failed() && large.table == nullptr);
    EXPECT_TRUE (large.result.getErrorMessage().contains ("\"large.wav\" is larger than")) << large.result.getErrorMessage();
}

// An import is one step of undo; undone, the table before plays again;
// redone after the imported table was dropped everywhere, the same table
// is built again from the cycles the history keeps, on the importer's
// thread: the message thread goes on, the history already counts the table
// as the slot's, and anything else that sets the slot meanwhile wins.
TEST_F (UserWavetables, AnImportIsOneUndoableStep)
{
    const auto before = processor.engine().wavetable (1);
    Wavetable copy; // the imported table's samples, without keeping it alive
    {
        const auto imported = import (1, "steps", framesOfHarmonics (8));
        ASSERT_NE (imported, before);
        ASSERT_EQ (imported->numFrames, 8);
        copy = *imported;
    }
    EXPECT_EQ (processor.engine().wavetableId (1), "user:steps");
    EXPECT_EQ (processor.editHistory().nextUndoName(), "Import Osc2 Wavetable");

    ASSERT_TRUE (processor.editHistory().undo());
    EXPECT_EQ (processor.engine().wavetable (1), before);

    processor.engine().setWavetable (1, makeFactoryWavetable ("factory:sine"), "factory:sine"); // no edit: the host's doing
    ASSERT_TRUE (processor.editHistory().redo());
    EXPECT_EQ (processor.engine().wavetableId (1), "factory:sine") << "built on the message thread";
    EXPECT_EQ (processor.editHistory().capture().wavetables[1], "user:steps");
    ASSERT_TRUE (test::deliverMessagesUntil ([&] { return processor.engine().wavetableId (1) == "user:steps"; }));
    auto again = processor.engine().wavetable (1);
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (test::sameTable (*again, copy));

    // Undone and redone while nothing holds the table: what a preset load
    // sets before the build comes back stays.
    ASSERT_TRUE (processor.editHistory().undo());
    again.reset();
    processor.engine().setWavetable (1, makeFactoryWavetable ("factory:sine"), "factory:sine");
    ASSERT_TRUE (processor.editHistory().redo());
    EXPECT_TRUE (processor.wavetableImporter().isBuilding());
    processor.engine().setWavetable (1, makeFactoryWavetable ("factory:triangle"), "factory:triangle");
    EXPECT_EQ (processor.editHistory().capture().wavetables[1], "factory:triangle");
    ASSERT_TRUE (test::deliverMessagesUntil ([&] { return ! processor.wavetableImporter().isBuilding(); }));
    EXPECT_EQ (processor.engine().wavetableId (1), "factory:triangle") << "a late build replaced what was set after it";

    // A second import, undone, then a new edit: no step names the second
    // table any more, so the history lets its cycles go.
    import (0, "second", framesOfHarmonics (4));
    EXPECT_EQ (processor.editHistory().keptUserTables(), 2u);
    ASSERT_TRUE (processor.editHistory().undo());
    processor.editHistory().beginEdit ("Quality");
    processor.setQuality (RenderQuality::High);
    processor.editHistory().endEdit();
    EXPECT_EQ (processor.editHistory().keptUserTables(), 1u);
}

// A preset and a project keep the imported tables' samples: a sound with
// them plays the same table, bit for bit, where the files do not exist.
// The document stays JSON, and a reader that does not know the data sees
// an unknown name, which plays the default table.
TEST_F (UserWavetables, PresetsAndProjectsCarryTheTablesBitForBit)
{
    const auto first = import (0, "first", framesOfHarmonics (16));
    const auto second = import (1, "second", test::harmonicCycle (700, { 0.2, 1.0 }));
    ASSERT_TRUE (first != nullptr && second != nullptr);
    const Wavetable firstCopy = *first, secondCopy = *second;
    folder.root.deleteRecursively();

    const auto text = presetToJson (capture (processor));
    ASSERT_TRUE (juce::JSON::parse (text).isObject());
    const auto read = presetFromJson (text);
    EXPECT_EQ (read.wavetable1, "user:first");
    EXPECT_EQ (makeFactoryWavetable (read.wavetable1.toStdString()), makeFactoryWavetable ("factory:analog_stack"));

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.engine().setWavetable (0, makeFactoryWavetable ("factory:saw"), "factory:saw");
    processor.engine().setWavetable (1, makeFactoryWavetable ("factory:saw"), "factory:saw");

    PlumoraAudioProcessor fromPreset, fromProject;
    fromPreset.presets().loadPreset (read);
    fromProject.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    for (auto* other : { &fromPreset, &fromProject })
    {
        const auto what = other == &fromPreset ? "preset" : "project";
        EXPECT_EQ (other->engine().wavetableId (0), "user:first") << what;
        EXPECT_EQ (other->engine().wavetableId (1), "user:second") << what;
        EXPECT_TRUE (test::sameTable (*other->engine().wavetable (0), firstCopy)) << what;
        EXPECT_TRUE (test::sameTable (*other->engine().wavetable (1), secondCopy)) << what;
    }
    EXPECT_TRUE (fromPreset.presets().takeLoadWarnings().isEmpty());
    EXPECT_TRUE (fromProject.wavetableImporter().takeNotice().isEmpty());

    // And the project saved again carries them once more (nothing left in the parameter tree).
    juce::MemoryBlock again;
    fromProject.getStateInformation (again);
    PlumoraAudioProcessor third;
    third.setStateInformation (again.getData(), static_cast<int> (again.getSize()));
    EXPECT_TRUE (test::sameTable (*third.engine().wavetable (0), firstCopy));
    EXPECT_EQ (fromProject.parameters().state.getChildWithName ("WAVETABLEDATA").isValid(), false);
}

// A table of 256 frames goes through a preset file: the reader's size
// limits let the largest table through.
TEST_F (UserWavetables, TheLargestTableGoesThroughAPresetFile)
{
    const auto largest = import (0, "largest", framesOfHarmonics (256));
    ASSERT_NE (largest, nullptr);
    ASSERT_EQ (largest->numFrames, 256);
    const Wavetable copy = *largest;
    const auto file = folder.file ("largest.pmpreset");
    ASSERT_TRUE (writePresetFile (capture (processor), file));
    RecordProperty ("presetKilobytesWith256Frames", static_cast<int> (file.getSize() / 1024));

    PlumoraAudioProcessor other;
    other.presets().loadPreset (readPresetFile (file));
    EXPECT_TRUE (test::sameTable (*other.engine().wavetable (0), copy));
}

// Damaged or hostile data beside a "user:" name load the preset with the
// default table in that slot and a warning; nothing else of it is lost.
TEST_F (UserWavetables, DamagedTableDataFallBackToTheDefaultTableWithAWarning)
{
    ASSERT_NE (import (0, "victim", framesOfHarmonics (2)), nullptr);
    const auto good = capture (processor);
    ASSERT_TRUE (good.wavetable1Data.isObject());
    const auto data = good.wavetable1Data;
    const auto text = data["data"].toString();

    // 256 frames of zeros deflate to almost nothing: claimed as one frame
    // they must not be inflated past it.
    WavetableCycles zeros;
    zeros.frames.assign (256, std::vector<float> (2048, 0.0f));
    const auto bomb = EmbeddedWavetable::encode ("bomb", zeros)["data"];
    WavetableCycles notNumbers;
    notNumbers.frames.assign (1, std::vector<float> (2048, std::numeric_limits<float>::quiet_NaN()));

    struct Case
    {
        const char* what;
        juce::var object;
    };
    const Case cases[] = {
        { "no data", juce::var() },
        { "not an object", juce::var ("user:victim") },
        { "damaged base64", withProperty (data, "data", text.substring (0, 40) + "!!!!" + text.substring (44)) },
        { "cut short", withProperty (data, "data", text.substring (0, text.length() / 2)) },
        { "one frame claimed", withProperty (data, "frames", 1) },
        { "more frames claimed", withProperty (data, "frames", 3) },
        { "300 frames", withProperty (data, "frames", 300) },
        { "no frames", withProperty (data, "frames", 0) },
        { "unknown encoding", withProperty (data, "encoding", "f64-raw") },
        { "inflates past its frames", withProperty (withProperty (data, "frames", 1), "data", bomb) },
        { "not numbers", EmbeddedWavetable::encode ("victim", notNumbers) },
        { "huge text", withProperty (data, "data", juce::String::repeatedString ("AAAA", 1 << 20)) },
    };
    for (const auto& c : cases)
    {
        auto document = good;
        document.wavetable1Data = c.object;
        // Through the text, as a file brings it.
        PlumoraAudioProcessor other;
        other.presets().loadPreset (presetFromJson (presetToJson (document)));
        EXPECT_EQ (other.engine().wavetableId (0), "factory:analog_stack") << c.what;
        EXPECT_EQ (other.engine().wavetable (0), makeFactoryWavetable ("factory:analog_stack")) << c.what;
        EXPECT_EQ (other.presets().getCurrentPresetName(), "With Tables") << c.what;
        const auto warning = other.presets().takeLoadWarnings();
        EXPECT_TRUE (warning.contains ("\"victim\" could not be loaded")) << c.what << ": " << warning;
    }
}
