// The computer's keyboard as a musician uses it with the editor open: the
// keys play notes through the on-screen keyboard, and every edit made with
// the pointer or by typing (a drop, a typed value, a typed depth) ends with
// them playing notes again. Real input on a private X display, no window
// manager: the hardest case for who gets the keys.

#include "host/EditorPoints.h"
#include "host/HostedEditorSession.h"
#include "host/HostedParameters.h"
#include "host/ScreenCapture.h"
#include "host/XServer.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace plumora::test;

namespace
{
struct HostedEditorKeys : HostedEditorSession
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::AudioBuffer<float> buffer { 2, kBlock };

    void SetUp() override
    {
        const auto screen = prepareScreen();
        ASSERT_TRUE (screen.isEmpty()) << "no screen for the editor's window: " << screen;
        plugin = load();
        ASSERT_NE (plugin, nullptr);
    }

    // A user's pause between two actions: the plug-in handles the input
    // (through the host's message loop) before the next arrives.
    static std::string then (const std::string& sent)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
        return sent;
    }

    float playBlock()
    {
        juce::MidiBuffer none;
        buffer.clear();
        plugin->processBlock (buffer, none);
        return buffer.getMagnitude (0, kBlock);
    }

    // Holds the computer's "a" (a note of the on-screen keyboard's keys) and
    // says whether the plug-in began to sound; what sounded before has died
    // away first.
    bool computerKeyPlaysANote()
    {
        for (int block = 0; block < 2000 && playBlock() > 1.0e-4f; ++block)
        {
        }
        if (! xserver::holdKey ("a", true).empty())
            return false;
        const bool sounded = awaitCondition ([this] { return playBlock() > 1.0e-3f; });
        xserver::holdKey ("a", false);
        awaitCondition ([this] { playBlock(); return true; });
        return sounded;
    }

    // Holds the computer's "a" and measures the pitch it plays (0 when it
    // plays nothing).
    double pitchOfTheComputersA()
    {
        for (int block = 0; block < 2000 && playBlock() > 1.0e-4f; ++block)
        {
        }
        if (! xserver::holdKey ("a", true).empty())
            return 0.0;
        double pitch = 0.0;
        if (awaitCondition ([this] { return playBlock() > 1.0e-3f; }))
        {
            std::vector<float> heard;
            for (int block = 0; block < 24; ++block)
            {
                playBlock();
                heard.insert (heard.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
            }
            pitch = periodicFrequency (heard, kRate, 40.0, 2000.0);
        }
        xserver::holdKey ("a", false);
        awaitCondition ([this] { playBlock(); return true; });
        return pitch;
    }

    // The depths of the routings to a target (its id, as the state keeps it).
    std::vector<float> depthsTo (const juce::String& target)
    {
        std::vector<float> depths;
        if (const auto state = pluginStateXml (*plugin))
            if (const auto* routings = state->getChildByName ("MODROUTINGS"))
                for (const auto* routing : routings->getChildIterator())
                    if (routing->getStringAttribute ("target") == target)
                        depths.push_back (static_cast<float> (routing->getDoubleAttribute ("depth")));
        return depths;
    }

    static bool holds (const std::vector<float>& depths, float depth)
    {
        return std::any_of (depths.begin(), depths.end(), [depth] (float d) { return std::abs (d - depth) < 1.0e-3f; });
    }

    // Right-click on the cutoff knob, then in its menu the first routing's
    // "Depth: ..." (Down, Right into the routing's menu, Return).
    static std::string openDepthBoxFromTheMenu (unsigned long window)
    {
        for (const auto& step : { std::function<std::string()> ([window] { return xserver::click (window, kFilterCutoffKnob.x, kFilterCutoffKnob.y, 3, 1); }),
                                  std::function<std::string()> ([] { return xserver::pressKey ("Down", false); }),
                                  std::function<std::string()> ([] { return xserver::pressKey ("Right", false); }),
                                  std::function<std::string()> ([] { return xserver::pressKey ("Return", false); }) })
            if (const auto problem = then (step()); ! problem.empty())
                return problem;
        return {};
    }
};
} // namespace

