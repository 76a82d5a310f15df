// Every way the PRO page changes a value is one host gesture around the
// change and one undo step: a typed value, an arrow key, a run of wheel
// notches. And an edit whose end never comes (the window closed mid-drag)
// leaves no gesture open and undo working.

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
// Depth-first search from root's children: each child is tested before its own descendants, then
// the next sibling, so the first match in that order wins; root itself is never tested and null
// means no match anywhere.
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
    // Polls every 5 ms, delivering pending messages so timers fire; the unsigned millisecond
    // difference stays right across a counter wrap.
    for (const auto start = juce::Time::getMillisecondCounter(); ! done() && juce::Time::getMillisecondCounter() - start < 10000;)
    {
        juce::Thread::sleep (5);
        test::deliverPendingMessages();
    }
    // done is asked once more, so a condition that turned true during the last delivery still
    // counts.
    return done();
}

// The event sits at at with the press at down and one click; the last flag passes at != down, so
// an event at the press point is not a move.
juce::MouseEvent pointerAt (juce::Component& component, juce::Point<float> at, juce::Point<float> down, juce::ModifierKeys mods)
{
    return test::mouseEvent (component, at, mods, down, 1, at != down);
}

const juce::ModifierKeys leftButton = juce::ModifierKeys::leftButtonModifier;

// Every test starts on the PRO page with the Init preset loaded and the editor at 1200 by 860, so
// knob positions and the matrix's cell geometry are fixed.
struct ProPageEdits : testing::Test
{
    test::EditorFixture f { 0 };
    EditorContext context { f.processor };
    EditHistory& history = f.processor.editHistory();
    // Replaced by listen(), so each recorder hears only what happens after that call.
    std::unique_ptr<test::GestureRecorder> heard;

    ProPageEdits()
    {
        f.editor->setBounds (0, 0, 1200, 860);
        f.processor.presets().loadPresetByName ("Init");
    }

    // Finds the first knob bound to id anywhere in the editor.
    PlumKnob& knob (ParamID id)
    {
        auto* found = findIn<PlumKnob> (*f.editor, [id] (PlumKnob& k) { return k.paramId == id; });
        EXPECT_NE (found, nullptr) << parameterSpec (id).name;
        return *found;
    }

    template <typename Part>
    Part& part()
    {
        auto* found = findIn<Part> (*f.editor);
        EXPECT_NE (found, nullptr);
        return *found;
    }

    void listen() { heard = std::make_unique<test::GestureRecorder> (f.processor); }
    // Waits up to 10 s for the history to leave its open edit; wheel runs close on a timer, which
    // is why messages are delivered while waiting.
    bool settled() { return deliverUntil ([this] { return ! history.isEditing(); }); }
};
} // namespace

