/*
 * Tests PresetManager as owned by a PlumoraAudioProcessor: saving the current sound as user preset
 * files, file-name rules, scanning the user folder, listing by scope, loading by name with
 * listener calls, and restoring a sound through host state. ManagerFixture empties the user folder
 * before and after each test and loads an empty "Init" document, so a capture lists only what the
 * test set. Its set helper moves both the host parameter and the engine's copy. The last test
 * renders audio from an original processor and a restored one and compares them sample for sample.
 */
#include "engine/SynthEngine.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace plumora;

namespace
{
// Records each callback as text in call order, so a test can compare the whole sequence at once.
struct RecordingListener : PresetManager::Listener
{
    juce::StringArray calls;
    void currentPresetChanged (const juce::String& name) override { calls.add ("current:" + name); }
    void presetListChanged() override { calls.add ("list"); }
    void presetLoaded (int scope) override { calls.add ("loaded:" + juce::String (scope)); }
};

// A processor with an empty user folder of its own (the test process's HOME
// is a temporary folder).
struct ManagerFixture : testing::Test
{
    // The processor starts as "First Light"; these tests start from the
    // catalogue defaults, so a capture lists only what a test changed.
    ManagerFixture()
    {
        // Clears anything left in the user folder by an earlier test or run before this test saves
        // anything.
        PresetManager::getUserPresetFolder().deleteRecursively();
        PresetDocument defaults;
        defaults.name = "Init";
        manager.loadPreset (defaults);
    }
    ~ManagerFixture() override { PresetManager::getUserPresetFolder().deleteRecursively(); }

    // Members are initialised in declaration order, so processor exists before manager and engine
    // bind to it. The constructor body runs after all three are set, so loading "Init" there is
    // valid.
    PlumoraAudioProcessor processor;
    PresetManager& manager = processor.presets();
    SynthEngine& engine = processor.engine();

    void set (const char* id, float value)
    {
        // The host parameter takes a 0-to-1 value, so the plain value is converted first. The
        // engine is set as well, so both copies agree.
        auto* parameter = processor.parameters().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        // findParamID is dereferenced without a check, so the id must name a real parameter.
        engine.setParameter (*findParamID (id), value);
    }

    juce::File userFile (const char* relative) { return PresetManager::getUserPresetFolder().getChildFile (relative); }
};
} // namespace

TEST_F (ManagerFixture, TheUserFolderLivesInTheTemporaryHome)
{
    const auto folder = PresetManager::getUserPresetFolder();
    // The folder sits under the temporary HOME that the test process uses.
    EXPECT_TRUE (folder.getFullPathName().endsWith ("Quillmoth/Plumora/Presets")) << folder.getFullPathName();
    EXPECT_TRUE (folder.getFullPathName().contains ("plumora-test-home")) << "tests never touch the real home";
}

TEST_F (ManagerFixture, SavesUnderMangledNamesAndRefusesTakenOnes)
{
    const auto file = manager.savePreset ("Bloom Pad 2", { "Pad", "Simple", {} }, PresetScope::complete);
    // The file name is lowercased and spaces become hyphens, so "Bloom Pad 2" is saved as
    // bloom-pad-2.pmpreset.
    EXPECT_EQ (file, userFile ("bloom-pad-2.pmpreset"));
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (manager.getCurrentPresetName(), "Bloom Pad 2");
    ASSERT_EQ (manager.getUserPresets().size(), 1u);

    // A refused save returns an empty File. A name counts as taken ignoring case and surrounding
    // spaces, and factory names count too. A blank name is refused but is never reported as taken.
    EXPECT_EQ (manager.savePreset ("BLOOM pad 2", {}, PresetScope::complete), juce::File()) << "taken, ignoring case";
    EXPECT_EQ (manager.savePreset ("  ", {}, PresetScope::complete), juce::File());
    EXPECT_EQ (manager.savePreset ("", {}, PresetScope::complete), juce::File());
    EXPECT_TRUE (manager.isNameTaken (" bloom pad 2 "));
    EXPECT_FALSE (manager.isNameTaken ("   "));
    EXPECT_EQ (manager.savePreset ("warm PAD", {}, PresetScope::complete), juce::File()) << "a factory name in other letters is taken too";
    EXPECT_EQ (manager.getUserPresets().size(), 1u);

    // Both the colon and the space become hyphens, so "Deep Bass: V2" gives "deep-bass--v2".
    EXPECT_EQ (presetFileName ("Deep Bass: V2"), "deep-bass--v2.pmpreset");
}