TEST_F (HostedEditorKeys, EveryEditEndsWithTheComputerKeysPlayingNotes)
{
    withEditor (*plugin, [&] (juce::Component& window)
    {
        const auto x = nativeWindowOf (window);
        ASSERT_EQ (then (giveKeysTo (x)), ""); // as a window manager does with a window that opens
        ASSERT_EQ (then (xserver::click (x, kFilterCutoffKnob.x, kFilterCutoffKnob.y)), "");
        EXPECT_TRUE (computerKeyPlaysANote()) << "after a click on a knob";

        const auto routingsBefore = depthsTo ("filt_reso").size();
        ASSERT_EQ (then (xserver::drag (x, kLfo1DragHandle.x, kLfo1DragHandle.y, kFilterResoKnob.x, kFilterResoKnob.y, 12)), "");
        EXPECT_TRUE (awaitCondition ([&] { return depthsTo ("filt_reso").size() > routingsBefore; })) << "the drop made no routing";
        EXPECT_TRUE (computerKeyPlaysANote()) << "after dropping LFO1 on a knob";

        auto* reso = parameterNamed (*plugin, "Filter Reso");
        ASSERT_EQ (then (xserver::click (x, kFilterResoKnob.x, kFilterResoKnob.y, 1, 2)), "");
        ASSERT_EQ (then (xserver::typeText ("35")), "");
        ASSERT_EQ (then (xserver::pressKey ("Return", false)), "");
        EXPECT_TRUE (awaitCondition ([&] { return reso->getCurrentValueAsText() == "35%"; })) << reso->getCurrentValueAsText();
        EXPECT_TRUE (computerKeyPlaysANote()) << "after typing a knob's value";

        ASSERT_EQ (then (xserver::click (x, kEnv1ToCutoffCell.x, kEnv1ToCutoffCell.y, 1, 2)), "");
        ASSERT_EQ (then (xserver::typeText ("0.25")), "");
        ASSERT_EQ (then (xserver::pressKey ("Return", false)), "");
        EXPECT_TRUE (awaitCondition ([&] { return holds (depthsTo ("filt_cutoff"), 0.25f); })) << "the matrix's typed depth did not arrive";
        EXPECT_TRUE (computerKeyPlaysANote()) << "after the matrix's depth editor";

        ASSERT_EQ (openDepthBoxFromTheMenu (x), "");
        ASSERT_EQ (then (xserver::typeText ("0.9")), "");
        ASSERT_EQ (then (xserver::pressKey ("Return", false)), "");
        EXPECT_TRUE (awaitCondition ([&] { return holds (depthsTo ("filt_cutoff"), 0.9f); })) << "the menu's depth box did not take the typed depth";
        EXPECT_TRUE (computerKeyPlaysANote()) << "after the menu's depth box";
    });
}

// Tab walks the keys from the on-screen keyboard into the controls (three
// presses reach the top bar's preset menu); a click or a drag on a knob then
// gives them back, as every other edit does.
TEST_F (HostedEditorKeys, APressAfterTabGivesTheKeysBackToTheKeyboard)
{
    withEditor (*plugin, [&] (juce::Component& window)
    {
        const auto x = nativeWindowOf (window);
        ASSERT_EQ (then (giveKeysTo (x)), "");
        const std::vector<std::pair<std::string, std::function<std::string()>>> presses {
            { "a click on a knob", [x] { return xserver::click (x, kFilterCutoffKnob.x, kFilterCutoffKnob.y); } },
            { "a drag on a knob", [x] { return xserver::drag (x, kFilterResoKnob.x, kFilterResoKnob.y, kFilterResoKnob.x, kFilterResoKnob.y - 30, 6); } },
        };
        for (const auto& [what, press] : presses)
        {
            ASSERT_EQ (then (xserver::click (x, kInertTopBarSpot.x, kInertTopBarSpot.y)), "");
            for (int tab = 0; tab < 3; ++tab)
                ASSERT_EQ (then (xserver::pressKey ("Tab", false)), "");
            ASSERT_EQ (then (press()), "");
            EXPECT_TRUE (computerKeyPlaysANote()) << "Tab, then " << what;
        }
    });
}

