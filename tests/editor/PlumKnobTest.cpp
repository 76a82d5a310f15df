// The PlumKnob bound to the real processor's parameters: what it writes,
// how it turns, what its menu lists and does, its inline editors, drops and
// the modulation ring.

#include "EditorTestSupport.h"
#include "support/DrySound.h"

#include "editor/controls/ModSourceInfo.h"
#include "editor/controls/ModulationDisplay.h"
#include "editor/controls/PlumKnob.h"
#include "editor/look/Palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace plumora;

namespace
{
// A real processor with two knobs attached to it. The remove and depth callbacks only record their
// arguments, so the engine's routings stay unchanged unless a test rewires a callback.
struct KnobFixture : testing::Test
{
    PlumoraAudioProcessor processor;
    // Members are built in declaration order, so the processor exists before the context and the
    // knobs that use it.
    EditorContext context { processor };
    PlumKnob cutoff { context, ParamID::filt_cutoff, "Cutoff" };
    PlumKnob volume { context, ParamID::master_vol, "Volume" };

    // Each (routing index, depth) pair the knob passed to onSetModulationDepth, in order.
    std::vector<std::pair<std::size_t, float>> depthsSet;
    std::vector<std::size_t> removed;

    KnobFixture()
    {
        processor.prepareToPlay (48000.0, 512);
        test::loadDryDefaults (processor, "Init"); // no routings, cutoff at 5000 Hz
        for (auto* knob : { &cutoff, &volume })
        {
            knob->attachToParameter();
            // Later geometry rests on this 98 by 73 size: the dial's centre is (49, 36.5), and its
            // size is min(73 - 32, 98) = 41.
            knob->setBounds (0, 0, 98, 73);
            knob->onRemoveModulation = [this] (std::size_t i) { removed.push_back (i); };
            knob->onSetModulationDepth = [this] (std::size_t i, float depth) { depthsSet.push_back ({ i, depth }); };
        }
    }

    // Reads the plain value from the parameter tree through the catalogue's id, so a cutoff of
    // 1200 Hz reads as 1200, not as a normalised fraction.
    float hostValue (ParamID id) { return processor.parameters().getRawParameterValue (parameterSpec (id).id)->load(); }
    std::vector<ModRouting> routings() { return context.routings(); }

    // The menu's entries, a line each: "title" for items, "title: [sub items]" for submenus.
    static std::vector<juce::String> entries (const juce::PopupMenu& menu)
    {
        std::vector<juce::String> lines;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.isSeparator)
                lines.push_back ("---");
            else if (item.subMenu != nullptr)
            {
                // For example, a routing submenu becomes "LFO2 -> -0.25: [111 Depth: -0.25] [112
                // Remove]".
                juce::String line = item.text + ":";
                for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                    line << " [" << sub.getItem().itemID << " " << sub.getItem().text << "]";
                lines.push_back (line);
            }
            else
                lines.push_back (juce::String (item.itemID) + " " + item.text);
        }
        return lines;
    }
};
} // namespace

