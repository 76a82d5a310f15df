// An edit whose end never comes (the window closed mid-drag) leaves no
// gesture open and undo working.

#include "EditorTestSupport.h"
#include "GestureRecorder.h"

#include "editor/controls/ParameterSlider.h"
#include "editor/controls/PlumKnob.h"
#include "editor/matrix/ModMatrixGrid.h"
#include "editor/presets/PresetMorphBar.h"
#include "editor/visual/EnvelopeCurveEditor.h"
#include "editor/visual/WavetableFrameStrip.h"
#include "processor/EditHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace plumora;
using Touches = std::vector<std::string>;

namespace
{
template <typename Wanted>
Wanted* findIn (juce::Component& root, const std::function<bool (Wanted&)>& matches = [] (Wanted&) { return true; })
{
    for (auto* child : root.getChildren())
    {
        if (auto* wanted = dynamic_cast<Wanted*> (child); wanted != nullptr && matches (*wanted))
            return wanted;
        if (auto* below = findIn<Wanted> (*child, matches))
            return below;
    }
    return nullptr;
}

// Delivers messages (timers' too) until done holds; false after 10 s.
bool deliverUntil (const std::function<bool()>& done)
{
    for (const auto start = juce::Time::getMillisecondCounter(); ! done() && juce::Time::getMillisecondCounter() - start < 10000;)
    {
        juce::Thread::sleep (5);
        test::deliverPendingMessages();
    }
    return done();
}

juce::MouseEvent pointerAt (juce::Component& component, juce::Point<float> at, juce::Point<float> down, juce::ModifierKeys mods)
{
    return test::mouseEvent (component, at, mods, down, 1, at != down);
}

const juce::ModifierKeys leftButton = juce::ModifierKeys::leftButtonModifier;
} // namespace

// The window closed in the middle of a drag: the host hears the end of the
// touch, and the history takes the drag as a step and goes on recording.
TEST (EditsCutShort, ClosingTheWindowMidDragEndsTheGestureAndUndoStillWorks)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::Component& page, EditorContext&)> startDrag;
    };
    const auto dragUp = [] (juce::Component& c, juce::Point<float> at, juce::ModifierKeys mods)
    {
        c.mouseDown (pointerAt (c, at, at, mods));
        for (float moved = 4.0f; moved <= 32.0f; moved += 4.0f)
            c.mouseDrag (pointerAt (c, at.translated (moved, -moved), at, mods));
    };
    const std::vector<Case> cases {
        { "a knob", [&] (juce::Component& page, EditorContext&)
          {
              auto& k = *findIn<PlumKnob> (page, [] (PlumKnob& k) { return k.paramId == ParamID::filt_cutoff; });
              dragUp (k, k.getLocalBounds().getCentre().toFloat(), leftButton);
          } },
        { "a modulation ring", [&] (juce::Component& page, EditorContext& context)
          {
              context.addRouting (ModSourceID::lfo1, ParamID::filt_cutoff, 0.3f, ModScope::global);
              auto& k = *findIn<PlumKnob> (page, [] (PlumKnob& k) { return k.paramId == ParamID::filt_cutoff; });
              dragUp (k, k.modulationRingTop(), leftButton.withFlags (juce::ModifierKeys::altModifier));
          } },
        { "a matrix dot", [&] (juce::Component& page, EditorContext& context)
          {
              context.addRouting (ModSourceID::lfo1, ParamID::filt_cutoff, 0.3f, ModScope::global);
              auto& grid = *findIn<ModMatrixGrid> (page);
              grid.refresh();
              dragUp (grid, grid.geometry().cellBounds (0, 10).getCentre().toFloat(), leftButton);
          } },
        { "the morph slider", [&] (juce::Component& page, EditorContext& context)
          {
              auto& bar = *findIn<PresetMorphBar> (page);
              bar.saveAButton().onClick();
              context.setParameterValue (ParamID::filt_cutoff, 300.0f);
              bar.saveBButton().onClick();
              auto& slider = bar.slider();
              dragUp (slider, { 4.0f, static_cast<float> (slider.getHeight()) / 2.0f }, leftButton);
          } },
        { "an envelope handle", [&] (juce::Component& page, EditorContext&)
          {
              auto& curve = *findIn<EnvelopeCurveEditor> (page, [] (EnvelopeCurveEditor& c) { return c.isVisible() && c.getWidth() > 40; });
              dragUp (curve, curve.handlePoints()[EnvelopeCurveEditor::decayHandle], leftButton);
          } },
        { "the table's frame strip", [&] (juce::Component& page, EditorContext&)
          {
              auto& strip = *findIn<WavetableFrameStrip> (page, [] (WavetableFrameStrip& s) { return s.isVisible() && s.getHeight() > 40; });
              dragUp (strip, { strip.getWidth() / 2.0f, strip.getHeight() * 0.8f }, leftButton);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        test::EditorFixture f (0);
        f.editor->setBounds (0, 0, 1200, 860);
        EditorContext context (f.processor);
        auto& history = f.processor.editHistory();
        f.processor.presets().loadPresetByName ("Init");
        const auto before = history.capture();
        test::GestureRecorder heard (f.processor);
        c.startDrag (*f.editor->page(), context);
        ASSERT_TRUE (history.isEditing()) << "no drag under way";
        ASSERT_NE (history.capture(), before) << "the drag changed nothing";

        f.processor.editorBeingDeleted (f.editor.get());
        f.editor.reset();
        EXPECT_EQ (heard.openGestures(), 0) << "a gesture stayed open";
        EXPECT_FALSE (history.isEditing());
        ASSERT_TRUE (history.canUndo());
        int undone = 0;
        while (history.undo())
            ++undone;
        EXPECT_GT (undone, 0);
        EXPECT_EQ (history.capture().routings, before.routings);
        EXPECT_NEAR (history.capture().values[index (ParamID::filt_cutoff)], before.values[index (ParamID::filt_cutoff)], 0.01f);
    }
}

// Whatever opened an edit and a gesture and never ended them (a control
// that lost its release), the history's closing ends both.
TEST (EditsCutShort, EndingEveryEditClosesLostGesturesAndUnlocksUndo)
{
    test::EditorFixture f (0);
    EditorContext context (f.processor);
    auto& history = f.processor.editHistory();
    test::GestureRecorder heard (f.processor);
    context.beginEdit ("Lost");
    context.beginParameterGesture (ParamID::filt_reso);
    context.setParameterValueInGesture (ParamID::filt_reso, 0.66f);
    EXPECT_FALSE (history.undo()) << "undo waits for an open edit";

    history.endEveryEdit();
    EXPECT_EQ (heard.openGestures(), 0);
    EXPECT_FALSE (history.isEditing());
    EXPECT_EQ (history.nextUndoName(), "Lost");
    ASSERT_TRUE (history.undo());
    EXPECT_NE (context.parameterValue (ParamID::filt_reso), 0.66f);
    context.setParameterValue (ParamID::filt_reso, 0.2f);
    EXPECT_EQ (history.nextUndoName(), "Filter Reso") << "edits are recorded again";
}
