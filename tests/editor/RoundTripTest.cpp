// Everything a musician makes, through every carrier that may hold it: each
// carrier gives back exactly what it is meant to hold, and leaves the rest
// of the instance that receives it as it was.
//
// Made: parameter values, routings (depth, scope, audio rate), both tables
// (a factory one and one imported from a WAV file), a tuning (scale and
// keyboard mapping), the S!MPLE page's choices, the morph's A, B and blend,
// a MIDI mapping, the quality, the window's size and the page.

#include "EditorTestSupport.h"

#include "editor/presets/PresetSection.h"
#include "editor/shell/AdvancedEditorContent.h"
#include "editor/shell/SimpleEditorContent.h"
#include "editor/simple/CharacterBlockComponent.h"
#include "editor/simple/SoundMap.h"
#include "presets/HostParameters.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <bitset>

using namespace plumora;

namespace
{
// Item names each kind of work the tests compare; kItems counts them and sizes the Items bitset,
// and kItemNames must stay in the same order because expectCarried indexes it by the enum value.
enum Item { values, routings, tables, tuning, simpleChoices, morph, midiMappings, quality, windowSize, page, kItems };
const char* const kItemNames[] = { "parameter values", "routings", "tables", "tuning", "S!MPLE choices", "morph",
                                   "MIDI mappings", "quality", "window size", "page" };
using Items = std::bitset<kItems>;

// What an instance holds of each item, in comparable form.
struct Work
{
    ParameterValues values {};
    // Each routing is a tuple of source, target, depth, scope and audio-rate flag, with the enums
    // cast to int, so == compares routings field by field and in list order.
    std::vector<std::tuple<int, int, float, int, bool>> routings;
    std::array<std::string, 2> tables;
    // Stays 0 for a slot whose table or source cycles are null; the imported WAV in slot 1 must
    // give a non-zero hash, which SetUp asserts.
    std::array<std::uint64_t, 2> tableContent {};
    TuningFiles tuning;
    // Summary text of the S!MPLE page's captured choices; stays empty when captureSimple gives
    // nothing.
    juce::String simple;
    MorphChoices morph;
    std::vector<std::pair<ParamID, int>> midiMappings;
    RenderQuality quality = RenderQuality::Normal;
    // Compared with exact float equality, so any rounding on the way through a carrier counts as a
    // change.
    float windowSize = 0.0f;
    int page = 0;

