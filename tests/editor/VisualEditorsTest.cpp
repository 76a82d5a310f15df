// The hand-drawn editors and meters on a real processor: envelope handles,
// LFO shapes, the wavetable strip, the signal-flow cables and the CPU meter.

#include "EditorTestSupport.h"
#include "support/DrySound.h"

#include "dsp/FactoryWavetables.h"
#include "editor/controls/PlumKnob.h"
#include "editor/matrix/ModSourceDragHandle.h"
#include "editor/visual/CpuVoiceMeter.h"
#include "editor/visual/EnvelopeCurveEditor.h"
#include "editor/visual/LfoShapeEditor.h"
#include "editor/visual/SignalFlowOverlay.h"
#include "editor/visual/WavetableFrameStrip.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace plumora;

namespace
{
// The processor is prepared at 48 kHz with 512-sample blocks and loaded with the dry "Init"
// defaults, so every parameter the tests read starts from its default.
struct VisualFixture : testing::Test
{
    PlumoraAudioProcessor processor;
    EditorContext context { processor };

    VisualFixture()
    {
        processor.prepareToPlay (48000.0, 512);
        test::loadDryDefaults (processor, "Init");
    }

    // Reads the parameter's raw, unnormalised value through its string id. This is the value the
    // host sees after the editors write to it.
    float hostValue (ParamID id) { return processor.parameters().getRawParameterValue (parameterSpec (id).id)->load(); }
};

// Acts out a full press, move and release. Both later events carry from as the position where the
// press began, so a component can measure the drag from that point.
void drag (juce::Component& c, juce::Point<float> from, juce::Point<float> to)
{
    c.mouseDown (test::mouseEvent (c, from, {}, from));
    c.mouseDrag (test::mouseEvent (c, to, {}, from, 1, true));
    c.mouseUp (test::mouseEvent (c, to, {}, from, 1, true));
}
} // namespace

TEST_F (VisualFixture, EnvelopeHandlesSitOnTheCurveAndDragTheirParameters)
{
    EnvelopeCurveEditor editor (context, 1);
    // The handles sit in a 300 x 100 plot inset 4 px. With attack 1 the first handle's x is 4 +
    // 0.8 * 300 / 3 = 84; with sustain 0.5 the decay handle sits at y 4 + 50 = 54.
    editor.setBounds (0, 0, 308, 108); // plot 300 x 100
    editor.setValues (1.0f, 1.0f, 0.5f, 1.0f);
    const auto points = editor.handlePoints();
    EXPECT_FLOAT_EQ (points[0].x, 4.0f + 0.8f * 300.0f / 3.0f);
    EXPECT_FLOAT_EQ (points[1].y, 4.0f + 50.0f);
    EXPECT_FLOAT_EQ (points[2].x, points[1].x + 60.0f);
    EXPECT_FLOAT_EQ (points[3].y, 104.0f);

    // Drag targets are worked out in a 296 x 96 area that starts 6 px in. The release check below
    // maps x 300 to 294 / 296 of that width.
    const float plotWidth = 308.0f - 12.0f, plotHeight = 108.0f - 12.0f;
    // A drag to x 0 goes past the left edge and clamps to the shortest attack, 1 ms.
    drag (editor, points[0], { 0.0f, 4.0f });
    EXPECT_NEAR (hostValue (ParamID::modenv2_attack), 0.001f, 1e-6) << "the left edge is 1 ms";
    drag (editor, editor.handlePoints()[0], { 6.0f + 0.3f * plotWidth, 4.0f });
    EXPECT_NEAR (hostValue (ParamID::modenv2_attack), 10.0f, 1e-3) << "30 % of the width is 10 s";
    editor.setValues (1.0f, 1.0f, 0.5f, 1.0f);
    drag (editor, editor.handlePoints()[1], { 6.0f + 0.15f * plotWidth, 50.0f });
    EXPECT_NEAR (hostValue (ParamID::modenv2_decay), 0.001f, 1e-6);
    // A drop 25 % of the height below the top gives a sustain of 1 - 0.25 = 0.75.
    drag (editor, editor.handlePoints()[2], { 200.0f, 6.0f + 0.25f * plotHeight });
    EXPECT_NEAR (hostValue (ParamID::modenv2_sustain), 0.75f, 1e-4);
    drag (editor, editor.handlePoints()[3], { 300.0f, 104.0f });
    // Time is exponential over the segment from 0.6 to 1.0 of the width. 294 / 296 ≈ 0.993 gives
    // 10000^0.983 ≈ 8551 ms, about 8.55 s.
    EXPECT_NEAR (hostValue (ParamID::modenv2_release), std::pow (10000.0f, (294.0f / plotWidth - 0.6f) / 0.4f) * 0.001f, 1e-3);
    EXPECT_EQ (hostValue (ParamID::modenv1_attack), parameterSpec (ParamID::modenv1_attack).defaultValue) << "envelope 1 untouched";

    // Its labels read as the knobs and the host do.
    editor.setValues (0.012f, 0.3f, 0.5f, 2.5f);
    EXPECT_EQ (editor.labelTexts(), (std::array<juce::String, 4> { "Attack: 12 ms", "Decay: 300 ms", "Sustain: 50%", "Release: 2.50 s" }));

    // A press away from every handle drags nothing.
    const auto before = hostValue (ParamID::modenv2_sustain);
    // The press lands on none of the four handles, so the vertical move must leave sustain as it
    // was.
    drag (editor, { 150.0f, 20.0f }, { 150.0f, 90.0f });
    EXPECT_EQ (hostValue (ParamID::modenv2_sustain), before);
}

