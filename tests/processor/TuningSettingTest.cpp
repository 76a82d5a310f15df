// The instance's tuning kept with the project (the host state) and with
// complete presets: round trips, what older states and presets leave, and
// malformed tunings that change nothing.

#include "presets/HostParameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace plumora;

namespace
{
const TuningFiles kTuned { "Just major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n", "ji-major.scl",
                           "12\n0\n127\n62\n69\n440.0\n7\n0\nx\n1\n2\nx\n3\nx\n4\nx\n5\n6\nx\n", "d-white.kbm" };
const TuningFiles kNineteen { "19-EDO\n1\n63.157895\n", "19edo.scl", "", "" };

juce::MemoryBlock stateOf (PlumoraAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// The chunk's XML as text (the chunk's binary header holds zero bytes).
juce::String textOf (const juce::MemoryBlock& state)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    return xml != nullptr ? xml->toString() : juce::String();
}

void restore (PlumoraAudioProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

// What the engine plays: a struck key's pitch.
float playedHz (PlumoraAudioProcessor& processor, int note)
{
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 1);
    processor.processBlock (buffer, midi);
    for (int i = 0; i < VoicePool::kSize; ++i)
        if (processor.engine().voicePool()[i].isHeld() && processor.engine().voicePool()[i].note() == note)
            return processor.engine().voicePool()[i].noteFrequency();
    return 0.0f;
}
} // namespace

TEST (TuningSetting, HostStateCarriesTheTextsAndPlaysTheSameElsewhere)
{
    PlumoraAudioProcessor saved;
    ASSERT_EQ (saved.tuning().apply (kTuned), "");
    const auto state = stateOf (saved);

    PlumoraAudioProcessor reopened;
    restore (reopened, state);
    EXPECT_EQ (reopened.tuning().files(), kTuned);
    EXPECT_EQ (reopened.tuning().displayName(), "ji-major + d-white");
    EXPECT_FLOAT_EQ (playedHz (reopened, 69), 440.0f);
    EXPECT_EQ (playedHz (reopened, 65), playedHz (saved, 65));
    EXPECT_NEAR (playedHz (reopened, 65), 440.0 / 1.5 * 1.25, 0.01);
    EXPECT_FALSE (reopened.parameters().state.getChildWithName ("TUNING").isValid()) << "the parameter tree holds parameters only";
    EXPECT_EQ (stateOf (reopened), state) << "saved again, the same chunk";
}

TEST (TuningSetting, StatesWithoutATuningPlayTwelveTet)
{
    PlumoraAudioProcessor standard;
    const auto untuned = stateOf (standard);
    EXPECT_FALSE (textOf (untuned).contains ("TUNING")) << "12-TET writes nothing";

    PlumoraAudioProcessor processor;
    ASSERT_EQ (processor.tuning().apply (kNineteen), "");
    restore (processor, untuned);
    EXPECT_TRUE (processor.tuning().files().isStandard());
    EXPECT_EQ (playedHz (processor, 57), 220.0f);

    // A chunk whose tuning does not read (edited by hand, damaged) plays
    // 12-TET too, and the rest of it still loads.
    PlumoraAudioProcessor tuned;
    ASSERT_EQ (tuned.tuning().apply (kNineteen), "");
    tuned.setUiMode (1);
    auto text = stateOf (tuned);
    auto xml = juce::AudioProcessor::getXmlFromBinary (text.getData(), static_cast<int> (text.getSize()));
    ASSERT_NE (xml, nullptr);
    xml->getChildByName ("TUNING")->setAttribute ("scale", "broken\n2\n3/2\n");
    juce::MemoryBlock damaged;
    juce::AudioProcessor::copyXmlToBinary (*xml, damaged);
    ASSERT_EQ (processor.tuning().apply (kTuned), "");
    restore (processor, damaged);
    EXPECT_TRUE (processor.tuning().files().isStandard());
    EXPECT_EQ (processor.uiMode(), 1);
    // ... and says which file and line, once, and keeps the texts: saving
    // the project again does not lose the user's tuning.
    const auto notice = processor.tuning().takeNotice();
    EXPECT_NE (notice.find ("19edo.scl: line"), std::string::npos) << notice;
    EXPECT_EQ (processor.tuning().takeNotice(), "");
    PlumoraAudioProcessor resaved;
    ASSERT_EQ (resaved.tuning().apply (kTuned), "");
    restore (resaved, stateOf (processor));
    EXPECT_TRUE (resaved.tuning().files().isStandard());
    EXPECT_NE (resaved.tuning().takeNotice(), "") << "the damaged texts came along";
    EXPECT_TRUE (textOf (stateOf (resaved)).contains ("broken")) << "and still do";
    // A tuning chosen since replaces them.
    ASSERT_EQ (resaved.tuning().apply (kNineteen), "");
    EXPECT_FALSE (textOf (stateOf (resaved)).contains ("broken"));
}

