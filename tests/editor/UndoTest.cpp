// Undo and redo of what the user does in the editor: each kind of edit
// done, undone and redone leaves the sound, the routings, the tables, the
// settings and the host parameters exactly as before and after.

#include "EditorTestSupport.h"
#include "SectionTestSupport.h"

#include "dsp/UserWavetable.h"
#include "editor/presets/PresetMorphBar.h"
#include "editor/shell/PluginEditor.h"
#include "editor/shell/SimpleEditorContent.h"
#include "editor/simple/CharacterBlockComponent.h"
#include "editor/simple/SoundMap.h"
#include "editor/simple/TimbreLibrary.h"
#include "simple/SimpleChoices.h"
#include "processor/EditHistory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace plumora;

namespace
{
// Values come back through the host parameters' normalised form: equal to
// a few parts in a million of their range.
::testing::AssertionResult sameSound (const SoundSnapshot& expected, const SoundSnapshot& actual)
{
    for (std::size_t row = 0; row < expected.values.size(); ++row)
    {
        const auto& parameter = parameterSpec (static_cast<ParamID> (row));
        if (std::abs (expected.values[row] - actual.values[row]) > 1.0e-5f * (parameter.max - parameter.min))
            return ::testing::AssertionFailure() << parameter.id << " is " << actual.values[row] << ", not " << expected.values[row];
    }
    auto withoutValues = actual;
    withoutValues.values = expected.values;
    if (withoutValues != expected)
        return ::testing::AssertionFailure() << "routings, tables, MPE, preset name or quality differ (" << actual.routings.size() << " routings, not "
                                             << expected.routings.size() << "; tables " << actual.wavetables[0] << ", " << actual.wavetables[1] << ")";
    return ::testing::AssertionSuccess();
}

struct Undo : test::SectionFixture
{
    EditHistory& history = processor.editHistory();
};
} // namespace

TEST_F (Undo, EveryKindOfEditIsOneStepThatUndoesAndRedoesExactly)
{
    struct Case
    {
        const char* what;
        const char* stepName;
        std::function<void()> edit;
    };
    const std::vector<Case> cases {
        { "a typed value", "Filter Cutoff", [this] { context.setParameterValue (ParamID::filt_cutoff, 700.0f); } },
        { "a knob drag", "Filter Reso", [this]
          {
              context.beginParameterGesture (ParamID::filt_reso);
              for (const float value : { 0.2f, 0.4f, 0.6f, 0.7f })
                  context.setParameterValueInGesture (ParamID::filt_reso, value);
              context.endParameterGesture (ParamID::filt_reso);
          } },
        { "a knob dragged (its attachment's gesture)", "Filter Drive", [this]
          {
              auto* drive = processor.parameters().getParameter ("filt_drive");
              drive->beginChangeGesture();
              for (const float value : { 0.3f, 0.5f, 0.9f })
                  drive->setValueNotifyingHost (value);
              drive->endChangeGesture();
          } },
        { "a routing added", "Add Modulation", [this] { context.addRouting (ModSourceID::lfo3, ParamID::osc1_level, 0.4f, ModScope::global); } },
        { "a routing removed", "Remove Modulation", [this] { context.removeRouting (0); } },
        { "a depth dragged", "Modulation Depth", [this]
          {
              context.beginEdit ("Modulation Depth");
              for (const float depth : { 0.1f, -0.3f, 0.8f })
                  context.setRoutingDepth (0, depth);
              context.endEdit();
          } },
        { "a wavetable chosen", "Osc1 Wavetable", [this] { context.setFactoryWavetable (0, "factory:vocal"); } },
        { "the quality", "Quality", [this] { context.setQuality (RenderQuality::High); } },
        { "a morph dragged", "Morph", [this]
          {
              PresetMorphBar bar (context);
              bar.saveAButton().onClick();
              context.setParameterValue (ParamID::filt_cutoff, 300.0f);
              bar.saveBButton().onClick();
              history.undo(); // the cutoff edit made for B: the morph starts from A's sound
              bar.slider().onDragStart();
              for (const double t : { 0.2, 0.5, 0.8 })
                  bar.slider().setValue (t, juce::sendNotificationSync);
              bar.slider().onDragEnd();
          } },
        { "a preset loaded", "Load Reese Bass", [this]
          {
              for (const auto* document : processor.presets().getAllPresets())
                  if (document->name == "Reese Bass")
                      context.loadPreset (*document);
          } },
    };

    ASSERT_TRUE (processor.presets().loadPresetByName ("First Light")); // routings to remove and re-depth
    for (const auto& c : cases)
    {
        history.beginEdit ("setup");
        history.endEdit();
        const auto stepsBefore = history.undoCount();
        const auto before = history.capture();
        c.edit();
        const auto after = history.capture();
        ASSERT_FALSE (sameSound (before, after)) << c.what << " changed nothing";
        EXPECT_EQ (history.undoCount(), stepsBefore + 1) << c.what << ": one step";
        EXPECT_EQ (history.nextUndoName(), c.stepName) << c.what;

        ASSERT_TRUE (history.undo()) << c.what;
        EXPECT_TRUE (sameSound (before, history.capture())) << c.what << ", undone";
        EXPECT_EQ (history.nextRedoName(), c.stepName);
        ASSERT_TRUE (history.redo()) << c.what;
        EXPECT_TRUE (sameSound (after, history.capture())) << c.what << ", redone";
        EXPECT_FALSE (history.canRedo());
    }
}