// Values that bring the handles together ("First Light"'s 1 ms attack, no
// sustain, short times, all at zero) never print a label over another.
TEST_F (VisualFixture, EnvelopeLabelsNeverCoverEachOther)
{
    EnvelopeCurveEditor editor (context, 0);
    editor.setBounds (0, 0, 352, 160); // as on the PRO page
    // The cases cover a short attack with no sustain, all zeros, all times at 1 ms, a middling set
    // and the longest times. Each one pushes handles together in a different way.
    for (const auto& [a, d, s, r] : { std::tuple { 0.001f, 0.38f, 0.0f, 0.2f }, { 0.0f, 0.0f, 0.0f, 0.0f }, { 0.001f, 0.001f, 1.0f, 0.001f },
                                      { 1.0f, 1.0f, 0.5f, 1.0f }, { 10.0f, 10.0f, 0.0f, 10.0f } })
    {
        editor.setValues (a, d, s, r);
        const auto areas = editor.labelAreas();
        for (std::size_t i = 0; i < areas.size(); ++i)
        {
            EXPECT_TRUE (editor.getLocalBounds().contains (areas[i])) << "label " << i << " for " << a << ", " << d << ", " << s << ", " << r;
            for (std::size_t j = i + 1; j < areas.size(); ++j)
                EXPECT_FALSE (areas[i].intersects (areas[j])) << "labels " << i << " and " << j << " for " << a << ", " << d << ", " << s << ", " << r;
        }
    }
}

TEST_F (VisualFixture, AClickOnTheLfoDisplayStepsToTheNextShapeAndWraps)
{
    LfoShapeEditor editor (context, 2);
    editor.setBounds (0, 0, 120, 60);
    // Each click writes the shape after the one shown: 0 becomes 1, 2 becomes 3, and 5 steps back
    // to 0.
    for (const auto& [shown, written] : { std::pair<int, float> { 0, 1.0f }, { 2, 3.0f }, { 5, 0.0f } })
    {
        editor.setShape (shown);
        editor.mouseDown (test::mouseEvent (editor, { 60.0f, 30.0f }, {}, { 60.0f, 30.0f }));
        EXPECT_EQ (hostValue (ParamID::lfo3_shape), written) << "from shape " << shown;
    }
    // shapeValue takes a shape index and a phase. Shape 1 is at +1 a quarter of the way through,
    // shape 4 is at -1 three quarters through, and shape 5 gives the same value at phases 0.01 and
    // 0.12.
    EXPECT_FLOAT_EQ (LfoShapeEditor::shapeValue (1, 0.25f), 1.0f);
    EXPECT_FLOAT_EQ (LfoShapeEditor::shapeValue (4, 0.75f), -1.0f);
    EXPECT_EQ (LfoShapeEditor::shapeValue (5, 0.01f), LfoShapeEditor::shapeValue (5, 0.12f)) << "sample and hold holds a step";
    EXPECT_EQ (hostValue (ParamID::lfo1_shape), parameterSpec (ParamID::lfo1_shape).defaultValue);
}

