// The hosted editor's window sized by the user, in the built Plumora.vst3
// hosted by JUCE's VST3 host, with the pointer and keys of a private X
// display: it opens at the user's last size, a press lands on the same
// control at every size, the top bar's menu and the window's corner size it
// (the host lets the plug-in resize its window), and the project keeps the
// size, winning over the user's own.

#include "editor/shell/PageLayouts.h"

#include "host/EditorPoints.h"
#include "host/HostedEditorSession.h"
#include "host/HostedParameters.h"
#include "host/ScreenCapture.h"
#include "host/XServer.h"

#include <gtest/gtest.h>

using namespace plumora::test;

namespace
{
// The user's settings file, in this test process's own home folder
// (support/TestMain).
juce::File userSettings()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillmoth/Plumora/Settings.json");
}

void setUsersSize (float scale)
{
    userSettings().getParentDirectory().createDirectory();
    userSettings().replaceWithText ("{ \"windowScale\": " + juce::String (scale) + " }");
}

double usersSize()
{
    return static_cast<double> (juce::JSON::parse (userSettings()).getProperty ("windowScale", 0.0));
}

juce::Point<int> physical (juce::Point<int> logical, float scale)
{
    return (logical.toFloat() * scale).roundToInt();
}

// A user's pause between two actions: the plug-in handles the input
// (through the host's message loop) before the next arrives.
std::string then (const std::string& sent)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
    return sent;
}

struct HostedWindowSize : HostedEditorSession
{
    void SetUp() override
    {
        const auto screen = prepareScreen();
        ASSERT_TRUE (screen.isEmpty()) << "no screen for the editor's window: " << screen;
        userSettings().deleteFile();
    }

    void TearDown() override { userSettings().deleteFile(); }
};
} // namespace

// At 75, 125, 150 and 200 % the window is that size and a drag on the
// Filter Cutoff knob where it is drawn turns that knob. Opening at the user's
// size gives the project no size of its own. Picture at 150 %:
// editor-host-linux-size-150.png.
TEST_F (HostedWindowSize, OpensAtTheUsersSizeAndAPressLandsOnTheSameControlAtEverySize)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    auto* cutoff = parameterNamed (*plugin, "Filter Cutoff");
    ASSERT_NE (cutoff, nullptr);

    for (const float scale : { 0.75f, 1.25f, 1.5f, 2.0f })
    {
        SCOPED_TRACE ("at " + std::to_string (scale));
        setUsersSize (scale);
        cutoff->setValueNotifyingHost (0.3f);
        withEditor (*plugin, scale, [&] (juce::Component& window)
        {
            EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (juce::roundToInt (kEditorWidth * scale), juce::roundToInt (kEditorHeight * scale)));
            if (scale == 1.5f)
            {
                EXPECT_TRUE (savePicture (awaitEditor (window, scale).image, "editor-host-linux-size-150.png"));
            }
            // Up by 40 logical pixels: a vertical drag turns the knob up.
            const auto knob = physical (kFilterCutoffKnob, scale);
            const int up = juce::roundToInt (40 * scale);
            ASSERT_EQ (xserver::drag (nativeWindowOf (window), knob.x, knob.y, knob.x, knob.y - up, 12), "");
            EXPECT_TRUE (awaitCondition ([&] { return cutoff->getValue() > 0.32f; }))
                << "the press missed the knob: Filter Cutoff is " << cutoff->getValue();
        });
        if (HasFatalFailure())
            return;
    }
    EXPECT_EQ (pluginStateAttribute (*plugin, "windowScale"), "");
}

// From 100 %, the menu's 150 % (two steps down its list) and then the corner
// dragged back to 125 %: the window follows each, the project's state and
// the user's settings say the size, and the project reopens at its size
// though the user's own is another by then.
TEST_F (HostedWindowSize, TheMenuAndTheCornerSizeTheWindowAndTheProjectKeepsItsSize)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    juce::MemoryBlock project;
    withEditor (*plugin, 1.0f, [&] (juce::Component& window)
    {
        const auto x = nativeWindowOf (window);
        ASSERT_EQ (then (giveKeysTo (x)), "");
        const auto menu = plumora::layoutEditor (kEditorWidth, kEditorHeight).sizeMenu.getCentre();
        ASSERT_EQ (then (xserver::click (x, menu.x, menu.y)), "");
        ASSERT_EQ (then (xserver::pressKey ("Down", false)), "");
        ASSERT_EQ (then (xserver::pressKey ("Down", false)), "");
        ASSERT_EQ (then (xserver::pressKey ("Return", false)), "");
        const auto larger = awaitEditor (window, 1.5f);
        ASSERT_TRUE (larger.missing.isEmpty()) << "after 150 % from the menu: " << larger.missing;
        EXPECT_EQ (pluginStateAttribute (*plugin, "windowScale"), "1.5");
        EXPECT_TRUE (awaitCondition ([] { return usersSize() == 1.5; })) << "the settings file says " << usersSize();

        // The grip in the bottom-right corner, dragged up and left by a
        // sixth of the window.
        const juce::Point<int> grip { 1800 - 5, 1290 - 5 };
        ASSERT_EQ (then (xserver::drag (x, grip.x, grip.y, grip.x - 300, grip.y - 215, 12)), "");
        const auto smaller = awaitEditor (window, 1.25f);
        ASSERT_TRUE (smaller.missing.isEmpty()) << "after dragging the corner: " << smaller.missing;
        EXPECT_EQ (pluginStateAttribute (*plugin, "windowScale"), "1.25");
        EXPECT_TRUE (awaitCondition ([] { return usersSize() == 1.25; })) << "the settings file says " << usersSize();
        plugin->getStateInformation (project);
    });
    if (HasFatalFailure())
        return;

    setUsersSize (0.75f);
    auto reopened = load();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (project.getData(), static_cast<int> (project.getSize()));
    withEditor (*reopened, 1.25f, [] (juce::Component& window) { EXPECT_EQ (window.getWidth(), 1500); });
    EXPECT_EQ (usersSize(), 0.75) << "opening at the project's size is no choice of the user's";
}