TEST (TuningSetting, CompletePresetsCarryTheTuningAndOthersLeaveIt)
{
    PlumoraAudioProcessor processor;
    ASSERT_EQ (processor.tuning().apply (kTuned), "");
    auto& presets = processor.presets();

    // Saved under the tuning: the document carries the texts.
    auto document = capturePreset (HostParameters::read (processor.parameters()), processor.engine(), PresetScope::complete, true,
                                   processor.tuning().files());
    document.name = "Tuned";
    const auto json = presetToJson (document);
    EXPECT_TRUE (json.contains ("\"tuning\"")) << json;
    EXPECT_FALSE (json.contains ("\n")) << "still one line";
    const auto read = presetFromJson (json);
    ASSERT_TRUE (read.tuning.has_value());
    EXPECT_EQ (*read.tuning, kTuned);
    // A 12-TET sound and the other scopes carry none.
    EXPECT_FALSE (capturePreset ({}, processor.engine(), PresetScope::complete, true).tuning.has_value());
    EXPECT_FALSE (presetToJson (capturePreset ({}, processor.engine(), PresetScope::oscillators, true, kTuned)).contains ("tuning"));

    // A factory preset (none has a tuning) leaves the user's tuning alone.
    ASSERT_TRUE (presets.loadPresetByName ("First Light"));
    EXPECT_EQ (processor.tuning().files(), kTuned);

    // Loading the tuned preset into a 12-TET instance sets its tuning.
    PlumoraAudioProcessor other;
    other.presets().loadPreset (read);
    EXPECT_EQ (other.tuning().files(), kTuned);
    EXPECT_EQ (other.getCurrentPresetName(), "Tuned");

    // A preset whose tuning does not read still loads; the tuning stays.
    auto broken = read;
    broken.name = "Broken Tuning";
    broken.tuning->scaleText = "x\n3\n1/0\n";
    broken.parameters = { { "filt_cutoff", 1234.0f } };
    ASSERT_EQ (other.tuning().apply (kNineteen), "");
    other.presets().takeLoadWarnings();
    other.presets().loadPreset (presetFromJson (presetToJson (broken)));
    EXPECT_EQ (other.tuning().files(), kNineteen);
    const auto warning = other.presets().takeLoadWarnings();
    EXPECT_TRUE (warning.contains ("Broken Tuning") && warning.contains ("ji-major.scl: line")) << warning;
    EXPECT_EQ (other.getCurrentPresetName(), "Broken Tuning");
    EXPECT_FLOAT_EQ (other.hostParameterValue (ParamID::filt_cutoff), 1234.0f);
}

TEST (TuningSetting, AMalformedFileChangesNothing)
{
    PlumoraAudioProcessor processor;
    ASSERT_EQ (processor.tuning().apply (kNineteen), "");
    const auto changes = processor.tuning().changeCount();
    EXPECT_EQ (processor.tuning().apply ({ kNineteen.scaleText, "19edo.scl", "3\n0\n127\n", "short.kbm" }),
               "short.kbm: line 4: the middle note is missing");
    EXPECT_EQ (processor.tuning().files(), kNineteen);
    EXPECT_EQ (processor.tuning().changeCount(), changes);
    EXPECT_NEAR (playedHz (processor, 61), 261.6256 * std::exp2 (1.0 / 19.0), 0.01);
}