TEST_F (ProPageEdits, EveryWayOfTypingOrSteppingAValueIsOneGestureAndOneStep)
{
    // The routing is added first so the matrix cell and the knob's depth menu have a depth to
    // edit.
    context.addRouting (ModSourceID::lfo1, ParamID::filt_cutoff, 0.5f, ModScope::global);
    // The first LFO1 to Filter Cutoff routing: the one the matrix's cell shows.
    const auto lfoToCutoff = [this]
    {
        const auto& all = context.routings();
        const auto found = std::find_if (all.begin(), all.end(), [] (const ModRouting& r)
                                         { return r.source == ModSourceID::lfo1 && r.target == index (ParamID::filt_cutoff); });
        return static_cast<std::size_t> (found - all.begin());
    };
    const auto cutoffDepth = [this, lfoToCutoff] { return context.routings()[lfoToCutoff()].depth; };
    // Returns a reader, so each case reads the value fresh before and after acting.
    const auto valueOf = [this] (ParamID id) { return [this, id] { return context.parameterValue (id); }; };
    struct Case
    {
        const char* what;
        std::function<void()> act;
        std::function<float()> read;
        // Depth cases expect no touches: changing a routing's depth moves no host parameter in
        // these cases.
        Touches touches; // what the host hears
        juce::String stepName;
    };
    const std::vector<Case> cases {
        { "a value typed in a knob's box", [this]
          {
              knob (ParamID::amp_attack).showValueEditor();
              knob (ParamID::amp_attack).inlineEditor()->setText ("250 ms");
              knob (ParamID::amp_attack).inlineEditor()->onReturnKey();
          },
          valueOf (ParamID::amp_attack), { "begin Attack", "value Attack", "end Attack" }, "Attack" },
        { "an arrow key on a focused knob", [this] { knob (ParamID::filt_reso).keyPressed (juce::KeyPress (juce::KeyPress::upKey)); },
          valueOf (ParamID::filt_reso), { "begin Filter Reso", "value Filter Reso", "end Filter Reso" }, "Filter Reso" },
        { "arrow keys held on the table position", [this]
          {
              auto& slider = *findIn<ParameterSlider> (*f.editor);
              for (int key = 0; key < 4; ++key)
                  slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey));
          },
          valueOf (ParamID::osc1_wt_pos), { "begin Osc1 WT Pos", "value Osc1 WT Pos", "end Osc1 WT Pos" }, "Osc1 WT Pos" },
        { "a depth typed in the matrix", [this]
          {
              auto& grid = part<ModMatrixGrid>();
              const auto cell = grid.geometry().cellBounds (0, 10).getCentre().toFloat(); // LFO1 to Filter Cutoff
              grid.mouseDoubleClick (pointerAt (grid, cell, cell, leftButton));
              ASSERT_NE (grid.depthEditor(), nullptr);
              grid.depthEditor()->setText ("-0.4");
              grid.depthEditor()->onReturnKey();
          },
          cutoffDepth, {}, "Modulation Depth" },
        { "a depth typed from a knob's menu", [this, lfoToCutoff]
          {
              auto& cutoff = knob (ParamID::filt_cutoff);
              // Picks the menu item for the depth of the routing at that index, which opens the
              // knob's inline editor for it.
              cutoff.handleMenuChoice (PlumKnob::depthItem (lfoToCutoff()));
              ASSERT_NE (cutoff.inlineEditor(), nullptr);
              cutoff.inlineEditor()->setText ("0.8");
              cutoff.inlineEditor()->onReturnKey();
          },
          cutoffDepth, {}, "Modulation Depth" },
    };
    // Each case must change its value, send exactly its touches, add one undo step with its name,
    // and undo back to the old value.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto steps = history.undoCount();
        const float before = c.read();
        listen();
        c.act();
        ASSERT_TRUE (settled()) << "the edit stayed open";
        EXPECT_NE (c.read(), before) << "nothing changed";
        EXPECT_EQ (heard->touches(), c.touches);
        EXPECT_EQ (history.undoCount(), steps + 1);
        EXPECT_EQ (history.nextUndoName(), c.stepName);
        ASSERT_TRUE (history.undo());
        // The tolerance scales with the value: for an attack of 250 it is 0.025, for values under
        // 1 it stays 0.0001.
        EXPECT_NEAR (c.read(), before, 1.0e-4f * std::max (1.0f, std::abs (before)));
        // Redo puts the change back, so later cases start from the state this one left.
        ASSERT_TRUE (history.redo());
    }
}