TEST_F (VisualFixture, TheFrameStripSetsThePositionAndFollowsTheTableTheEnginePlays)
{
    WavetableFrameStrip strip (context);
    strip.setBounds (0, 0, 208, 108); // inner 200 x 100: preview 30, stack from y 34, 70 high
    const auto playing = processor.engine().wavetable (0);
    EXPECT_EQ (strip.frameCount(), static_cast<std::size_t> (playing->numFrames));

    // 0 at the bottom and 1 at the top, as the position slider beside it.
    for (const auto& [y, position] : { std::pair<float, float> { 104.0f, 0.0f }, { 69.0f, 0.5f }, { 34.0f, 1.0f }, { 2.0f, 1.0f } })
    {
        drag (strip, { 100.0f, y }, { 100.0f, y });
        EXPECT_NEAR (hostValue (ParamID::osc1_wt_pos), position, 1e-5) << "click at " << y;
    }
    // After showOscillator (1) the strip writes the second oscillator's position, and a drag ends
    // at the point where it is released.
    strip.showOscillator (1);
    drag (strip, { 100.0f, 69.0f }, { 100.0f, 34.0f });
    EXPECT_NEAR (hostValue (ParamID::osc2_wt_pos), 1.0f, 1e-5);

    // The engine is handed another table: the strip draws its frames.
    processor.engine().setWavetable (1, makeFactoryWavetable ("factory:fm_bell"), "factory:fm_bell");
    // Calling show after the engine takes the new table makes the strip pick up the frame count of
    // the table now playing.
    strip.show ({});
    EXPECT_EQ (strip.frameCount(), static_cast<std::size_t> (processor.engine().wavetable (1)->numFrames));
    EXPECT_FALSE (strip.createComponentSnapshot (strip.getLocalBounds()).isNull());
}

TEST_F (VisualFixture, CablesRunFromTheShowingHandleOrItsTabToTheKnob)
{
    juce::Component page;
    page.setBounds (0, 0, 600, 400);
    ModSourceDragHandle lfo1Handle (ModSourceID::lfo1), lfo2Handle (ModSourceID::lfo2);
    juce::TextButton lfo2Tab ("2");
    PlumKnob cutoff (context, ParamID::filt_cutoff, "Cutoff");
    SignalFlowOverlay overlay (context);
    lfo1Handle.setBounds (10, 10, 40, 20);
    lfo2Handle.setBounds (10, 40, 40, 20);
    lfo2Tab.setBounds (60, 300, 20, 20);
    cutoff.setBounds (400, 100, 100, 80);
    for (auto* c : std::initializer_list<juce::Component*> { &lfo1Handle, &lfo2Handle, &lfo2Tab, &cutoff, &overlay })
        page.addAndMakeVisible (*c);
    overlay.setBounds (page.getLocalBounds());
    overlay.targetComponents[ParamID::filt_cutoff] = &cutoff;
    overlay.sourceComponents[ModSourceID::lfo1] = { &lfo1Handle };
    // LFO 2 has two possible start points: its handle, and its tab for when the handle is hidden.
    overlay.sourceComponents[ModSourceID::lfo2] = { &lfo2Handle, &lfo2Tab };

    context.addRouting (ModSourceID::lfo1, ParamID::filt_cutoff, 0.5f, ModScope::global);
    context.addRouting (ModSourceID::lfo2, ParamID::filt_cutoff, -1.0f, ModScope::global);
    context.addRouting (ModSourceID::velocity, ParamID::filt_cutoff, 0.5f, ModScope::per_note_capture); // no component: no cable
    context.addRouting (ModSourceID::lfo1, ParamID::osc1_pan, 0.5f, ModScope::global);                  // no knob: no cable

    auto cables = overlay.cables();
    ASSERT_EQ (cables.size(), 2u);
    // A cable starts at the centre of its handle: (10 + 20, 10 + 10) = (30, 20).
    EXPECT_EQ (cables[0].start, juce::Point<float> (30.0f, 20.0f));
    // It stops on the dial's rim (0.3 of the knob's smaller side, 24 px from
    // its centre at 450, 140), clear of the pointer.
    EXPECT_NEAR (cables[0].end.getDistanceFrom ({ 450.0f, 140.0f }), 24.0f, 1e-3f);
    EXPECT_LT (cables[0].end.x, 450.0f);
    // Width follows the size of the depth, with the sign ignored: depth 0.5 gives 2.5 and depth -1
    // gives 4.
    EXPECT_FLOAT_EQ (cables[0].width, 2.5f);
    EXPECT_EQ (cables[1].start, juce::Point<float> (30.0f, 50.0f));
    EXPECT_FLOAT_EQ (cables[1].width, 4.0f);

    lfo2Handle.setVisible (false); // another LFO's tab is shown
    cables = overlay.cables();
    ASSERT_EQ (cables.size(), 2u);
    // The tab's centre is (60 + 10, 300 + 10) = (70, 310).
    EXPECT_EQ (cables[1].start, juce::Point<float> (70.0f, 310.0f)) << "from the LFO's tab";

    // Index 0 is the first routing added, LFO 1 to cutoff. LFO 1's pan routing stays but has no
    // knob, so one cable is left.
    context.removeRouting (0);
    cables = overlay.cables();
    ASSERT_EQ (cables.size(), 1u) << "a removed routing's cable goes";
    EXPECT_EQ (cables[0].source, ModSourceID::lfo2);

    // Faint and still while nothing is touched: ticks redraw nothing; the
    // touched source's cable stands out, and goes back.
    overlay.update (std::nullopt);
    // The first update settles the overlay. The 30 idle ticks that follow must ask for no repaint.
    const int settled = overlay.repaintsAsked();
    for (int tick = 0; tick < 30; ++tick)
        overlay.update (std::nullopt);
    EXPECT_EQ (overlay.repaintsAsked(), settled) << "the cables moved while nothing changed";
    EXPECT_FLOAT_EQ (overlay.alphaOf (overlay.cables()[0]), SignalFlowOverlay::faintAlpha);
    // Touching LFO 2 raises its cable to the touched alpha for the cost of exactly one repaint.
    // Releasing it brings the cable back to faint.
    overlay.update (ModSourceID::lfo2);
    EXPECT_FLOAT_EQ (overlay.alphaOf (overlay.cables()[0]), SignalFlowOverlay::touchedAlpha);
    EXPECT_EQ (overlay.repaintsAsked(), settled + 1);
    overlay.update (std::nullopt);
    EXPECT_FLOAT_EQ (overlay.alphaOf (overlay.cables()[0]), SignalFlowOverlay::faintAlpha);

    cutoff.setVisible (false);
    // Once the target knob is hidden, no cable is drawn to it.
    EXPECT_TRUE (overlay.cables().empty());
}