// Scale files are 8-bit text, often with accents in their comments: such a
// byte reads as '?' and the rest plays; the project keeps a text that reads
// back the same. A file with zero bytes is no text; an empty one no tuning.
TEST (TuningSetting, EightBitTextLoadsAndZeroBytesAreRefused)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plumora-tuning-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    const auto write = [&folder] (const char* name, const std::string& bytes)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    };
    const auto latin1 = write ("gamme.scl", std::string ("! Gamme temp\xe9r\xe9" "e\n19 parties \xe9gales\n1\n63.157895\n"));
    const auto binary = write ("binary.scl", std::string ("19-EDO\n1\n63.1\0\n", 15));
    const auto empty = folder.getChildFile ("empty.scl");
    ASSERT_TRUE (empty.create().wasOk());

    const auto read = withTuningFile ({}, TuningPart::scale, latin1);
    ASSERT_TRUE (std::holds_alternative<TuningFiles> (read)) << std::get<std::string> (read);
    const auto files = std::get<TuningFiles> (read);
    EXPECT_EQ (files.scaleText, "! Gamme temp?r?e\n19 parties ?gales\n1\n63.157895\n");
    PlumoraAudioProcessor processor;
    ASSERT_EQ (processor.tuning().apply (files), "");
    PlumoraAudioProcessor reopened;
    restore (reopened, stateOf (processor));
    EXPECT_EQ (reopened.tuning().files(), files);
    EXPECT_NEAR (playedHz (reopened, 61), 261.6256 * std::exp2 (1.0 / 19.0), 0.01);

    EXPECT_EQ (std::get<std::string> (withTuningFile ({}, TuningPart::scale, binary)), "binary.scl: this is no text file (it holds zero bytes)");
    EXPECT_EQ (std::get<std::string> (withTuningFile ({}, TuningPart::scale, empty)), "empty.scl: the file is empty");
    folder.deleteRecursively();
}

// Files that are no tuning text for a reason the user can fix say that
// reason, not a neighbouring one: a folder is no missing file, UTF-16 text
// no binary file.
TEST (TuningSetting, FilesThatAreNoTuningTextSayWhatTheyAre)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plumora-tuning-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    const auto utf16 = [] (bool littleEndian, bool mark)
    {
        std::string bytes = mark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
        for (const char c : std::string ("! 19edo\r\n19-EDO\r\n1\r\n63.157895\r\n"))
            bytes += littleEndian ? std::string { c, '\0' } : std::string { '\0', c };
        return bytes;
    };
    struct Case { const char* name; std::string bytes; const char* message; };
    const Case cases[] = {
        { "le-marked.scl", utf16 (true, true), "le-marked.scl: is UTF-16 text: save it as UTF-8" },
        { "be-marked.scl", utf16 (false, true), "be-marked.scl: is UTF-16 text: save it as UTF-8" },
        { "le-plain.scl", utf16 (true, false), "le-plain.scl: is UTF-16 text: save it as UTF-8" },
        { "be-plain.kbm", utf16 (false, false), "be-plain.kbm: is UTF-16 text: save it as UTF-8" },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        const auto read = withTuningFile ({}, TuningPart::scale, file);
        ASSERT_TRUE (std::holds_alternative<std::string> (read)) << c.name;
        EXPECT_EQ (std::get<std::string> (read), c.message);
    }

    const auto subfolder = folder.getChildFile ("scales.scl");
    ASSERT_TRUE (subfolder.createDirectory());
    for (const auto part : { TuningPart::scale, TuningPart::keymap })
    {
        const auto read = withTuningFile ({}, part, subfolder);
        ASSERT_TRUE (std::holds_alternative<std::string> (read));
        EXPECT_EQ (std::get<std::string> (read), "scales.scl: is a folder, not a file");
    }
    folder.deleteRecursively();
}

// A complete preset carries its tuning's texts: one that would be refused
// from a file is refused from the preset too, with the same reason in the
// load warning; one with a byte-order mark plays as without it.
TEST (TuningSetting, APresetsTuningIsJudgedAsItsFilesWouldBe)
{
    PlumoraAudioProcessor processor;
    auto& presets = processor.presets();
    PresetDocument document;
    document.scope = PresetScope::complete;
    document.name = "Far Reference";
    document.tuning = TuningFiles { "", "", "0\n0\n127\n60\n69\n1e308\n0\n", "far.kbm" };
    presets.takeLoadWarnings();
    presets.loadPreset (presetFromJson (presetToJson (document)));
    const auto warning = presets.takeLoadWarnings();
    EXPECT_TRUE (warning.contains ("far.kbm: line 6: the reference frequency 1e308 Hz is outside 8 Hz to 20 kHz")) << warning;
    EXPECT_TRUE (processor.tuning().files().isStandard());

    document.name = "Marked";
    document.tuning = TuningFiles { "\xEF\xBB\xBF! 19edo\n19-EDO\n1\n63.157895\n", "19edo.scl", "", "" };
    presets.loadPreset (presetFromJson (presetToJson (document)));
    EXPECT_TRUE (presets.takeLoadWarnings().isEmpty());
    EXPECT_NEAR (playedHz (processor, 61), 271.35, 0.01);
}
