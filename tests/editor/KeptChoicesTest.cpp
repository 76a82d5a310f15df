// What the pages show chosen beyond the sound belongs to the instance: the
// S!MPLE page's timbre, steps, animations and map point, and the morph bar's
// A, B and blend come back after a page switch, a closed and reopened
// window, a project saved and restored, and follow undo. A host's restore or
// program change starts the undo history again, so an older step never
// writes parts of another sound over it.

#include "EditorTestSupport.h"

#include "editor/presets/PresetMorphBar.h"
#include "editor/presets/PresetSection.h"
#include "editor/shell/AdvancedEditorContent.h"
#include "editor/shell/SimpleEditorContent.h"
#include "editor/simple/CharacterBlockComponent.h"
#include "editor/simple/SoundMap.h"
#include "editor/simple/TimbreLibrary.h"
#include "presets/HostParameters.h"
#include "presets/PresetDocument.h"
#include "simple/SimpleChoices.h"

#include <gtest/gtest.h>

#include <thread>

using namespace plumora;

namespace
{
enum Block : std::size_t { tone, punch, movement, space, density };

bool sameRoutings (const std::vector<ModRouting>& a, const std::vector<ModRouting>& b)
{
    return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const ModRouting& x, const ModRouting& y)
    {
        return x.source == y.source && x.target == y.target && x.depth == y.depth && x.scope == y.scope && x.audioRate == y.audioRate;
    });
}

