// MIDI learn as the editor offers it: a knob's (and the wavetable position
// slider's) right-click items, the knob waiting and how that ends, the
// learned controller in the menu and tooltip, saving the default, and the
// one notice about a damaged default file.

#include "EditorTestSupport.h"

#include "editor/controls/PlumKnob.h"
#include "editor/look/Palette.h"
#include "editor/sections/OscillatorSection.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plumora;

namespace
{
// Drives a PlumKnob and the oscillator section's wavetable position slider through their menu
// choices, and feeds controller messages into a prepared processor through processBlock, which is
// where a waiting learn binds. The results are read back as waiting state, menu entries, tooltips,
// snapshot pixels and the default mapping file. Each test gets its own processor, editor context
// and cutoff knob. TearDown removes whatever sits at the default mapping path so that a saved
// default, or a folder put in its way, does not reach the next test.
struct LearnFromTheEditor : testing::Test
{
    PlumoraAudioProcessor processor;
    EditorContext context { processor };
    PlumKnob cutoff { context, ParamID::filt_cutoff, "Cutoff" };
    // Two channels of 256 samples, the same block size that prepareToPlay announces.
    juce::AudioBuffer<float> buffer { 2, 256 };

    LearnFromTheEditor()
    {
        // Prepared before any processBlock call, which every controller move makes.
        processor.prepareToPlay (48000.0, 256);
        // Attached so that the knob's value follows the parameter; the hand-over check at the end
        // of the first test reads it back.
        cutoff.attachToParameter();
        // A size gives the snapshots in ringPixels pixels to count.
        cutoff.setBounds (0, 0, 98, 73);
    }

    void TearDown() override
    {
        const auto file = MidiMappingStore::defaultFile();
        // The save-failure test leaves a folder with a child at this path, which deleteFile alone
        // does not remove, so a directory goes recursively.
        file.isDirectory() ? file.deleteRecursively() : file.deleteFile();
    }

    void moveController (int controller, int value)
    {
        juce::MidiBuffer midi;
        // A controller change on MIDI channel 1 at sample 10 of the 256-sample block.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 10);
        processor.processBlock (buffer, midi);
    }

    // The menu's items after the "Animate This..." entry and its separator.
    static std::vector<juce::String> learnEntries (const juce::PopupMenu& menu)
    {
        std::vector<juce::String> lines;
        bool afterAnimate = false;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // Separators are skipped, and each kept line reads "id text", for example "2 MIDI
            // Learn".
            if (afterAnimate && ! item.isSeparator)
                lines.push_back (juce::String (item.itemID) + " " + item.text);
            // Set after the check above, so the Animate item itself is never collected and only
            // the items that follow it are.
            afterAnimate = afterAnimate || item.itemID == PlumKnob::animateItem;
        }
        return lines;
    }

    // How many pixels of the picture carry the waiting ring's colour.
    static int ringPixels (juce::Component& component)
    {
        const auto picture = component.createComponentSnapshot (component.getLocalBounds());
        int count = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
            {
                const auto pixel = picture.getPixelAt (x, y);
                const auto ring = palette::midiLearnWaiting;
                // Counts a pixel when the summed red, green and blue distances from the ring
                // colour stay under 60, with alpha ignored; a pixel off by 20 in every channel
                // sums to 60 and is not counted.
                count += std::abs (pixel.getRed() - ring.getRed()) + std::abs (pixel.getGreen() - ring.getGreen())
                                 + std::abs (pixel.getBlue() - ring.getBlue()) < 60 ? 1 : 0;
            }
        return count;
    }
};
} // namespace