// Names that mangle to the same file name, or are too long for one, still
// save: no preset's file is written over by another's.
TEST_F (ManagerFixture, NamesThatMangleAlikeOrRunLongKeepTheirOwnFiles)
{
    // Both names are expected to mangle to the same file name. Neither is taken by the other, so
    // both save, and the second must get a file of its own.
    const auto first = manager.savePreset ("My|Lead", {}, PresetScope::complete);
    const auto second = manager.savePreset ("my-lead", {}, PresetScope::complete);
    ASSERT_NE (first, juce::File());
    ASSERT_NE (second, juce::File());
    EXPECT_NE (first, second);
    ASSERT_EQ (manager.getUserPresets().size(), 2u);
    EXPECT_EQ (readPresetFile (first).name, "My|Lead");
    EXPECT_EQ (readPresetFile (second).name, "my-lead");

    // Thirty copies of the words, trimmed, come to 419 characters, well over the 255-byte
    // file-name limit. The stored name must still be the full text.
    const auto longName = juce::String::repeatedString ("Very Long Pad ", 30).trim();
    const auto file = manager.savePreset (longName, {}, PresetScope::complete);
    ASSERT_NE (file, juce::File());
    EXPECT_LE (std::strlen (file.getFileName().toRawUTF8()), 255u);
    EXPECT_EQ (readPresetFile (file).name, longName);
}

// Any name a user can type saves, in any script: file systems count bytes
// (255 at most), and a character of another script takes up to four, so the
// file name is cut by bytes between characters, never in one.
TEST_F (ManagerFixture, LongNamesInEveryScriptSave)
{
    const auto repeated = [] (const char* utf8, int times) { return juce::String::repeatedString (juce::String::fromUTF8 (utf8), times); };
    const std::vector<std::pair<const char*, juce::String>> names {
        { "CJK, 100 characters", repeated ("\xe9\x9f\xb3\xe8\x89\xb2", 50) },
        { "Cyrillic, 150 characters", repeated ("\xd0\x97\xd0\xb2\xd1\x83\xd0\xba ", 30) },
        { "emoji and Latin", repeated ("Pad \xf0\x9f\x8e\xb9 ", 40) },
        { "Latin, 300 characters", repeated ("Very Long Pad ", 22) },
        { "Arabic", repeated ("\xd8\xb5\xd9\x88\xd8\xaa ", 60) },
    };
    for (const auto& [script, name] : names)
    {
        const auto file = manager.savePreset (name.trim(), {}, PresetScope::complete);
        ASSERT_NE (file, juce::File()) << script;
        const auto fileName = file.getFileName();
        EXPECT_LE (std::strlen (fileName.toRawUTF8()), 255u) << script;
        // An invalid UTF-8 string here would mean the cut fell inside a multi-byte character.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (fileName.toRawUTF8(), 1000)) << script << ": cut inside a character";
        EXPECT_EQ (readPresetFile (file).name, name.trim()) << script;
    }
    // One listing per name shows that no save wrote over another's file.
    EXPECT_EQ (manager.getUserPresets().size(), names.size()) << "each found by the scan";
}

TEST_F (ManagerFixture, PartialScopesGoToTheirFoldersWithOnlyTheirValues)
{
    // osc1_level is changed as well, but a filter save keeps only filter values.
    set ("filt_cutoff", 700.0f);
    set ("osc1_level", 0.3f);
    const auto file = manager.savePreset ("Dark", {}, PresetScope::filter);
    // Partial scopes save into a subfolder named after the scope.
    EXPECT_EQ (file, userFile ("filter/dark.pmpreset"));
    const auto stored = readPresetFile (file);
    EXPECT_EQ (stored.scope, PresetScope::filter);
    ASSERT_EQ (stored.parameters.size(), 1u);
    EXPECT_EQ (stored.parameters[0].first, "filt_cutoff");
}

TEST_F (ManagerFixture, EffectsPresetsNameTheirOnlyEnabledEffect)
{
    // Bypasses every effect, then enables delay alone, so delay is the only effect in use.
    for (const auto& effect : effectTargets())
        set (parameterSpec (effect.bypass).id, 1.0f);
    set ("delay_bypass", 0.0f);
    EXPECT_EQ (readPresetFile (manager.savePreset ("Echo", {}, PresetScope::effects)).effectTarget, "delay");

    set ("reverb_bypass", 0.0f);
    // With two effects enabled, no single target is named and effectTarget is empty.
    EXPECT_EQ (readPresetFile (manager.savePreset ("Echo Space", {}, PresetScope::effects)).effectTarget, "");
}