juce::MemoryBlock stateOf (PlumoraAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

void restore (PlumoraAudioProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
}

// What the S!MPLE page shows: the timbre, each block's step and animation,
// the map's point.
struct Shown
{
    juce::String category, timbre;
    std::array<int, 5> steps {};
    std::array<bool, 5> animating {};
    float brightness = 0, harshness = 0;

    bool operator== (const Shown& o) const
    {
        return category == o.category && timbre == o.timbre && steps == o.steps && animating == o.animating && brightness == o.brightness
               && harshness == o.harshness;
    }
};

std::ostream& operator<< (std::ostream& out, const Shown& s)
{
    out << s.category << "/" << s.timbre << " steps";
    for (auto step : s.steps)
        out << " " << step;
    out << " animating";
    for (auto a : s.animating)
        out << " " << a;
    return out << " map " << s.brightness << "," << s.harshness;
}

Shown shownOn (SimpleEditorContent& page)
{
    Shown shown;
    if (const auto* timbre = page.timbreLibrary().selectedTimbre())
    {
        shown.timbre = timbre->name;
        shown.category = page.timbreLibrary().selectedCategoryName();
    }
    for (std::size_t i = 0; i < 5; ++i)
    {
        shown.steps[i] = page.characterBlocks()[i]->getCurrentStep();
        shown.animating[i] = page.characterBlocks()[i]->isAnimating();
    }
    shown.brightness = page.soundMap().brightness();
    shown.harshness = page.soundMap().harshness();
    return shown;
}

struct KeptChoices : testing::Test
{
    test::EditorFixture f { 1 };

    ~KeptChoices() override { PresetManager::getUserPresetFolder().deleteRecursively(); }

    SimpleEditorContent& simplePage() const
    {
        auto* page = dynamic_cast<SimpleEditorContent*> (f.editor->page());
        EXPECT_NE (page, nullptr);
        return *page;
    }
    PresetMorphBar& morphBar() const
    {
        auto* page = dynamic_cast<AdvancedEditorContent*> (f.editor->page());
        EXPECT_NE (page, nullptr);
        return page->presetSection().morphBar();
    }
    void reopenWindow()
    {
        f.processor.editorBeingDeleted (f.editor.get());
        f.editor.reset();
        f.editor.reset (static_cast<PlumoraAudioProcessorEditor*> (f.processor.createEditor()));
    }
    float hostValue (ParamID id) { return f.processor.hostParameterValue (id); }
    void setHostValue (ParamID id, float plain)
    {
        auto* parameter = f.processor.parameters().getParameter (parameterSpec (id).id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // Chooses "Warm Pad", then steps and an animation by hand over it.
    Shown chooseBySteps()
    {
        EXPECT_TRUE (f.processor.presets().loadPresetByName ("Warm Pad"));
        auto& page = simplePage();
        page.characterBlocks()[tone]->setStep (0);
        page.characterBlocks()[punch]->setStep (1);
        page.characterBlocks()[movement]->toggleAnimation();
        page.soundMap().setPosition (0.25f, 0.75f);
        return shownOn (page);
    }
};
} // namespace

// The page as the preset shows it, then as the user changed it: every
// rebuild of the page shows the same, and a save stores what is shown.
TEST_F (KeptChoices, SimpleChoicesComeBackOnEveryPageBuiltLaterAndInTheSave)
{
    ASSERT_TRUE (f.processor.presets().loadPresetByName ("Warm Pad"));
    const auto preset = shownOn (simplePage());
    EXPECT_EQ (preset.timbre, "Stack");
    EXPECT_EQ (preset.steps, (std::array<int, 5> { 2, 0, 1, 2, 3 }));

    f.editor->toggleEditorMode();
    f.editor->toggleEditorMode();
    EXPECT_EQ (shownOn (simplePage()), preset) << "PRO, then S!MPLE";

    const auto chosen = chooseBySteps();
    ASSERT_TRUE (chosen.animating[movement]);
    ASSERT_EQ (chosen.steps[punch], 1);
    const auto sound = HostParameters::read (f.processor.parameters());
    const auto routings = f.processor.engine().modMatrix().routings();

    f.editor->toggleEditorMode();
    f.editor->toggleEditorMode();
    EXPECT_EQ (shownOn (simplePage()), chosen) << "page switch";
    reopenWindow();
    EXPECT_EQ (shownOn (simplePage()), chosen) << "window reopened";
    EXPECT_EQ (HostParameters::read (f.processor.parameters()), sound) << "showing the choices changes no sound";
    EXPECT_TRUE (sameRoutings (f.processor.engine().modMatrix().routings(), routings));

    // The blocks own what they showed: a reset takes back the animation.
    simplePage().characterBlocks()[movement]->reset();
    EXPECT_LT (f.processor.engine().modMatrix().routings().size(), routings.size());
    simplePage().characterBlocks()[movement]->toggleAnimation();

    // Saved from a page built afresh, under a new name.
    reopenWindow();
    const auto shownNow = shownOn (simplePage());
    simplePage().recordSimpleMeta();
    ASSERT_TRUE (f.processor.presets().savePreset ("RT Test", PresetTags { "Pad", "Simple", {} }, PresetScope::complete).existsAsFile());
    const auto* saved = f.processor.presets().findUserPreset ("RT Test");
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->simpleMeta.timbreName, "Stack");
    EXPECT_EQ (saved->simpleMeta.steps, shownNow.steps);
    ASSERT_EQ (saved->simpleMeta.animations.size(), 1u);
    EXPECT_EQ (saved->simpleMeta.animations[0].block, static_cast<int> (movement));
    ASSERT_TRUE (saved->simpleMeta.mapPosition.has_value());
    EXPECT_FLOAT_EQ (saved->simpleMeta.mapPosition->x, 0.25f);
}

// A preset chosen on the PRO page: the S!MPLE page built afterwards shows
// its choices, and owns its steps' routings.
TEST_F (KeptChoices, APresetLoadedWithTheSimplePageClosedShowsItsChoicesWhenItOpens)
{
    f.editor->toggleEditorMode();
    ASSERT_TRUE (f.processor.presets().loadPresetByName ("Warm Pad"));
    f.editor->toggleEditorMode();
    const auto shown = shownOn (simplePage());
    EXPECT_EQ (shown.category, "Analog");
    EXPECT_EQ (shown.steps, (std::array<int, 5> { 2, 0, 1, 2, 3 }));

    // A PRO preset leaves the choices as they were.
    ASSERT_TRUE (f.processor.presets().loadPresetByName ("First Light"));
    EXPECT_EQ (shownOn (simplePage()).steps, shown.steps);
}

// The project carries the choices: a new instance (and its page, open
// before or after the restore) shows them, and its own state carries them
// again. A state from before they were kept shows its preset's.
TEST_F (KeptChoices, AProjectKeepsTheSimpleChoices)
{
    const auto chosen = chooseBySteps();
    const auto saved = stateOf (f.processor);

    test::EditorFixture open { 1 };
    restore (open.processor, saved);
    auto* openPage = dynamic_cast<SimpleEditorContent*> (open.editor->page());
    ASSERT_NE (openPage, nullptr);
    EXPECT_EQ (shownOn (*openPage), chosen) << "a page open during the restore";

    PlumoraAudioProcessor closed;
    restore (closed, saved);
    closed.setUiMode (1);
    std::unique_ptr<PlumoraAudioProcessorEditor> later (static_cast<PlumoraAudioProcessorEditor*> (closed.createEditor()));
    EXPECT_EQ (shownOn (*dynamic_cast<SimpleEditorContent*> (later->page())), chosen) << "a page opened after it";
    const auto again = stateOf (closed);
    closed.editorBeingDeleted (later.get());
    later.reset();

    PlumoraAudioProcessor twice;
    restore (twice, again);
    ASSERT_NE (twice.pageChoices().simple(), nullptr);
    EXPECT_EQ (twice.pageChoices().simple()->meta.steps, chosen.steps) << "saved again with no page open";

    // An older project (no choices in it) named after a S!MPLE preset.
    auto xml = PlumoraAudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    xml->deleteAllChildElementsWithTagName ("SIMPLECHOICES");
    xml->setAttribute ("presetName", "Warm Pad");
    juce::MemoryBlock older;
    PlumoraAudioProcessor::copyXmlToBinary (*xml, older);
    restore (open.processor, older);
    EXPECT_EQ (shownOn (*openPage).steps, (std::array<int, 5> { 2, 0, 1, 2, 3 }));
}

// A and B and the blend stay through page switches and a reopened window;
// the slider follows undo and redo of a blend.
TEST_F (KeptChoices, TheMorphKeepsAAndBAndItsSliderFollowsUndo)
{
    f.editor->toggleEditorMode();
    setHostValue (ParamID::filt_cutoff, 500.0f);
    morphBar().saveAButton().triggerClick();
    test::deliverPendingMessages();
    setHostValue (ParamID::filt_cutoff, 1500.0f);
    morphBar().saveBButton().triggerClick();
    test::deliverPendingMessages();

    auto& slider = morphBar().slider();
    slider.onDragStart();
    slider.setValue (0.5, juce::sendNotificationSync);
    slider.onDragEnd();
    EXPECT_NEAR (hostValue (ParamID::filt_cutoff), 1000.0f, 1.0f);

    f.editor->toggleEditorMode();
    f.editor->toggleEditorMode();
    reopenWindow();
    EXPECT_EQ (morphBar().saveAButton().getButtonText(), "A saved");
    EXPECT_EQ (morphBar().saveBButton().getButtonText(), "B saved");
    EXPECT_DOUBLE_EQ (morphBar().slider().getValue(), 0.5);
    auto& moved = morphBar().slider();
    moved.onDragStart();
    moved.setValue (1.0, juce::sendNotificationSync);
    moved.onDragEnd();
    EXPECT_NEAR (hostValue (ParamID::filt_cutoff), 1500.0f, 1.0f) << "the blend still reaches B";

    auto& history = f.processor.editHistory();
    ASSERT_EQ (history.nextUndoName(), "Morph");
    ASSERT_TRUE (history.undo());
    morphBar().showKept();
    EXPECT_NEAR (hostValue (ParamID::filt_cutoff), 1000.0f, 1.0f);
    EXPECT_DOUBLE_EQ (morphBar().slider().getValue(), 0.5) << "the slider where the sound is";
    ASSERT_TRUE (history.redo());
    morphBar().showKept();
    EXPECT_DOUBLE_EQ (morphBar().slider().getValue(), 1.0);

    // A project keeps them too.
    PlumoraAudioProcessor reopened;
    restore (reopened, stateOf (f.processor));
    const auto kept = reopened.pageChoices().morph();
    ASSERT_TRUE (kept.a && kept.b);
    EXPECT_FLOAT_EQ ((*kept.a)[static_cast<std::size_t> (ParamID::filt_cutoff)], 500.0f);
    EXPECT_FLOAT_EQ ((*kept.b)[static_cast<std::size_t> (ParamID::filt_cutoff)], 1500.0f);
    EXPECT_FLOAT_EQ (kept.position, 1.0f);
}

// Undo never reaches across a host's restore or program change: the history
// starts again there (also when the host restores from its own thread).
TEST_F (KeptChoices, AHostsRestoreOrProgramChangeStartsTheUndoHistoryAgain)
{
    auto& history = f.processor.editHistory();
    const auto editCutoff = [this, &history] (float hz)
    {
        history.beginEdit ("Filter Cutoff");
        setHostValue (ParamID::filt_cutoff, hz);
        history.endEdit();
    };
    editCutoff (700.0f);
    const auto project = stateOf (f.processor);
    editCutoff (900.0f);
    ASSERT_TRUE (history.canUndo());

    restore (f.processor, project);
    EXPECT_FALSE (history.canUndo());
    EXPECT_FALSE (history.undo());
    EXPECT_FLOAT_EQ (hostValue (ParamID::filt_cutoff), 700.0f);

    editCutoff (1100.0f);
    f.processor.setCurrentProgram (3);
    EXPECT_FALSE (history.canUndo());
    const auto programCutoff = hostValue (ParamID::filt_cutoff);

    editCutoff (1300.0f);
    std::thread host ([this, &project] { restore (f.processor, project); });
    host.join();
    EXPECT_FALSE (history.canUndo()) << "restored from the host's thread";
    EXPECT_FALSE (history.undo());
    EXPECT_FLOAT_EQ (hostValue (ParamID::filt_cutoff), 700.0f);
    editCutoff (1500.0f);
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (hostValue (ParamID::filt_cutoff), 700.0f) << "the restored sound, not " << programCutoff;
}