TEST_F (LearnFromTheEditor, TheKnobWaitsVisiblyLearnsTheControllerMovedAndOffersToForgetIt)
{
    // With nothing bound, item 3 (forget) is absent and the tooltip has no controller to name.
    EXPECT_EQ (learnEntries (cutoff.buildContextMenu()),
               (std::vector<juce::String> { "2 MIDI Learn", "4 Save MIDI Mappings as Default" }));
    EXPECT_EQ (cutoff.getTooltip(), "");
    // The baseline absorbs any pixels the knob's own drawing already has near the ring colour.
    const int ringBefore = ringPixels (cutoff);

    cutoff.handleMenuChoice (MidiLearnItems::learnItem);
    EXPECT_TRUE (context.isWaitingForMidi (ParamID::filt_cutoff));
    EXPECT_EQ (learnEntries (cutoff.buildContextMenu()),
               (std::vector<juce::String> { "2 Cancel MIDI Learn", "4 Save MIDI Mappings as Default" }));
    // At least 100 more ring-coloured pixels than the baseline count as a visible ring.
    EXPECT_GT (ringPixels (cutoff), ringBefore + 100) << "no pulsing ring while waiting";
    test::savePicture (cutoff.createComponentSnapshot (cutoff.getLocalBounds(), true, 3.0f), "knob-midi-learn-waiting.png");

    // Moving CC 74 to 127 in a processed block ends the waiting and binds 74 to the cutoff.
    moveController (74, 127);
    EXPECT_FALSE (cutoff.midiLearn().isWaiting());
    EXPECT_EQ (learnEntries (cutoff.buildContextMenu()),
               (std::vector<juce::String> { "2 MIDI Learn", "3 Forget MIDI CC 74", "4 Save MIDI Mappings as Default" }));
    EXPECT_EQ (cutoff.getTooltip(), "Filter Cutoff (MIDI CC 74)");
    // Within 10 pixels of the baseline, so the ring is gone once the learn is done.
    EXPECT_LE (ringPixels (cutoff), ringBefore + 10) << "the ring stays after the learn";

    // The knob follows once the plug-in handed the move to the host.
    processor.midiLearn().handOverToHost();
    // The 127 sent earlier lands on 20000, the value the knob must show once the move has gone to
    // the host.
    EXPECT_DOUBLE_EQ (cutoff.getValue(), 20000.0);

    cutoff.handleMenuChoice (MidiLearnItems::forgetItem);
    // -1 stands for no controller bound.
    EXPECT_EQ (context.midiController (ParamID::filt_cutoff), -1);
    EXPECT_EQ (cutoff.getTooltip(), "");
}

// A second click (on the knob, or on the menu's item) or Escape ends the
// waiting without binding, and the click turns nothing.
TEST_F (LearnFromTheEditor, ASecondClickOrEscapeCancelsTheLearn)
{
    const auto value = cutoff.getValue();
    const juce::Point<float> centre { 49.0f, 40.0f };
    cutoff.handleMenuChoice (MidiLearnItems::learnItem);
    // While waiting, the press ends the learn; the 40-pixel upward drag that follows must leave
    // the value as it was.
    cutoff.mouseDown (test::mouseEvent (cutoff, centre, juce::ModifierKeys::leftButtonModifier, centre));
    cutoff.mouseDrag (test::mouseEvent (cutoff, centre.translated (0, -40), juce::ModifierKeys::leftButtonModifier, centre, 1, true));
    cutoff.mouseUp (test::mouseEvent (cutoff, centre.translated (0, -40), {}, centre));
    EXPECT_FALSE (context.isWaitingForMidi (ParamID::filt_cutoff)) << "a click on the knob";
    EXPECT_EQ (cutoff.getValue(), value) << "the cancelling click turned the knob";

    cutoff.handleMenuChoice (MidiLearnItems::learnItem);
    // Choosing the learn item while already waiting toggles the waiting off.
    cutoff.handleMenuChoice (MidiLearnItems::learnItem);
    EXPECT_FALSE (context.isWaitingForMidi (ParamID::filt_cutoff)) << "the menu's item again";

    cutoff.handleMenuChoice (MidiLearnItems::learnItem);
    // A false return leaves the key to other handlers, and the waiting goes on.
    EXPECT_FALSE (cutoff.midiLearn().keyPressed (juce::KeyPress ('a'), &cutoff)) << "other keys still play notes";
    EXPECT_TRUE (context.isWaitingForMidi (ParamID::filt_cutoff));
    // Escape is consumed, so the call returns true and ends the waiting.
    EXPECT_TRUE (cutoff.midiLearn().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &cutoff));
    EXPECT_FALSE (context.isWaitingForMidi (ParamID::filt_cutoff)) << "Escape";

    moveController (74, 127);
    // After a cancel, a controller move binds nothing.
    EXPECT_EQ (context.midiController (ParamID::filt_cutoff), -1);

    // Another knob taking the waiting over ends this one's.
    PlumKnob reso { context, ParamID::filt_reso, "Reso" };
    cutoff.handleMenuChoice (MidiLearnItems::learnItem);
    // Only one parameter waits at a time, so reso starting ends the cutoff's waiting.
    reso.handleMenuChoice (MidiLearnItems::learnItem);
    EXPECT_FALSE (cutoff.midiLearn().isWaiting());
    EXPECT_TRUE (reso.midiLearn().isWaiting());
}