// The host's automation is not the user's edit: it is never a step, and
// undoing the user's edit leaves what the host set since.
TEST_F (Undo, HostChangesAreNotRecordedAndSurviveAnUndo)
{
    const auto steps = history.undoCount();
    auto* volume = processor.parameters().getParameter ("master_vol");
    ASSERT_NE (volume, nullptr);
    volume->setValueNotifyingHost (0.3f);
    EXPECT_EQ (history.undoCount(), steps);

    context.setParameterValue (ParamID::filt_cutoff, 500.0f);
    volume->setValueNotifyingHost (0.6f);
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (volume->getValue(), 0.6f);
    EXPECT_NE (context.parameterValue (ParamID::filt_cutoff), 500.0f);
}

// A learned controller's moves reach the host in gestures of their own: a
// performance, not an edit, so not a step.
TEST_F (Undo, ALearnedControllerIsNotRecorded)
{
    processor.midiLearn().map().startLearning (ParamID::filt_cutoff);
    juce::AudioBuffer<float> buffer (2, 64);
    for (const int value : { 10, 90, 40 })
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, value), 0);
        processor.processBlock (buffer, midi);
        processor.midiLearn().handOverToHost();
    }
    EXPECT_NE (context.parameterValue (ParamID::filt_cutoff), parameterSpec (ParamID::filt_cutoff).defaultValue) << "the controller moved nothing";
    EXPECT_FALSE (history.canUndo());
}

// Edited is what the top bar marks: from an edit until a load, a save or an
// undo back to a sound that was loaded or saved. Saving over a name leaves
// the steps that held its older sound edited; a host's restore is unedited.
TEST_F (Undo, TheSoundIsEditedFromAnEditUntilItIsLoadedSavedOrUndoneBackTo)
{
    const auto document = [this] (const char* name) -> const PresetDocument&
    {
        for (const auto* found : processor.presets().getAllPresets())
            if (found->name == name)
                return *found;
        throw std::runtime_error (name);
    };
    juce::MemoryBlock project;
    const std::vector<std::pair<const char*, std::function<void()>>> steps {
        { "loaded", [&] { context.loadPreset (document ("First Light")); } },
        { "a knob turned", [this] { context.setParameterValue (ParamID::filt_cutoff, 900.0f); } },
        { "undone to the loaded sound", [this] { history.undo(); } },
        { "redone", [this] { history.redo(); } },
        { "saved as Mine", [this] { processor.presets().savePreset ("Mine", {}, PresetScope::complete); } },
        { "turned again", [&] { context.setParameterValue (ParamID::filt_cutoff, 1200.0f); processor.getStateInformation (project); } },
        { "saved over Mine", [this] { processor.presets().replaceUserPreset ("Mine", {}, PresetScope::complete); } },
        { "undone to Mine's older sound", [this] { history.undo(); } },
        { "undone to the loaded sound again", [this] { history.undo(); } },
        { "undone past the load, to the sound as the fixture loaded it", [this] { history.undo(); } },
        { "turned once more", [this] { context.setParameterValue (ParamID::filt_cutoff, 300.0f); } },
        { "a project restored", [&] { processor.setStateInformation (project.getData(), static_cast<int> (project.getSize())); } },
    };
    const bool edited[] = { false, true, false, true, false, true, false, true, false, false, true, false };
    ASSERT_EQ (std::size (edited), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i)
    {
        steps[i].second();
        EXPECT_EQ (history.soundEdited(), edited[i]) << steps[i].first;
    }
    PresetManager::getUserPresetFolder().deleteRecursively();
}

// 10,000 edits keep a fixed amount of memory and the newest steps.
TEST_F (Undo, TheHistoryIsBounded)
{
    for (int i = 0; i < 10000; ++i)
        context.setParameterValue (ParamID::filt_cutoff, 200.0f + static_cast<float> (i % 5000));
    EXPECT_LE (history.undoCount(), EditHistory::kMaxSteps);
    EXPECT_GE (history.undoCount(), 200u);
    EXPECT_LE (history.bytesUsed(), EditHistory::kMaxBytes);
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE (history.undo()) << i;
}