    // Compares only the fields of one item; tables needs both the ids and the content hashes to
    // match, and kItems falls through to false.
    bool same (Item item, const Work& o) const
    {
        switch (item)
        {
            case Item::values: return this->values == o.values;
            case Item::routings: return this->routings == o.routings;
            case Item::tables: return this->tables == o.tables && tableContent == o.tableContent;
            case Item::tuning: return this->tuning == o.tuning;
            case Item::simpleChoices: return simple == o.simple;
            case Item::morph: return this->morph == o.morph;
            case Item::midiMappings: return this->midiMappings == o.midiMappings;
            case Item::quality: return this->quality == o.quality;
            case Item::windowSize: return this->windowSize == o.windowSize;
            case Item::page: return this->page == o.page;
            case kItems: break;
        }
        return false;
    }
};

// Snapshots every item from one processor by reading its parameters, engine, tuning, page choices,
// MIDI learn map, quality, window scale and UI mode.
Work workOf (PlumoraAudioProcessor& processor)
{
    Work work;
    work.values = HostParameters::read (processor.parameters());
    for (const auto& r : processor.engine().modMatrix().routings())
        work.routings.emplace_back (static_cast<int> (r.source), r.target, r.depth, static_cast<int> (r.scope), r.audioRate);
    // Both wavetable slots, 0 and 1, are read by id.
    for (int slot = 0; slot < 2; ++slot)
    {
        const auto playing = processor.engine().wavetableWithId (slot);
        work.tables[static_cast<std::size_t> (slot)] = playing.id;
        if (playing.table != nullptr && playing.table->sourceCycles != nullptr)
            work.tableContent[static_cast<std::size_t> (slot)] = playing.table->sourceCycles->contentHash;
    }
    work.tuning = processor.tuning().files();
    // When nothing is captured, work.simple keeps its empty default.
    if (const auto shown = processor.pageChoices().captureSimple())
        work.simple = shown->summary;
    work.morph = processor.pageChoices().morph();
    work.midiMappings = processor.midiLearn().map().mappings();
    work.quality = processor.quality();
    work.windowSize = processor.projectWindowScale();
    work.page = processor.uiMode();
    return work;
}

// Serialises the processor's state the way a host saves it, through getStateInformation.
juce::MemoryBlock stateOf (PlumoraAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

// A scale of 19 steps closing on 2/1 plus a keyboard mapping, each with its file name; because it
// is not the standard tuning, SetUp can check that it took hold.
const TuningFiles kTuning { "19-EDO\n19\n"
                            "63.157895\n126.315789\n189.473684\n252.631579\n315.789474\n378.947368\n442.105263\n505.263158\n"
                            "568.421053\n631.578947\n694.736842\n757.894737\n821.052632\n884.210526\n947.368421\n1010.526316\n"
                            "1073.684211\n1136.842105\n2/1\n",
                            "19edo.scl", "0\n0\n127\n60\n69\n432.0\n19\n", "a432.kbm" };

// Each test starts from the work SetUp makes in f's instance, with made holding its snapshot.
struct RoundTrip : testing::Test
{
    test::TemporaryFolder folder;
    test::EditorFixture f { 1 };
    Work made;

    // Removes the user preset folder so a preset saved by one test, such as "Round Trip", cannot
    // be found by later tests.
    ~RoundTrip() override { PresetManager::getUserPresetFolder().deleteRecursively(); }

    SimpleEditorContent& simplePage() const { return *dynamic_cast<SimpleEditorContent*> (f.editor->page()); }
    // Sets a parameter from a plain value through a begin/end gesture, converting it to the 0..1
    // range first, as host automation would.
    void setHostValue (ParamID id, float plain)
    {
        auto* parameter = f.processor.parameters().getParameter (parameterSpec (id).id);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        parameter->endChangeGesture();
    }

    // The musician's work, each part of the sound made as the editor makes
    // it (so each is an undo step).
    void SetUp() override
    {
        auto& processor = f.processor;
        // Starts from a known factory preset so every later change is measured from the same
        // sound.
        ASSERT_TRUE (processor.presets().loadPresetByName ("Warm Pad"));
        simplePage().characterBlocks()[1]->setStep (1);
        simplePage().characterBlocks()[2]->toggleAnimation();
        auto& history = processor.editHistory();
        history.beginEdit ("Sound Map"); // as a drag does
        simplePage().soundMap().setPosition (0.3f, 0.7f);
        history.endEdit();
        setHostValue (ParamID::amp_attack, 0.25f);
        setHostValue (ParamID::osc2_level, 0.55f);
        history.beginEdit ("Add Routing");
        // Adds one routing, LFO 3 to filter resonance at depth -0.37, per voice and at audio rate,
        // inside its own edit.
        processor.engine().modMatrix().addRouting (ModSourceID::lfo3, index (ParamID::filt_reso), -0.37f, ModScope::per_voice, true);
        history.endEdit();
        const auto wav = folder.file ("bright.wav");
        ASSERT_TRUE (test::writeMonoWav (wav, test::harmonicCycle (600, { 1.0, 0.5, 0.25 })));
        // Importing is asynchronous, so messages are delivered until slot 1 is done; otherwise
        // workOf would read the table that was there before.
        processor.wavetableImporter().importFile (1, wav);
        ASSERT_TRUE (test::deliverMessagesUntil ([&processor] { return ! processor.wavetableImporter().isImporting (1); }));
        history.beginEdit ("Tuning");
        // apply returns an error message; an empty string means the tuning was accepted.
        ASSERT_EQ (processor.tuning().apply (kTuning), "");
        history.endEdit();
        // Morph B is a copy of the current values with only filter cutoff set to 321, while A is
        // the current values and the blend is 0.25, so A and B differ in exactly one parameter.
        auto b = HostParameters::read (processor.parameters());
        b[static_cast<std::size_t> (ParamID::filt_cutoff)] = 321.0f;
        processor.pageChoices().setMorph ({ HostParameters::read (processor.parameters()), b, 0.25f });
        processor.midiLearn().map().assign (ParamID::filt_cutoff, 74);
        processor.setQuality (RenderQuality::High);
        processor.setWindowScale (1.5f);
        // Taken after every edit, this is what each carrier must give back.
        made = workOf (processor);
        // Guards against items whose defaults would pass vacuously: there must be a routing,
        // imported table content, a non-standard tuning and a non-empty S!MPLE summary.
        ASSERT_EQ (made.routings.size() > 0 && made.tableContent[1] != 0 && ! made.tuning.isStandard() && made.simple.isNotEmpty(), true);
    }

    // Compares the items a carrier holds with what was made, and the rest
    // with what the receiving instance had before.
    void expectCarried (const char* carrier, Items held, const Work& before, const Work& after) const
    {
        // An item the carrier holds must equal made; any other item must equal what the receiver
        // had before, so a carrier can neither lose nor leak an item.
        for (int i = 0; i < kItems; ++i)
        {
            const auto item = static_cast<Item> (i);
            if (held[item])
                EXPECT_TRUE (after.same (item, made)) << carrier << " should give back the " << kItemNames[i]
                                                      << (item == simpleChoices ? "\n" + after.simple + "\n" + made.simple : juce::String());
            else
                EXPECT_TRUE (after.same (item, before)) << carrier << " should leave the receiver's " << kItemNames[i];
        }
    }
};

const Items kEverything = Items().set();
const Items kTheSound = Items().set (values).set (routings).set (tables).set (tuning);
// Tuning is both part of the sound and an instance setting, so it appears in both sets.
const Items kInstanceSettings = Items().set (morph).set (midiMappings).set (quality).set (windowSize).set (page).set (tuning);
} // namespace

TEST_F (RoundTrip, TheHostStateHoldsEverything)
{
    const auto state = stateOf (f.processor);
    // A fresh instance, snapshotted before loading so that every item the state should not change
    // has a reference.
    PlumoraAudioProcessor receiver;
    const auto before = workOf (receiver);
    receiver.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    expectCarried ("the host state", kEverything, before, workOf (receiver));

    // And a second generation says the same.
    PlumoraAudioProcessor again;
    // The second generation is compared with the first receiver's before snapshot, both being
    // fresh default instances.
    const auto second = stateOf (receiver);
    again.setStateInformation (second.getData(), static_cast<int> (second.getSize()));
    expectCarried ("the host state, saved again", kEverything, before, workOf (again));
}

TEST_F (RoundTrip, ACompletePresetHoldsTheSoundAndTheSimpleChoices)
{
    // The S!MPLE choices are recorded into the preset's metadata before saving, so a complete
    // preset can carry them.
    simplePage().recordSimpleMeta();
    ASSERT_TRUE (f.processor.presets().savePreset ("Round Trip", PresetTags { "Pad", "Simple", {} }, PresetScope::complete).existsAsFile());
    PlumoraAudioProcessor receiver;
    const auto before = workOf (receiver);
    ASSERT_TRUE (receiver.presets().loadPresetByName ("Round Trip"));
    expectCarried ("a complete preset", Items (kTheSound).set (simpleChoices), before, workOf (receiver));
}

TEST_F (RoundTrip, AnExportHoldsTheSound)
{
    // Switches to the advanced page, the one that holds the preset section used for export.
    f.editor->toggleEditorMode();
    auto& section = dynamic_cast<AdvancedEditorContent&> (*f.editor->page()).presetSection();
    const auto file = folder.file ("exported.pmpreset");
    ASSERT_TRUE (section.exportTo (file));
    made.page = 0;
    PlumoraAudioProcessor receiver;
    const auto before = workOf (receiver);
    receiver.presets().loadPreset (readPresetFile (file));
    expectCarried ("an export", kTheSound, before, workOf (receiver));
}

// The same instance through undo then redo of every step, a page switch, a
// closed and reopened window: nothing changes.
TEST_F (RoundTrip, UndoThenRedoAPageSwitchAndAReopenedWindowChangeNothing)
{
    auto& history = f.processor.editHistory();
    int undone = 0;
    // Undoes until the history is empty, counting the steps; SetUp's edits must account for at
    // least seven of them.
    while (history.undo())
        ++undone;
    ASSERT_GE (undone, 7);
    // Shows that the undo really reverted the work: the values differ from made and the tuning is
    // standard again.
    EXPECT_FALSE (workOf (f.processor).same (values, made));
    EXPECT_TRUE (workOf (f.processor).tuning.isStandard());
    // Redoes exactly as many steps as were undone.
    for (int i = 0; i < undone; ++i)
        ASSERT_TRUE (history.redo());
    // An imported table no slot held any more is built again off the
    // message thread and arrives a moment later.
    ASSERT_TRUE (test::deliverMessagesUntil ([this] { return ! f.processor.wavetableImporter().isBuilding(); }));
    // Here before and made are the same work, so every item must come back unchanged.
    expectCarried ("undo then redo", kEverything, made, workOf (f.processor));

    // Two toggles return to the page the work was made on.
    f.editor->toggleEditorMode();
    f.editor->toggleEditorMode();
    expectCarried ("a page switch", kEverything, made, workOf (f.processor));

    // The processor is told before the editor is destroyed, as a host closing the window would do.
    f.processor.editorBeingDeleted (f.editor.get());
    f.editor.reset();
    expectCarried ("a closed window", kEverything, made, workOf (f.processor));
    f.editor.reset (static_cast<PlumoraAudioProcessorEditor*> (f.processor.createEditor()));
    expectCarried ("a reopened window", kEverything, made, workOf (f.processor));
}

// A program change replaces the sound; what belongs to the instance stays.
TEST_F (RoundTrip, AProgramChangeAndBackKeepsTheInstancesSettings)
{
    const int program = f.processor.getCurrentProgram();
    // The modulo wraps to program 0 from the last program; with 5 programs and current 4 the
    // switch goes to 0 before coming back to 4.
    f.processor.setCurrentProgram ((program + 1) % f.processor.getNumPrograms());
    f.processor.setCurrentProgram (program);
    const auto after = workOf (f.processor);
    for (int i = 0; i < kItems; ++i)
        if (kInstanceSettings[static_cast<std::size_t> (i)])
            EXPECT_TRUE (after.same (static_cast<Item> (i), made)) << "a program change should keep the " << kItemNames[i];
    // Returning to the program loads its own tables, so the imported table must be gone.
    EXPECT_FALSE (after.same (tables, made)) << "the program's own tables play";
}
