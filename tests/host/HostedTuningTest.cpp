// Choosing a Scala scale as a musician does, in the built Plumora.vst3
// hosted by JUCE's VST3 host with the pointer and keys of a private X
// display: the top bar's "Tuning" button, its menu by the keys, the file
// chooser with a typed path. The scale reaches the plug-in's state, and the
// chooser goes.

#include "editor/shell/PageLayouts.h"

#include "host/HostedEditorSession.h"
#include "host/HostedEditorWindow.h"
#include "host/ScreenCapture.h"
#include "host/XServer.h"

#include <gtest/gtest.h>

using namespace plumora::test;

namespace
{
struct HostedTuning : HostedEditorSession
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plumora-hosted-tuning-" + juce::Uuid().toString());

    void SetUp() override
    {
        const auto screen = prepareScreen();
        ASSERT_TRUE (screen.isEmpty()) << "no screen for the editor's window: " << screen;
        ASSERT_TRUE (folder.createDirectory());
        plugin = load();
        ASSERT_NE (plugin, nullptr);
    }
    void TearDown() override { folder.deleteRecursively(); }

    // A user's pause: the plug-in handles what was sent before the next input.
    static std::string then (const std::string& sent)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        return sent;
    }

    juce::String scaleInState() const
    {
        const auto state = pluginStateXml (*plugin);
        const auto* tuning = state != nullptr ? state->getChildByName ("TUNING") : nullptr;
        return tuning != nullptr ? tuning->getStringAttribute ("scaleName") : juce::String();
    }
};
} // namespace

TEST_F (HostedTuning, AScaleChosenInTheFileChooserRetunesThePlugin)
{
    const auto scale = folder.getChildFile ("19edo.scl");
    ASSERT_TRUE (scale.replaceWithText ("! 19 equal steps\n19-EDO\n1\n63.157895\n"));
    withEditor (*plugin, [&] (juce::Component& host)
    {
        const auto window = static_cast<unsigned long> (nativeWindowOf (host));
        const auto button = plumora::layoutEditor (kEditorWidth, kEditorHeight).tuningButton.getCentre();
        ASSERT_EQ (then (giveKeysTo (window)), "");
        ASSERT_EQ (then (xserver::click (window, button.x, button.y)), "");
        // The menu's first item, "Load Scale...", by the keys.
        ASSERT_EQ (then (xserver::pressKey ("Down", false)), "");
        ASSERT_EQ (then (xserver::pressKey ("Return", false)), "");
        unsigned long chooser = 0;
        ASSERT_TRUE (awaitCondition ([&] { return (chooser = xserver::findWindowNamed ("Load Scale")) != 0; })) << "no chooser opened";

        // The file name field runs along the chooser's bottom, above its buttons.
        const auto size = xserver::grabWindow (chooser);
        ASSERT_EQ (size.error, "");
        ASSERT_EQ (then (xserver::click (chooser, size.width / 2 + 20, size.height - 64)), "");
        ASSERT_EQ (then (xserver::typeText (scale.getFullPathName().toStdString())), "");
        // The first Return goes to the file's folder, the second opens it.
        ASSERT_EQ (then (xserver::pressKey ("Return", false)), "");
        ASSERT_EQ (then (xserver::pressKey ("Return", false)), "");
        EXPECT_TRUE (awaitCondition ([&] { return scaleInState() == "19edo.scl"; })) << "the scale did not reach the plug-in";
        EXPECT_TRUE (awaitCondition ([] { return xserver::findWindowNamed ("Load Scale") == 0; })) << "the chooser stayed";
    });
}