// What the steps share is kept and counted once: a 100 KB scale leaves room
// for 200 steps, and an imported table's cycles count in the bound.
TEST_F (Undo, TheBoundCountsWhatStepsShareOnce)
{
    std::string scale = "! a large scale file\n";
    while (scale.size() < 100000)
        scale += "! comment line of a scale that explains itself at length\n";
    scale += "19-EDO\n1\n63.157895\n";
    {
        const EditorContext::Edit edit (context, "Tuning");
        ASSERT_EQ (processor.tuning().apply ({ scale, "large.scl", "", "" }), "");
    }
    for (int i = 0; i < 300; ++i)
        context.setParameterValue (ParamID::filt_cutoff, 200.0f + static_cast<float> (i));
    EXPECT_GE (history.undoCount(), 300u) << "the scale's texts are not copied into every step";
    EXPECT_LT (history.bytesUsed(), 2u * scale.size() + 300u * 4096u);

    const auto withoutTable = history.bytesUsed();
    std::vector<std::vector<float>> frames (64, std::vector<float> (2048, 0.0f));
    for (std::size_t f = 0; f < frames.size(); ++f)
        for (std::size_t i = 0; i < 2048; ++i)
            frames[f][i] = std::sin (6.2831853f * static_cast<float> (i) / 2048.0f * static_cast<float> (1 + f % 4));
    {
        const EditorContext::Edit edit (context, "Import");
        processor.engine().setWavetable (1, UserWavetable::make (frames), "user:big");
    }
    EXPECT_GE (history.bytesUsed(), withoutTable + 64u * 2048u * sizeof (float)) << "the table's cycles are counted";
    EXPECT_LE (history.bytesUsed(), EditHistory::kMaxBytes);
}

// The history lives in the processor: the window closed and opened again
// undoes what was done before, with its buttons and keys.
TEST (UndoInTheWindow, ClosingTheWindowKeepsTheHistoryAndTheButtonsNameTheStep)
{
    test::EditorFixture f (0);
    EditorContext context (f.processor);
    const float before = context.parameterValue (ParamID::filt_cutoff);
    context.setParameterValue (ParamID::filt_cutoff, 650.0f);
    EXPECT_TRUE (f.editor->undoButton().isEnabled());
    EXPECT_EQ (f.editor->undoButton().getTooltip(), "Undo Filter Cutoff");
    EXPECT_FALSE (f.editor->redoButton().isEnabled());

    f.editor.reset();
    f.editor.reset (static_cast<PlumoraAudioProcessorEditor*> (f.processor.createEditor()));
    EXPECT_EQ (f.editor->undoButton().getTooltip(), "Undo Filter Cutoff");
    EXPECT_TRUE (f.editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_NEAR (context.parameterValue (ParamID::filt_cutoff), before, 1.0e-3f);
    EXPECT_EQ (f.editor->redoButton().getTooltip(), "Redo Filter Cutoff");
    EXPECT_TRUE (f.editor->keyPressed (juce::KeyPress ('y', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_NEAR (context.parameterValue (ParamID::filt_cutoff), 650.0f, 1.0e-2f);
    f.editor->redoButton().onClick(); // nothing left to redo: harmless
    EXPECT_FALSE (f.editor->redoButton().isEnabled());
}

// On the S!MPLE page a step, a timbre and a move of the map's point are
// steps too, and undoing one shows the page's choices as they were with
// the sound.
TEST (UndoInTheWindow, SimpleChoicesComeBackWithTheirSound)
{
    test::EditorFixture f (1);
    auto* page = dynamic_cast<SimpleEditorContent*> (f.editor->page());
    ASSERT_NE (page, nullptr);
    auto& history = f.processor.editHistory();
    auto& block = *page->characterBlocks()[1];

    struct Case
    {
        const char* what;
        std::function<void()> choose;
        std::function<juce::String()> shown;
    };
    const std::vector<Case> cases {
        { "a step", [&] { block.setStep (3); }, [&] { return juce::String (block.getCurrentStep()); } },
        { "an animation", [&] { block.toggleAnimation(); }, [&] { return juce::String ((int) page->choices().block (1).animation.has_value()); } },
        { "a timbre", [&] { page->timbreLibrary().selectByNames ("Bass", "Sub Bass"); },
          [&] { const auto* t = page->timbreLibrary().selectedTimbre(); return t != nullptr ? t->name : juce::String ("none"); } },
        { "the map's point", [&]
          {
              auto& map = page->soundMap();
              map.keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
          },
          [&] { return juce::String (page->soundMap().brightness()); } },
    };
    for (const auto& c : cases)
    {
        const auto before = history.capture();
        const auto shownBefore = c.shown();
        c.choose();
        const auto after = history.capture();
        const auto shownAfter = c.shown();
        ASSERT_NE (shownBefore, shownAfter) << c.what;
        ASSERT_TRUE (history.undo()) << c.what;
        EXPECT_TRUE (sameSound (before, history.capture())) << c.what << ", undone";
        EXPECT_EQ (c.shown(), shownBefore) << c.what << ", undone";
        ASSERT_TRUE (history.redo()) << c.what;
        EXPECT_TRUE (sameSound (after, history.capture())) << c.what << ", redone";
        EXPECT_EQ (c.shown(), shownAfter) << c.what << ", redone";
    }
}