TEST_F (ManagerFixture, SimplePageSavesCarryPendingMetadataOnce)
{
    // Mode 1 saves as "beginner", and mode 0 saves as "advanced".
    processor.setUiMode (1);
    auto plain = readPresetFile (manager.savePreset ("Simple One", {}, PresetScope::complete));
    EXPECT_EQ (plain.savedFromMode, "beginner");
    EXPECT_FALSE (plain.simpleMeta.present);

    manager.setPendingSimpleMeta ({ true, "Saw", "Analog", { 1, 3, 3, 1, 1 } });
    auto withMeta = readPresetFile (manager.savePreset ("Simple Two", {}, PresetScope::complete));
    EXPECT_TRUE (withMeta.simpleMeta.present);
    EXPECT_EQ (withMeta.simpleMeta.timbreName, "Saw");
    // Pending simple metadata goes into the next save only.
    EXPECT_FALSE (readPresetFile (manager.savePreset ("Simple Three", {}, PresetScope::complete)).simpleMeta.present);

    processor.setUiMode (0);
    manager.setPendingSimpleMeta ({ true, "Saw", "Analog", {} });
    EXPECT_EQ (readPresetFile (manager.savePreset ("Pro One", {}, PresetScope::complete)).savedFromMode, "advanced");
    // In advanced mode, pending metadata is not written.
    EXPECT_FALSE (readPresetFile (userFile ("pro-one.pmpreset")).simpleMeta.present);
}

TEST_F (ManagerFixture, SavingKeepsTheTablesThatArePlaying)
{
    PresetDocument document;
    document.name = "Voices";
    document.wavetable1 = "factory:vocal";
    document.wavetable2 = "factory:no_such_table";
    manager.loadPreset (document);
    EXPECT_EQ (engine.wavetableId (0), "factory:vocal");
    // An unknown table id plays the default table and is saved as that default, not as the unknown
    // id.
    EXPECT_EQ (engine.wavetableId (1), "factory:analog_stack") << "an unknown id plays, and is saved as, the default";

    const auto saved = readPresetFile (manager.savePreset ("Voices 2", {}, PresetScope::complete));
    EXPECT_EQ (saved.wavetable1, "factory:vocal");
    EXPECT_EQ (saved.wavetable2, "factory:analog_stack");

    // An oscillators preset with an empty second table keeps the one playing.
    PresetDocument oscillators;
    oscillators.name = "Osc";
    oscillators.scope = PresetScope::oscillators;
    oscillators.wavetable1 = "factory:saw";
    // wavetable2 is empty, so the second oscillator keeps the table it is playing.
    manager.loadPreset (oscillators);
    EXPECT_EQ (engine.wavetableId (0), "factory:saw");
    EXPECT_EQ (engine.wavetableId (1), "factory:analog_stack");
}

TEST_F (ManagerFixture, AFailedSaveReturnsNothingAndKeepsTheName)
{
    manager.setCurrentPresetName ("Before");
    auto folder = PresetManager::getUserPresetFolder();
    folder.deleteRecursively();
    folder.getParentDirectory().createDirectory();
    // A file in place of the folder makes every save fail.
    folder.replaceWithText ("a file where the folder should be");

    EXPECT_EQ (manager.savePreset ("Lost", {}, PresetScope::complete), juce::File());
    EXPECT_EQ (manager.getCurrentPresetName(), "Before");
    EXPECT_TRUE (manager.getUserPresets().empty()) << "a preset folder that is a file lists nothing";
    // Removes the blocking file, so the destructor's folder cleanup works on a folder again.
    folder.deleteFile();
}