// The morph moves many parameters: the host hears each of them touched
// once for a whole drag, and once for a value typed in its box.
TEST_F (ProPageEdits, TheMorphTouchesEachParameterItMoves)
{
    auto& bar = part<PresetMorphBar>();
    // A is saved from Init, B after the cutoff and resonance change, so a morph between them moves
    // both.
    bar.saveAButton().onClick();
    context.setParameterValue (ParamID::filt_cutoff, 300.0f);
    context.setParameterValue (ParamID::filt_reso, 0.7f);
    bar.saveBButton().onClick();
    auto& slider = bar.slider();
    // Set without notification so no edit is recorded before listening starts.
    slider.setValue (1.0, juce::dontSendNotification);
    const auto steps = history.undoCount();
    listen();
    const juce::Point<float> from { 2.0f, static_cast<float> (slider.getHeight()) / 2.0f };
    slider.mouseDown (pointerAt (slider, from, from, leftButton));
    for (float moved = 5.0f; moved <= 60.0f; moved += 5.0f)
        slider.mouseDrag (pointerAt (slider, from.translated (moved, 0.0f), from, leftButton));
    slider.mouseUp (pointerAt (slider, from.translated (60.0f, 0.0f), from, leftButton));
    // Several reso values show the drag really moved, while each parameter still gets only one
    // begin for the whole drag.
    EXPECT_GT (heard->count ("value Filter Reso"), 1u) << "the drag moved little";
    EXPECT_EQ (heard->changesOutsideGestures(), Touches {});
    for (const auto* name : { "Filter Cutoff", "Filter Reso" })
        EXPECT_EQ (heard->count (std::string ("begin ") + name), 1u) << name;
    EXPECT_EQ (heard->openGestures(), 0);
    EXPECT_EQ (history.undoCount(), steps + 1);
    EXPECT_EQ (history.nextUndoName(), "Morph");

    listen();
    // A value set with a synchronous notification must also be one gesture and a second undo step.
    slider.setValue (0.9, juce::sendNotificationSync); // typed in the box, or a screen reader's
    EXPECT_EQ (heard->changesOutsideGestures(), Touches {});
    EXPECT_EQ (heard->count ("begin Filter Cutoff"), 1u);
    EXPECT_EQ (heard->openGestures(), 0);
    EXPECT_EQ (history.undoCount(), steps + 2);
}

namespace
{
// One notch of a mouse wheel (down: the value goes down), each at its own
// time as a real wheel's are.
void wheelNotch (juce::Slider& slider, int notch)
{
    // Static, so timestamps rise across every call in the process, each notch 10 ms or more after
    // the last.
    static auto time = juce::Time::getCurrentTime();
    time = time + juce::RelativeTime::milliseconds (10 + notch);
    const auto at = slider.getLocalBounds().getCentre().toFloat();
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &slider, &slider, time, at, time, 0, false);
    juce::MouseWheelDetails wheel {};
    // Negative deltaY is a downward notch, so the value goes down.
    wheel.deltaY = -50.0f / 256.0f; // what X's wheel button gives
    slider.mouseWheelMove (event, wheel);
}
} // namespace