TEST_F (LearnFromTheEditor, TheMenuSavesTheDefaultAndSaysWhenItCannot)
{
    std::vector<juce::String> problems;
    // Replaced so that failures are collected as titles instead of being shown.
    cutoff.midiLearn().showProblem = [&problems] (const juce::String& title, const juce::String&) { problems.push_back (title); };
    cutoff.handleMenuChoice (MidiLearnItems::learnItem);
    // Value 0 still binds: the learn takes the controller number, whatever its value.
    moveController (74, 0);
    cutoff.handleMenuChoice (MidiLearnItems::saveDefaultItem);
    EXPECT_TRUE (problems.empty());
    // A freshly constructed processor must find 74 for the cutoff, so the save has to have reached
    // the default file.
    EXPECT_EQ (PlumoraAudioProcessor().midiLearn().map().controllerFor (ParamID::filt_cutoff), 74);

    const auto file = MidiMappingStore::defaultFile();
    // Asserted, because the save must have written the file for the folder trick below to stand in
    // its place.
    ASSERT_TRUE (file.deleteFile());
    // Creating a child creates its parent folders, so a folder now stands at the file's path and
    // the next save must fail.
    ASSERT_TRUE (file.getChildFile ("in-the-way").create().wasOk()); // a folder where the file goes
    cutoff.handleMenuChoice (MidiLearnItems::saveDefaultItem);
    // Exactly one report, with this title.
    EXPECT_EQ (problems, (std::vector<juce::String> { "MIDI mappings not saved" }));
}

// The wavetable position slider is the other parameter control: the same
// items, bound to the oscillator it shows; switching oscillators while it
// waits ends the waiting.
TEST_F (LearnFromTheEditor, TheWavetablePositionSliderLearnsForTheOscillatorItShows)
{
    OscillatorSection section (context);
    section.setBounds (0, 0, 684, 251);
    auto& slider = section.positionSlider();
    // Two items in all: the slider's menu has no Animate entry before the learn items.
    EXPECT_EQ (slider.buildContextMenu().getNumItems(), 2);

    // Oscillator index 1 is Osc2, so the learn goes to osc2_wt_pos.
    section.showOscillator (1);
    slider.handleMenuChoice (MidiLearnItems::learnItem);
    EXPECT_TRUE (context.isWaitingForMidi (ParamID::osc2_wt_pos));
    moveController (20, 127);
    EXPECT_EQ (context.midiController (ParamID::osc2_wt_pos), 20);
    EXPECT_EQ (slider.getTooltip(), "Osc2 WT Pos (MIDI CC 20)");

    slider.handleMenuChoice (MidiLearnItems::learnItem);
    // The learn started above must end when the slider switches to oscillator 0.
    section.showOscillator (0);
    EXPECT_FALSE (context.isWaitingForMidi (ParamID::osc2_wt_pos));
    moveController (21, 127);
    // CC 21 moved after the switch leaves the earlier binding to 20 in place.
    EXPECT_EQ (context.midiController (ParamID::osc2_wt_pos), 20);
    // The slider now shows Osc1's position, which has no controller, so its tooltip is empty.
    EXPECT_EQ (slider.getTooltip(), "");
}

// A damaged default file: the first editor of the instance says so, once.
TEST (MidiLearnNotice, TheEditorShowsADamagedDefaultFileOnce)
{
    const auto file = MidiMappingStore::defaultFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // Text that is not valid JSON, written after making sure the folder exists.
    ASSERT_TRUE (file.replaceWithText ("{ not json"));
    {
        test::EditorFixture fixture;
        std::vector<juce::String> shown;
        fixture.editor->showNotice = [&shown] (const juce::String& title, const juce::String& text) { shown.push_back (title + ": " + text); };
        // The notice arrives through the timer; two ticks must still show it only once.
        fixture.editor->timerCallback();
        fixture.editor->timerCallback();
        ASSERT_EQ (shown.size(), 1u);
        EXPECT_TRUE (shown[0].startsWith ("MIDI mappings: Plumora could not read your default MIDI mappings")) << shown[0];
        // An unreadable default leaves the mapping empty.
        EXPECT_TRUE (fixture.processor.midiLearn().map().isEmpty());
    }
    // This plain TEST has no TearDown, so it removes the file itself once the editor is gone.
    file.deleteFile();
}