// The computer's "a" plays middle C (MIDI 60, 261.6 Hz) in a new instance;
// "z" and "x" move the computer's keys an octave down and up, as far as MIDI
// goes, and the project keeps the octave.
TEST_F (HostedEditorKeys, TheComputersKeysStartAtMiddleCAndZAndXMoveThemByOctaves)
{
    // The note alone: no second oscillator or sub an octave below it, no noise.
    for (const auto* name : { "Osc2 Level", "Sub Level", "Noise Level" })
    {
        auto* parameter = parameterNamed (*plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (0.0f);
    }
    withEditor (*plugin, [&] (juce::Component& window)
    {
        const auto x = nativeWindowOf (window);
        ASSERT_EQ (then (giveKeysTo (x)), "");
        ASSERT_EQ (then (xserver::click (x, kInertTopBarSpot.x, kInertTopBarSpot.y)), "");
        struct Step
        {
            std::vector<const char*> keys;
            double hertz;
            const char* octave;
        };
        const Step steps[] = {
            { {}, 261.63, "4" },
            { { "z" }, 130.81, "3" },
            { { "x", "x" }, 523.25, "5" },
            { { "z", "z", "z", "z", "z", "z", "z", "z" }, 8.18, "-1" }, // stops at MIDI 0: nothing below
        };
        for (const auto& step : steps)
        {
            for (const auto* key : step.keys)
                ASSERT_EQ (then (xserver::pressKey (key, false)), "");
            EXPECT_TRUE (awaitCondition ([&] { return pluginStateAttribute (*plugin, "keyboardOctave") == step.octave; }))
                << "the project keeps octave " << pluginStateAttribute (*plugin, "keyboardOctave") << ", not " << step.octave;
            if (step.hertz > 40.0)
                EXPECT_NEAR (pitchOfTheComputersA(), step.hertz, step.hertz * 0.02) << "octave " << step.octave;
        }
    });
}

// The depth box a knob's menu opens takes the keys; Escape, or a click
// anywhere else, closes it without a change, and the keys play again (while
// it is open, "a" would be typed into it).
TEST_F (HostedEditorKeys, TheMenusDepthBoxClosesOnEscapeOrAClickElsewhere)
{
    withEditor (*plugin, [&] (juce::Component& window)
    {
        const auto x = nativeWindowOf (window);
        ASSERT_EQ (then (giveKeysTo (x)), "");
        const auto before = depthsTo ("filt_cutoff");

        ASSERT_EQ (openDepthBoxFromTheMenu (x), "");
        ASSERT_EQ (then (xserver::typeText ("0.1")), "");
        ASSERT_EQ (then (xserver::pressKey ("Escape", false)), "");
        EXPECT_TRUE (computerKeyPlaysANote()) << "after Escape";

        ASSERT_EQ (openDepthBoxFromTheMenu (x), "");
        ASSERT_EQ (then (xserver::typeText ("0.1")), "");
        ASSERT_EQ (then (xserver::click (x, kInertTopBarSpot.x, kInertTopBarSpot.y)), "");
        EXPECT_TRUE (computerKeyPlaysANote()) << "after a click elsewhere";
        EXPECT_EQ (depthsTo ("filt_cutoff"), before) << "a cancelled depth box changed a depth";
        EXPECT_TRUE (savePicture (awaitEditor (window, 1.0f).image, "editor-host-keys.png"));
    });
}