// A run of notches is one gesture and one step; a pause ends the run, so
// two runs are two. Undo in a run ends it and undoes it; a notch on
// another knob ends it too.
TEST_F (ProPageEdits, WheelNotchesInARunAreOneStepAndOneGesture)
{
    auto& cutoff = knob (ParamID::filt_cutoff);
    auto& reso = knob (ParamID::filt_reso);
    const auto value = [this] { return context.parameterValue (ParamID::filt_cutoff); };
    const float start = value();
    const auto steps = history.undoCount();
    listen();
    for (int notch = 0; notch < 5; ++notch)
        wheelNotch (cutoff, notch);
    // The run stays open right after the notches; settled() waits for the pause to close it.
    EXPECT_TRUE (cutoff.parameterBinding()->isRunOpen());
    ASSERT_TRUE (settled()) << "the run never ended";
    const float afterFirstRun = value();
    EXPECT_LT (afterFirstRun, start);
    EXPECT_EQ (heard->touches(), (Touches { "begin Filter Cutoff", "value Filter Cutoff", "end Filter Cutoff" }));
    EXPECT_EQ (history.undoCount(), steps + 1);

    for (int notch = 0; notch < 5; ++notch)
        wheelNotch (cutoff, notch);
    ASSERT_TRUE (settled());
    // No listen() since the first run, so the recorder holds both runs: begin, value and end
    // twice.
    EXPECT_EQ (heard->touches().size(), 6u) << "a second run, a second gesture";
    EXPECT_EQ (history.undoCount(), steps + 2);
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (value(), afterFirstRun);
    ASSERT_TRUE (history.undo());
    EXPECT_FLOAT_EQ (value(), start);

    // Ctrl+Z while a run is open: the run ends and is what goes.
    listen();
    for (int notch = 0; notch < 3; ++notch)
        wheelNotch (cutoff, notch);
    // Sent through the editor's key handling; the command modifier is Ctrl on Linux and Windows.
    ASSERT_TRUE (f.editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_FLOAT_EQ (value(), start);
    EXPECT_FALSE (history.isEditing());
    EXPECT_EQ (heard->openGestures(), 0);

    // A notch on another knob ends the run of the first: two steps.
    const auto stepsBefore = history.undoCount();
    // A notch on another knob closes the cutoff run at once, without waiting for the pause.
    wheelNotch (cutoff, 0);
    wheelNotch (reso, 1);
    EXPECT_FALSE (cutoff.parameterBinding()->isRunOpen());
    EXPECT_TRUE (reso.parameterBinding()->isRunOpen());
    ASSERT_TRUE (settled());
    EXPECT_EQ (history.undoCount(), stepsBefore + 2);
    // The later run, on reso, is the one on top of the history.
    EXPECT_EQ (history.nextUndoName(), "Filter Reso");
}

// The window closed in the middle of a drag: the host hears the end of the
// touch, and the history takes the drag as a step and goes on recording.
TEST (EditsCutShort, ClosingTheWindowMidDragEndsTheGestureAndUndoStillWorks)
{
    struct Case
    {
        const char* what;
        std::function<void (juce::Component& page, EditorContext&)> startDrag;
    };
    // Presses, then moves eight times by 4 px up and to the right up to 32 px, and never releases,
    // so the edit stays open.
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
              // The drag starts on the ring's top with Alt held, the modifier that makes it edit
              // the routing's depth.
              dragUp (k, k.modulationRingTop(), leftButton.withFlags (juce::ModifierKeys::altModifier));
          } },
        { "a matrix dot", [&] (juce::Component& page, EditorContext& context)
          {
              context.addRouting (ModSourceID::lfo1, ParamID::filt_cutoff, 0.3f, ModScope::global);
              auto& grid = *findIn<ModMatrixGrid> (page);
              // Refreshed after the routing is added, so the grid shows the dot before it is
              // dragged.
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
              // Takes the first visible curve editor wider than 40 px, passing over hidden or
              // narrow ones.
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
        // Each case gets a fresh processor and editor, because closing the editor ends the case.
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

        // The processor is told first, then the editor is destroyed mid-drag, the order a closing
        // host window uses.
        f.processor.editorBeingDeleted (f.editor.get());
        f.editor.reset();
        EXPECT_EQ (heard.openGestures(), 0) << "a gesture stayed open";
        EXPECT_FALSE (history.isEditing());
        ASSERT_TRUE (history.canUndo());
        int undone = 0;
        // Undoes every step, so the drag's step must be among them and the state must return to
        // the capture taken before it.
        while (history.undo())
            ++undone;
        EXPECT_GT (undone, 0);
        EXPECT_EQ (history.capture().routings, before.routings);
        // The cutoff is compared within 0.01 rather than exactly.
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
    // Opens an edit and a gesture and sets a value, but ends neither.
    context.beginEdit ("Lost");
    context.beginParameterGesture (ParamID::filt_reso);
    context.setParameterValueInGesture (ParamID::filt_reso, 0.66f);
    // Undo is refused while an edit is open.
    EXPECT_FALSE (history.undo()) << "undo waits for an open edit";

    // Closes both the gesture and the edit; the edit becomes an undo step under its own name.
    history.endEveryEdit();
    EXPECT_EQ (heard.openGestures(), 0);
    EXPECT_FALSE (history.isEditing());
    EXPECT_EQ (history.nextUndoName(), "Lost");
    ASSERT_TRUE (history.undo());
    EXPECT_NE (context.parameterValue (ParamID::filt_reso), 0.66f);
    // A plain set after the undo is recorded under the parameter's name, showing recording has
    // resumed.
    context.setParameterValue (ParamID::filt_reso, 0.2f);
    EXPECT_EQ (history.nextUndoName(), "Filter Reso") << "edits are recorded again";
}