TEST_F (KnobFixture, BindsToItsParameterAndShowsTheCataloguesText)
{
    EXPECT_TRUE (cutoff.isAttached());
    EXPECT_EQ (cutoff.getValue(), hostValue (ParamID::filt_cutoff));
    // The synchronous notification makes the write reach the host parameter before the next line
    // reads it.
    cutoff.setValue (1200.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (hostValue (ParamID::filt_cutoff), 1200.0f);
    EXPECT_EQ (cutoff.getTextFromValue (cutoff.getValue()), "1200 Hz");
    EXPECT_EQ (volume.getTextFromValue (0.8), "80%");
    EXPECT_TRUE (cutoff.getWantsKeyboardFocus()) << "reached with Tab";
    EXPECT_FALSE (cutoff.getMouseClickGrabsKeyboardFocus()) << "a click leaves the focus with the on-screen keyboard";

    // The host moving the parameter moves the knob.
    processor.parameters().getParameter ("master_vol")->setValueNotifyingHost (0.25f);
    // The host sets a normalised 0.25, and the knob reads 0.25 because volume's value runs from 0
    // to 1.
    EXPECT_NEAR (volume.getValue(), 0.25, 1e-6);
}

TEST_F (KnobFixture, FrequencyAndTimeKnobsTurnOnAMusicalScaleAndWritePlainValues)
{
    // The travel is logarithmic from 20 Hz to 20 kHz: a proportion p gives 20 * 1000^p, so 0.5
    // gives 20 * sqrt(1000) ≈ 632.5, and each tenth multiplies the value by 10^0.3 ≈ 1.995.
    EXPECT_NEAR (cutoff.valueToProportionOfLength (20.0), 0.0, 1e-9);
    EXPECT_NEAR (cutoff.valueToProportionOfLength (20000.0), 1.0, 1e-9);
    EXPECT_NEAR (cutoff.proportionOfLengthToValue (0.5), 632.5, 1.0) << "the middle of the travel";
    // Each tenth of the travel is the same musical step: a third of a decade.
    EXPECT_NEAR (cutoff.proportionOfLengthToValue (0.6) / cutoff.proportionOfLengthToValue (0.5),
                 cutoff.proportionOfLengthToValue (0.2) / cutoff.proportionOfLengthToValue (0.1), 1e-6);

    cutoff.setValue (cutoff.proportionOfLengthToValue (0.5), juce::sendNotificationSync);
    EXPECT_NEAR (hostValue (ParamID::filt_cutoff), 632.5f, 1.0f) << "the host parameter holds the plain value";

    // With volume the proportion of the travel equals the value itself.
    EXPECT_NEAR (volume.valueToProportionOfLength (0.3), 0.3, 1e-6) << "narrow ranges stay linear";
    PlumKnob unison (context, ParamID::osc1_unison, "Uni");
    unison.attachToParameter();
    // The unison count is stepped, so 4.4 is stored as 4.
    unison.setValue (4.4, juce::sendNotificationSync);
    EXPECT_EQ (unison.getValue(), 4.0) << "stepped parameters keep their steps";
}

TEST_F (KnobFixture, ItsMenuListsTheRoutingsOntoItsParameterThenAnimate)
{
    // The fixed item ids are 1 for Animate, 2 for MIDI Learn and 4 for saving the mappings; the
    // learn items always follow Animate.
    const std::vector<juce::String> learnItems { "---", "2 MIDI Learn", "4 Save MIDI Mappings as Default" };
    auto animateThenLearn = std::vector<juce::String> { "1 Animate This..." };
    animateThenLearn.insert (animateThenLearn.end(), learnItems.begin(), learnItems.end());
    EXPECT_EQ (entries (cutoff.buildContextMenu()), animateThenLearn) << "no routing, no separator above Animate";

    // Routing 0 targets the volume, so it is absent from the cutoff's menu. Routings 1 and 2 get
    // item ids 111/112 and 121/122, and modenv1 is labelled "Env1" with its depth to two decimals.
    context.addRouting (ModSourceID::lfo1, ParamID::master_vol, 0.3f, ModScope::global);         // 0: another target
    context.addRouting (ModSourceID::lfo2, ParamID::filt_cutoff, -0.25f, ModScope::global);      // 1
    context.addRouting (ModSourceID::modenv1, ParamID::filt_cutoff, 0.5f, ModScope::per_voice);  // 2
    EXPECT_EQ (entries (cutoff.buildContextMenu()),
               (std::vector<juce::String> { "LFO2 -> -0.25: [111 Depth: -0.25] [112 Remove]",
                                            "Env1 -> 0.50: [121 Depth: 0.50] [122 Remove]", "---", "1 Animate This...", "---",
                                            "2 MIDI Learn", "4 Save MIDI Mappings as Default" }));

    // The knob reports index 2 through onRemoveModulation; the fixture only records it, so the
    // routing stays in the engine.
    cutoff.handleMenuChoice (PlumKnob::removeItem (2));
    EXPECT_EQ (removed, (std::vector<std::size_t> { 2 }));
    cutoff.handleMenuChoice (PlumKnob::removeItem (0)); // routing 0 moves the volume, not this knob
    cutoff.handleMenuChoice (PlumKnob::removeItem (7)); // no such routing
    cutoff.handleMenuChoice (0);                         // the menu was dismissed
    // Only the first choice reached the callback; the other three were ignored.
    EXPECT_EQ (removed.size(), 1u);
}

TEST_F (KnobFixture, TheDepthEditorSetsARoutingsDepthAndRefusesNonsense)
{
    context.addRouting (ModSourceID::lfo2, ParamID::filt_cutoff, -0.25f, ModScope::global);
    // The depth item opens the inline editor filled with the routing's depth, written to two
    // decimals.
    cutoff.handleMenuChoice (PlumKnob::depthItem (0));
    ASSERT_NE (cutoff.inlineEditor(), nullptr);
    EXPECT_EQ (cutoff.inlineEditor()->getText(), "-0.25");

    // Each call reopens the editor, types, and presses Return. The editor closes whether or not
    // the text was accepted.
    const auto typeAndReturn = [this] (const char* text)
    {
        cutoff.showDepthEditor (0);
        cutoff.inlineEditor()->setText (text);
        cutoff.inlineEditor()->onReturnKey();
        EXPECT_EQ (cutoff.inlineEditor(), nullptr) << text;
    };
    typeAndReturn ("0.7");
    typeAndReturn ("deep");
    typeAndReturn ("5");
    typeAndReturn ("");
    // "0.7" is applied and "5" is clamped to 1.0, while "deep" and the empty text are refused
    // without calling back.
    EXPECT_EQ (depthsSet, (std::vector<std::pair<std::size_t, float>> { { 0, 0.7f }, { 0, 1.0f } }));

    cutoff.showDepthEditor (0);
    cutoff.inlineEditor()->setText ("0.1");
    cutoff.inlineEditor()->onEscapeKey();
    EXPECT_EQ (cutoff.inlineEditor(), nullptr);
    EXPECT_EQ (depthsSet.size(), 2u) << "Escape applies nothing";

    // Wired as a page wires it, the engine's routing takes the new depth.
    cutoff.onSetModulationDepth = [this] (std::size_t i, float depth) { context.setRoutingDepth (static_cast<int> (i), depth); };
    typeAndReturn ("0.4");
    EXPECT_FLOAT_EQ (routings()[0].depth, 0.4f);
}

TEST_F (KnobFixture, TheValueEditorTakesWhatTheKnobShowsAndKeepsTheValueOtherwise)
{
    // A double-click at the centre opens the value editor showing the knob's text for Init's 5000
    // Hz. It is 60 by 18 and centred: (98 - 60) / 2 = 19 and (73 - 18) / 2 = 27.5, shown as 27.
    cutoff.mouseDoubleClick (test::mouseEvent (cutoff, { 49.0f, 36.0f }, {}, { 49.0f, 36.0f }, 2));
    ASSERT_NE (cutoff.inlineEditor(), nullptr);
    EXPECT_EQ (cutoff.inlineEditor()->getText(), "5000 Hz");
    EXPECT_EQ (cutoff.inlineEditor()->getBounds(), juce::Rectangle<int> (19, 27, 60, 18));

    // A "k" suffix is read as thousands, so "2.5k" gives 2500 Hz.
    cutoff.inlineEditor()->setText ("2.5k");
    cutoff.inlineEditor()->onReturnKey();
    EXPECT_FLOAT_EQ (hostValue (ParamID::filt_cutoff), 2500.0f);

    // Text that does not parse leaves the parameter at its last value.
    for (const char* nonsense : { "loud", "", "12 parsecs" })
    {
        cutoff.showValueEditor();
        cutoff.inlineEditor()->setText (nonsense);
        cutoff.inlineEditor()->onReturnKey();
        EXPECT_FLOAT_EQ (hostValue (ParamID::filt_cutoff), 2500.0f) << nonsense;
    }
    cutoff.showValueEditor();
    cutoff.inlineEditor()->setText ("300");
    // Losing focus closes the editor without applying the typed text.
    cutoff.inlineEditor()->onFocusLost();
    EXPECT_EQ (cutoff.inlineEditor(), nullptr);
    EXPECT_FLOAT_EQ (hostValue (ParamID::filt_cutoff), 2500.0f) << "clicking elsewhere cancels";

    cutoff.showValueEditor();
    // 99999 is beyond the range, so it is clamped to the 20000 Hz maximum.
    cutoff.inlineEditor()->setText ("99999");
    cutoff.inlineEditor()->onReturnKey();
    EXPECT_FLOAT_EQ (hostValue (ParamID::filt_cutoff), 20000.0f) << "limited to the range";
}

TEST_F (KnobFixture, DroppedSourcesBecomeRoutingsWithTheirScope)
{
    std::vector<std::tuple<ModSourceID, ParamID, float, ModScope>> added;
    cutoff.onAddModulation = [&added] (ModSourceID s, ParamID t, float d, ModScope scope) { added.push_back ({ s, t, d, scope }); };
    // The drag description carries the source as an integer var; the source component plays no
    // part in these checks.
    const auto details = [this] (juce::var description) { return juce::DragAndDropTarget::SourceDetails (description, &volume, {}); };

    // Each source brings its own scope, and every drop uses depth 0.5: modenv1 and mpe_slide act
    // per voice, velocity per note capture, and lfo3 globally.
    for (const auto source : { ModSourceID::modenv1, ModSourceID::velocity, ModSourceID::lfo3, ModSourceID::mpe_slide })
    {
        const auto d = details (static_cast<int> (source));
        ASSERT_TRUE (cutoff.isInterestedInDragSource (d));
        cutoff.itemDragEnter (d);
        EXPECT_TRUE (cutoff.isDragOver());
        cutoff.itemDropped (d);
        EXPECT_FALSE (cutoff.isDragOver());
    }
    EXPECT_EQ (added, (std::vector<std::tuple<ModSourceID, ParamID, float, ModScope>> {
                          { ModSourceID::modenv1, ParamID::filt_cutoff, 0.5f, ModScope::per_voice },
                          { ModSourceID::velocity, ParamID::filt_cutoff, 0.5f, ModScope::per_note_capture },
                          { ModSourceID::lfo3, ParamID::filt_cutoff, 0.5f, ModScope::global },
                          { ModSourceID::mpe_slide, ParamID::filt_cutoff, 0.5f, ModScope::per_voice } }));

    // Strings, the out-of-range integers 99 and -1, the non-integer 2.5 and a void var are
    // refused, and dropping them anyway adds nothing.
    for (const juce::var& nonsense : { juce::var ("LFO1"), juce::var (99), juce::var (-1), juce::var (2.5), juce::var() })
    {
        EXPECT_FALSE (cutoff.isInterestedInDragSource (details (nonsense)));
        cutoff.itemDropped (details (nonsense));
    }
    EXPECT_EQ (added.size(), 4u);
}

TEST_F (KnobFixture, TheRingShowsWhatTheEngineModulatedInTheStrongestSourcesColour)
{
    // Below 0.1 % of the range there is no ring.
    cutoff.setModulationRange (1000.0f, 1015.0f, 0);
    EXPECT_FALSE (cutoff.hasModulationRange());
    // A 3000 Hz span with modenv1 as its source is well over the threshold.
    cutoff.setModulationRange (1000.0f, 4000.0f, static_cast<int> (ModSourceID::modenv1));
    EXPECT_TRUE (cutoff.hasModulationRange());

    // Drawn just outside the track, across the modulated span only.
    cutoff.setValue (20.0, juce::sendNotificationSync);
    const auto ringAt = [this] (double value)
    {
        const auto picture = cutoff.createComponentSnapshot (cutoff.getLocalBounds(), true, 1.0f);
        // The travel runs from 1.25π to 2.75π, that is 270 degrees, starting at the lower left. A
        // point is sampled at radius 0.48 * 41 ≈ 19.7 from the centre (49, 36.5), on the ring just
        // outside the track.
        const float angle = juce::MathConstants<float>::pi * (1.25f + 1.5f * static_cast<float> (cutoff.valueToProportionOfLength (value)));
        const float size = std::min (73.0f - 32.0f, 98.0f), radius = 0.48f * size;
        return picture.getPixelAt (juce::roundToInt (49.0f + std::sin (angle) * radius), juce::roundToInt (36.5f - std::cos (angle) * radius));
    };
    // 2000 Hz lies inside the 1000 to 4000 Hz span and 10000 Hz lies outside it, so only the first
    // point should be coloured.
    const auto inside = ringAt (2000.0), outside = ringAt (10000.0);
    EXPECT_GT (inside.getGreen(), inside.getRed() + 60) << "envelope green";
    EXPECT_LT (outside.getGreen(), 60);

    // Two routings of equal strength: the first listed colours the ring.
    context.addRouting (ModSourceID::lfo1, ParamID::filt_cutoff, 0.4f, ModScope::global);
    context.addRouting (ModSourceID::modenv1, ParamID::filt_cutoff, -0.4f, ModScope::per_voice);
    // Both depths have magnitude 0.4, and on such a tie the earlier routing, index 0, is taken.
    EXPECT_EQ (dominantRouting (routings(), ParamID::filt_cutoff), std::optional<std::size_t> (0));
    // The source passed here is 0; the display update below replaces it with the dominant
    // routing's source, lfo1.
    cutoff.setModulationRange (900.0f, 4100.0f, 0); // moved: takes the new source
    updateModulationDisplay (context, { &cutoff, &volume });
    EXPECT_EQ (cutoff.dominantSource(), static_cast<int> (ModSourceID::lfo1));
    // No range was ever set on the volume knob, and no routing targets it.
    EXPECT_FALSE (volume.hasModulationRange()) << "nothing moved the volume";
    EXPECT_EQ (modSourceColour (ModSourceID::lfo1), palette::sourceLfo);
    EXPECT_EQ (modSourceShortName (ModSourceID::mpe_pressure), "MPE Pr");
    EXPECT_EQ (modSourceShortName (ModSourceID::unknown), "?");
}

TEST_F (KnobFixture, DraggingIsFineWithShiftAndAltOnTheRingChangesTheStrongestDepth)
{
    // Each drag resets the value to 0.5, presses, moves up 2 px per step until the distance is
    // covered, releases, and returns the change in value.
    const auto drag = [this] (juce::ModifierKeys mods, float pixels, juce::Point<float> at = { 49.0f, 36.0f })
    {
        volume.setValue (0.5, juce::sendNotificationSync);
        volume.mouseDown (test::mouseEvent (volume, at, mods, at));
        for (float moved = 2.0f; moved <= pixels; moved += 2.0f)
            volume.mouseDrag (test::mouseEvent (volume, at.translated (0.0f, -moved), mods, at, 1, true));
        volume.mouseUp (test::mouseEvent (volume, at.translated (0.0f, -pixels), mods, at, 1, true));
        return volume.getValue() - 0.5;
    };
    const double plain = drag ({}, 50.0f);
    const double fine = drag (juce::ModifierKeys::shiftModifier, 50.0f);
    // A 50 px drag changes the value by 0.2, so the full 0 to 1 travel takes 250 px.
    EXPECT_NEAR (plain, 50.0 / 250.0, 0.01) << "a plain drag follows the mouse";
    EXPECT_GT (fine, 0.0);
    EXPECT_LT (fine, plain / 5.0) << "Shift makes it fine";

    // Alt on the ring: the strongest routing's depth follows the drag.
    context.addRouting (ModSourceID::lfo1, ParamID::master_vol, 0.2f, ModScope::global);
    context.addRouting (ModSourceID::lfo2, ParamID::master_vol, -0.5f, ModScope::global);
    // The press lands at the top of the ring, 0.48 * 41 ≈ 19.68 px above the centre.
    const float ringRadius = 0.48f * 41.0f;
    const double moved = drag (juce::ModifierKeys::altModifier, 40.0f, { 49.0f, 36.5f - ringRadius });
    EXPECT_EQ (moved, 0.0) << "the value stays";
    ASSERT_FALSE (depthsSet.empty());
    // The -0.5 routing at index 1 outweighs the 0.2 routing at index 0. A 40 px drag adds 40 / 200
    // = 0.2 to its depth, giving -0.3.
    EXPECT_EQ (depthsSet.back().first, 1u);
    EXPECT_NEAR (depthsSet.back().second, -0.5f + 40.0f / 200.0f, 1e-4);
}

TEST_F (KnobFixture, AnimateThisSetsAFreeLfoMovingTheParameterAndNothingWhenNoneIsFree)
{
    // LFO1 has no routing, so it is the free LFO chosen; Animate routes it to the cutoff and
    // raises its depth above zero.
    cutoff.handleMenuChoice (PlumKnob::animateItem);
    ASSERT_EQ (routings().size(), 1u);
    EXPECT_EQ (routings()[0].target, index (ParamID::filt_cutoff));
    EXPECT_EQ (routings()[0].source, ModSourceID::lfo1);
    EXPECT_GT (hostValue (ParamID::lfo1_depth), 0.0f);

    // LFO1 now drives the cutoff and LFO2 to LFO4 drive osc1_pan, so no LFO is free.
    for (const auto lfo : { ModSourceID::lfo2, ModSourceID::lfo3, ModSourceID::lfo4 })
        context.addRouting (lfo, ParamID::osc1_pan, 0.1f, ModScope::global);
    const auto before = routings().size();
    volume.handleMenuChoice (PlumKnob::animateItem);
    EXPECT_EQ (routings().size(), before);
}

TEST_F (KnobFixture, ClosingWithAnEditorOpenLeavesNothingBehind)
{
    auto knob = std::make_unique<PlumKnob> (context, ParamID::filt_reso, "Reso");
    knob->attachToParameter();
    knob->setBounds (0, 0, 98, 73);
    knob->showValueEditor();
    ASSERT_NE (knob->inlineEditor(), nullptr);
    // The test passes if destroying the knob with its value editor still open completes normally.
    knob.reset();
    SUCCEED();
}
