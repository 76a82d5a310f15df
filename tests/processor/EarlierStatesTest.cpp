// Projects and presets saved by earlier builds load forever: each file kept
// in tests/processor/data/earlier (a project with edits, routings, a S!MPLE
// sound, a tuning, an imported table and a morph; a complete and a partial
// preset) loads to the sound and choices recorded beside it (FILE.expected).
// A build older than this test recorded what it held itself when it saved
// (FILE.as-saved: the parameters, routings, tables and preset name); each of
// those lines must hold after loading too. PLUMORA_WRITE_EARLIER=folder
// writes today's files there; PLUMORA_RECORD_EARLIER=1 records the missing
// FILE.expected of a kept set, to be read against its FILE.as-saved.

#include "editor/EditorTestSupport.h"
#include "editor/shell/SimpleEditorContent.h"
#include "editor/simple/CharacterBlockComponent.h"
#include "editor/simple/SoundMap.h"
#include "presets/HostParameters.h"
#include "presets/PresetDocument.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

using namespace plumora;

namespace
{
const juce::File kFolder = juce::File (PLUMORA_TEST_SOURCE_DIR).getChildFile ("processor/data/earlier");

// What a listener hears and a page shows, as text: every parameter, the
// routings, the tables, the tuning, the S!MPLE choices and the morph.
juce::String summaryOf (PlumoraAudioProcessor& processor)
{
    juce::StringArray lines;
    const auto values = HostParameters::read (processor.parameters());
    for (int row = 0; row < kNumParameters; ++row)
        lines.add (juce::String (parameterCatalogue()[row].id) + " " + juce::String (values[static_cast<std::size_t> (row)], 6));
    for (const auto& r : processor.engine().modMatrix().routings())
        lines.add ("routing " + juce::String (static_cast<int> (r.source)) + " " + juce::String (r.target) + " " + juce::String (r.depth, 6)
                   + " " + juce::String (static_cast<int> (r.scope)) + " " + juce::String (static_cast<int> (r.audioRate)));
    for (int slot = 0; slot < 2; ++slot)
    {
        const auto playing = processor.engine().wavetableWithId (slot);
        const auto content = playing.table != nullptr && playing.table->sourceCycles != nullptr ? playing.table->sourceCycles->contentHash : 0;
        lines.add ("table " + juce::String (playing.id) + " " + juce::String::toHexString (static_cast<juce::int64> (content)));
    }
    lines.add ("tuning " + juce::String (processor.tuning().displayName()));
    if (const auto simple = processor.pageChoices().captureSimple())
        lines.add ("simple " + simple->summary);
    lines.add ("morph " + juce::String (processor.pageChoices().morph().position, 6));
    lines.add ("preset " + processor.getCurrentPresetName());
    return lines.joinIntoString ("\n") + "\n";
}

// A musician's project: a S!MPLE sound changed by hand, a routing, an
// imported table, a tuning and a morph.
void makeProject (test::EditorFixture& f, const juce::File& folder)
{
    auto& processor = f.processor;
    ASSERT_TRUE (processor.presets().loadPresetByName ("Warm Pad"));
    auto& page = *dynamic_cast<SimpleEditorContent*> (f.editor->page());
    page.characterBlocks()[1]->setStep (2);
    page.characterBlocks()[3]->toggleAnimation();
    page.soundMap().setPosition (0.2f, 0.6f);
    processor.engine().modMatrix().addRouting (ModSourceID::lfo2, index (ParamID::osc1_wt_pos), 0.42f, ModScope::per_voice, true);
    const auto wav = folder.getChildFile ("import.wav");
    ASSERT_TRUE (test::writeMonoWav (wav, test::harmonicCycle (700, { 1.0, 0.3, 0.2, 0.1 })));
    processor.wavetableImporter().importFile (1, wav);
    ASSERT_TRUE (test::deliverMessagesUntil ([&processor] { return ! processor.wavetableImporter().isImporting (1); }));
    wav.deleteFile();
    ASSERT_EQ (processor.tuning().apply ({ "Just major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n", "ji-major.scl", "", "" }), "");
    auto b = HostParameters::read (processor.parameters());
    b[static_cast<std::size_t> (ParamID::filt_cutoff)] = 900.0f;
    processor.pageChoices().setMorph ({ HostParameters::read (processor.parameters()), b, 0.0f });
}

struct Written
{
    const char* file;
    std::function<void (PlumoraAudioProcessor&, const juce::File&)> load;
};

const Written kFiles[] = {
    { "project.state", [] (PlumoraAudioProcessor& p, const juce::File& file)
      {
          juce::MemoryBlock state;
          ASSERT_TRUE (file.loadFileAsData (state));
          p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
      } },
    { "complete.pmpreset", [] (PlumoraAudioProcessor& p, const juce::File& file) { p.presets().loadPreset (readPresetFile (file)); } },
    { "filter.pmpreset", [] (PlumoraAudioProcessor& p, const juce::File& file) { p.presets().loadPreset (readPresetFile (file)); } },
};
} // namespace