TEST (CpuVoiceMeter, RepaintsOnlyWhenTheFiguresMove)
{
    CpuVoiceMeter meter;
    meter.setBounds (0, 0, 100, 178);
    // The first figures shown ask for no repaint. A change of 0.08 % also asks for none. A load of
    // 75 % asks for one, and a change in voice count alone asks for another.
    meter.show (0.0f, 0);
    EXPECT_EQ (meter.repaintsAsked(), 0);
    meter.show (0.08f, 0);
    EXPECT_EQ (meter.repaintsAsked(), 0) << "a tenth of a percent is no change";
    meter.show (75.0f, 3);
    EXPECT_EQ (meter.repaintsAsked(), 1);
    meter.show (75.0f, 4);
    EXPECT_EQ (meter.repaintsAsked(), 2);

    // A 75 % load draws an orange bar.
    const auto picture = meter.createComponentSnapshot (meter.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (picture.getPixelAt (40, 20), juce::Colour (0xffffaa00));
}

TEST (ModSourceDragHandle, ThePressedFillReturnsWhenTheDragEnds)
{
    ModSourceDragHandle handle (ModSourceID::modenv1);
    handle.setBounds (0, 0, 40, 20);
    handle.mouseDown (test::mouseEvent (handle, { 10.0f, 10.0f }, {}, { 10.0f, 10.0f }));
    EXPECT_TRUE (handle.isPressed());
    handle.mouseDrag (test::mouseEvent (handle, { 30.0f, 10.0f }, {}, { 10.0f, 10.0f }, 1, true)); // no container: no drag
    // dragEnded clears the pressed fill even though the drag never began.
    handle.dragEnded();
    EXPECT_FALSE (handle.isPressed());
    // The handle for modenv1 is named "Env1".
    EXPECT_EQ (handle.getName(), "Env1");
}