TEST_F (ManagerFixture, RescanSkipsBrokenFilesAndFindsPresetsInAnyFolder)
{
    const auto folder = PresetManager::getUserPresetFolder();
    folder.getChildFile ("deep/er").createDirectory();
    // Only the nested good file should be listed. The scan skips unparsable text, a document
    // without a name, other extensions and a folder ending in .pmpreset.
    folder.getChildFile ("deep/er/good.pmpreset").replaceWithText (R"({"name": "Good", "scope": "filter"})");
    folder.getChildFile ("broken.pmpreset").replaceWithText ("{\"name\": ");
    folder.getChildFile ("nameless.pmpreset").replaceWithText ("{}");
    folder.getChildFile ("other.txt").replaceWithText (R"({"name": "Not A Preset"})");
    folder.getChildFile ("folder.pmpreset").createDirectory();

    manager.rescan();
    ASSERT_EQ (manager.getUserPresets().size(), 1u);
    EXPECT_EQ (manager.getUserPresets()[0].name, "Good");

    // The factory bank has filter presets of its own; the user's one is listed beside them.
    const auto factoryFilters = [this] (const juce::String& category)
    {
        std::size_t count = 0;
        for (const auto& document : manager.getFactoryPresets())
            count += document.scope == PresetScope::filter && (category.isEmpty() || document.tags.category == category) ? 1 : 0;
        return count;
    };
    const auto names = [] (const std::vector<const PresetDocument*>& documents)
    {
        juce::StringArray list;
        for (const auto* document : documents)
            list.add (document->name);
        return list;
    };
    const auto filters = manager.getPresetsForScope (PresetScope::filter, "", false);
    EXPECT_EQ (filters.size(), factoryFilters ("") + 1);
    EXPECT_TRUE (names (filters).contains ("Good"));
    const auto leads = manager.getPresetsForScope (PresetScope::filter, "Lead", false);
    EXPECT_EQ (leads.size(), factoryFilters ("Lead"));
    EXPECT_FALSE (names (leads).contains ("Good")) << "it has no category";
    // With the third argument true, none of these presets is listed.
    EXPECT_EQ (manager.getPresetsForScope (PresetScope::filter, "", true).size(), 0u);
}

TEST_F (ManagerFixture, LoadingByNameIgnoresCaseAndNotifiesListenersInOrder)
{
    manager.savePreset ("Night Drive", { "Lead", "", {} }, PresetScope::complete);
    RecordingListener first, second;
    manager.addListener (&first);
    // second is added twice and then removed once, and afterwards it receives no callbacks.
    manager.addListener (&second);
    manager.addListener (&second);
    manager.removeListener (&second);

    EXPECT_TRUE (manager.loadPresetByName ("NIGHT drive"));
    // A load calls currentPresetChanged before presetLoaded, and "loaded:0" is the scope number of
    // this complete preset.
    EXPECT_EQ (first.calls, juce::StringArray ({ "current:Night Drive", "loaded:0" }));
    EXPECT_TRUE (second.calls.isEmpty());

    // A failed load returns false and keeps the current name.
    EXPECT_FALSE (manager.loadPresetByName ("Nothing Like It"));
    EXPECT_EQ (manager.getCurrentPresetName(), "Night Drive");
    manager.setCurrentPresetName ("");
    // Setting an empty name shows "Init".
    EXPECT_EQ (manager.getCurrentPresetName(), "Init");
    manager.removeListener (&first);
}

TEST (HostStateSound, ARoutedSoundWithOtherTablesComesBackExactly)
{
    const auto render = [] (PlumoraAudioProcessor& processor)
    {
        // Renders 60 blocks of 256 samples at 48 kHz, keeping only channel 0.
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        std::vector<float> out;
        for (int block = 0; block < 60; ++block)
        {
            juce::MidiBuffer midi;
            if (block == 0)
                for (const int note : { 48, 55, 64 })
                    midi.addEvent (juce::MidiMessage::noteOn (1 + note % 3, note, 0.8f), 0);
            processor.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
        }
        return out;
    };

    PlumoraAudioProcessor original;
    auto sound = presetFromJson (R"({"name": "Routed", "scope": "complete", "wavetable1": "factory:vocal", "wavetable2": "factory:fm_bell",
        "parameters": {"osc2_level": 0.5, "lfo1_rate": 3.0, "lfo1_depth": 1.0},
        "modRoutings": [{"source": "lfo1", "target": "filt_cutoff", "depth": 0.6},
                        {"source": "velocity", "target": "osc1_wt_pos", "depth": 0.8, "scope": "per_voice"}],
        "mpeEnabled": true})");
    original.presets().loadPreset (sound);
    juce::MemoryBlock chunk;
    // The restored processor starts as "First Light", so every matching value, table and routing
    // below must come from this chunk.
    original.getStateInformation (chunk);

    PlumoraAudioProcessor restored; // starts as "First Light"
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (restored.engine().wavetableId (0), "factory:vocal");
    EXPECT_EQ (restored.engine().modMatrix().routings().size(), 2u);
    EXPECT_TRUE (restored.engine().isMpeEnabled());
    EXPECT_EQ (restored.getCurrentPresetName(), "Routed");

    // Requires the two renders to be bit-for-bit equal, not merely close.
    EXPECT_EQ (render (original), render (restored));
}