TEST (EarlierStates, EveryKeptProjectAndPresetLoadsToTheSoundAndChoicesItWasSavedWith)
{
    const auto writeTo = juce::SystemStats::getEnvironmentVariable ("PLUMORA_WRITE_EARLIER", {});
    if (writeTo.isNotEmpty())
    {
        const juce::File folder (writeTo);
        ASSERT_TRUE (folder.createDirectory());
        test::EditorFixture f { 1 };
        makeProject (f, folder);
        juce::MemoryBlock state;
        f.processor.getStateInformation (state);
        ASSERT_TRUE (folder.getChildFile ("project.state").replaceWithData (state.getData(), state.getSize()));
        const auto values = HostParameters::read (f.processor.parameters());
        auto complete = capturePreset (values, f.processor.engine(), PresetScope::complete, true, f.processor.tuning().files());
        complete.name = "Kept Complete";
        complete.simpleMeta = f.processor.pageChoices().captureSimple()->meta;
        complete.simpleMeta.present = true;
        ASSERT_TRUE (writePresetFile (complete, folder.getChildFile ("complete.pmpreset")));
        auto filter = capturePreset (values, f.processor.engine(), PresetScope::filter, true);
        filter.name = "Kept Filter";
        ASSERT_TRUE (writePresetFile (filter, folder.getChildFile ("filter.pmpreset")));
    }

    juce::Array<juce::File> builds;
    kFolder.findChildFiles (builds, juce::File::findDirectories, false);
    if (writeTo.isNotEmpty())
        builds.add (juce::File (writeTo));
    ASSERT_FALSE (builds.isEmpty()) << kFolder.getFullPathName();
    for (const auto& build : builds)
        for (const auto& written : kFiles)
        {
            SCOPED_TRACE (build.getFileName() + "/" + written.file);
            const auto file = build.getChildFile (written.file);
            if (! file.existsAsFile())
                continue;
            PlumoraAudioProcessor processor;
            written.load (processor, file);
            const auto summary = summaryOf (processor);
            const auto expected = build.getChildFile (juce::String (written.file) + ".expected");
            const bool record = juce::SystemStats::getEnvironmentVariable ("PLUMORA_RECORD_EARLIER", {}).isNotEmpty() && ! expected.exists();
            if (record || (writeTo.isNotEmpty() && build == juce::File (writeTo)))
                ASSERT_TRUE (expected.replaceWithText (summary, false, false, "\n"));
            EXPECT_EQ (summary, expected.loadFileAsString().replace ("\r\n", "\n")) << "what it loads to changed";

            juce::StringArray loaded, saved;
            loaded.addLines (summary);
            saved.addLines (build.getChildFile (juce::String (written.file) + ".as-saved").loadFileAsString());
            for (const auto& line : saved)
                EXPECT_TRUE (line.isEmpty() || loaded.contains (line)) << "the build that saved it held \"" << line << "\"";
        }
}
