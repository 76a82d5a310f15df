// Finding and managing presets as a musician does: in the built Plumora.vst3
// hosted by JUCE's VST3 host, with the pointer and keys of a private X
// display. "Browse" opens the browser with the keys in its search field;
// typing narrows the list and Return plays the best match; a preset another
// program puts in the folder shows up while the window is open; the user's
// own presets are renamed and deleted after their questions; a star survives
// a new instance.

#include "editor/shell/PageLayouts.h"

#include "host/HostedEditorSession.h"
#include "host/HostedEditorWindow.h"
#include "host/HostedParameters.h"
#include "host/ScreenCapture.h"
#include "host/XServer.h"

#include <gtest/gtest.h>

using namespace plumora::test;

namespace
{
juce::File plumoraFolder() { return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillmoth/Plumora"); }
juce::File userPresetFolder() { return plumoraFolder().getChildFile ("Presets"); }

// A preset file as another program writes one (this test does not link the
// plug-in's code: it only hosts it).
void writeUserPreset (const juce::String& name, const juce::String& fileName)
{
    userPresetFolder().createDirectory();
    const auto text = R"({ "name": ")" + name + R"(", "version": 1, "scope": "complete", "tags": { "category": "Keys" },
                           "parameters": { "filt_cutoff": 900.0 } })";
    ASSERT_TRUE (userPresetFolder().getChildFile (fileName).replaceWithText (text));
}

juce::String presetNameIn (const juce::File& file) { return juce::JSON::parse (file).getProperty ("name", {}).toString(); }

struct HostedPresetBrowser : HostedEditorSession
{
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    unsigned long window = 0;

    void SetUp() override
    {
        const auto screen = prepareScreen();
        ASSERT_TRUE (screen.isEmpty()) << "no screen for the editor's window: " << screen;
        plumoraFolder().deleteRecursively();
        plugin = load();
        ASSERT_NE (plugin, nullptr);
    }
    void TearDown() override { plumoraFolder().deleteRecursively(); }

    // A user's pause: the plug-in handles what was sent before the next input.
    static std::string then (const std::string& sent)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        return sent;
    }

    std::string openBrowser()
    {
        const auto browse = plumora::layoutEditor (kEditorWidth, kEditorHeight).browseButton.getCentre();
        if (auto sent = then (giveKeysTo (window)); ! sent.empty())
            return sent;
        return then (xserver::click (window, browse.x, browse.y));
    }

    bool plays (const juce::String& presetName)
    {
        return awaitCondition ([&] { return pluginStateAttribute (*plugin, "presetName") == presetName; });
    }

    static unsigned long awaitWindow (const char* title)
    {
        unsigned long found = 0;
        awaitCondition ([&] { return (found = xserver::findWindowNamed (title)) != 0; });
        return found;
    }

    // A box's buttons sit in a row centred at its bottom: the first left of
    // the centre line, "Back" right of it.
    static std::string clickBoxButton (unsigned long box, bool first)
    {
        const auto size = xserver::grabWindow (box);
        if (! size.error.empty())
            return size.error;
        return then (xserver::click (box, size.width / 2 + (first ? -50 : 55), static_cast<int> (size.height * 0.95) - 20));
    }
};
} // namespace

TEST_F (HostedPresetBrowser, TypingNarrowsTheListAndPresetsAddedElsewhereShowUp)
{
    withEditor (*plugin, [&] (juce::Component& host)
    {
        window = static_cast<unsigned long> (nativeWindowOf (host));
        // Another program (or instance) adds a preset while the window is open.
        writeUserPreset ("Glacier Bells", "glacier-bells.pmpreset");
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2500); // the folder is looked at once a second

        ASSERT_EQ (openBrowser(), "");
        ASSERT_EQ (then (xserver::typeText ("glacier")), "");
        ASSERT_EQ (then (xserver::pressKey ("Return", false)), "");
        EXPECT_TRUE (plays ("Glacier Bells")) << "the added preset was not found by typing";

        // Each word narrows, and names that hold every word come first:
        // "warm" alone finds "Warm Chorus" first, "warm pad" finds "Warm
        // Pad" before "Afro House Pad" (tagged warm, a pad).
        for (int i = 0; i < 7; ++i)
            xserver::pressKey ("BackSpace", false);
        ASSERT_EQ (then (xserver::typeText ("warm pad")), "");
        ASSERT_EQ (then (xserver::pressKey ("Return", false)), "");
        EXPECT_TRUE (plays ("Warm Pad"));

        // Escape closes the browser and the computer's keys play notes again.
        ASSERT_EQ (then (xserver::pressKey ("Escape", false)), "");
        juce::AudioBuffer<float> buffer (2, kBlock);
        const auto level = [&]
        {
            juce::MidiBuffer none;
            buffer.clear();
            plugin->processBlock (buffer, none);
            return buffer.getMagnitude (0, kBlock);
        };
        for (int block = 0; block < 3000 && level() > 1.0e-4f; ++block)
        {
        }
        ASSERT_EQ (xserver::holdKey ("a", true), "");
        EXPECT_TRUE (awaitCondition ([&] { return level() > 1.0e-3f; })) << "the keys did not come back to the keyboard";
        xserver::holdKey ("a", false);
    });
}

TEST_F (HostedPresetBrowser, YourOwnPresetsAreRenamedAndDeletedAfterTheirQuestions)
{
    writeUserPreset ("Hosted Own", "hosted-own.pmpreset");
    writeUserPreset ("Hosted Taken", "hosted-taken.pmpreset");
    plugin = load(); // finds them at start
    ASSERT_NE (plugin, nullptr);
    withEditor (*plugin, [&] (juce::Component& host)
    {
        window = static_cast<unsigned long> (nativeWindowOf (host));
        ASSERT_EQ (openBrowser(), "");
        ASSERT_EQ (then (xserver::typeText ("hosted own")), "");
        ASSERT_EQ (then (xserver::pressKey ("Down", false)), "");
        ASSERT_EQ (then (xserver::pressKey ("F2", false)), "");
        auto renameBox = awaitWindow ("Rename Preset");
        ASSERT_NE (renameBox, 0u) << "F2 opened no box";
        ASSERT_EQ (giveKeysTo (renameBox), "");
        // A name in use is refused; the box comes back with the keys in its
        // field, so the next name typed replaces the refused one.
        ASSERT_EQ (then (xserver::typeText ("Hosted Taken")), "");
        ASSERT_EQ (then (xserver::pressKey ("Return", false)), "");
        const auto refused = awaitWindow ("Preset not renamed");
        ASSERT_NE (refused, 0u) << "a name in use was not refused";
        ASSERT_EQ (giveKeysTo (refused), "");
        ASSERT_EQ (then (xserver::pressKey ("Return", false)), "");
        renameBox = awaitWindow ("Rename Preset");
        ASSERT_NE (renameBox, 0u) << "the box did not come back";
        ASSERT_EQ (giveKeysTo (renameBox), "");
        ASSERT_EQ (then (xserver::typeText ("Hosted Renamed")), "");
        ASSERT_EQ (then (xserver::pressKey ("Return", false)), "");
        const auto renamed = userPresetFolder().getChildFile ("hosted-renamed.pmpreset");
        ASSERT_TRUE (awaitCondition ([&] { return renamed.existsAsFile(); })) << "not renamed";
        EXPECT_FALSE (userPresetFolder().getChildFile ("hosted-own.pmpreset").existsAsFile());
        EXPECT_EQ (presetNameIn (renamed), "Hosted Renamed");

        // The keys are back on the list; "hosted own" no longer finds the
        // preset: Up goes back to the field to look for its new name.
        ASSERT_EQ (then (xserver::pressKey ("Up", false)), "");
        for (int i = 0; i < 10; ++i)
            xserver::pressKey ("BackSpace", false);
        ASSERT_EQ (then (xserver::typeText ("renamed")), "");
        ASSERT_EQ (then (xserver::pressKey ("Down", false)), "");
        // Delete asks; Return and "Back" keep the preset (the safe answer is
        // the one a stray key gives), "Delete" removes it.
        ASSERT_EQ (then (xserver::pressKey ("Delete", false)), "");
        auto question = awaitWindow ("Delete preset?");
        ASSERT_NE (question, 0u) << "Delete asked nothing";
        ASSERT_EQ (giveKeysTo (question), "");
        ASSERT_EQ (then (xserver::pressKey ("Return", false)), "");
        EXPECT_TRUE (awaitCondition ([] { return xserver::findWindowNamed ("Delete preset?") == 0; })) << "Return did not answer";
        EXPECT_TRUE (renamed.existsAsFile()) << "Return deleted it";

        ASSERT_EQ (then (xserver::pressKey ("Delete", false)), "");
        question = awaitWindow ("Delete preset?");
        ASSERT_NE (question, 0u);
        ASSERT_EQ (clickBoxButton (question, false), "");
        EXPECT_TRUE (awaitCondition ([] { return xserver::findWindowNamed ("Delete preset?") == 0; }));
        EXPECT_TRUE (renamed.existsAsFile()) << "\"Back\" deleted it";

        ASSERT_EQ (then (xserver::pressKey ("Delete", false)), "");
        question = awaitWindow ("Delete preset?");
        ASSERT_NE (question, 0u);
        ASSERT_EQ (clickBoxButton (question, true), "");
        EXPECT_TRUE (awaitCondition ([&] { return ! renamed.existsAsFile(); })) << "\"Delete\" kept it";
    });
}

TEST_F (HostedPresetBrowser, AStarSurvivesANewInstance)
{
    withEditor (*plugin, [&] (juce::Component& host)
    {
        window = static_cast<unsigned long> (nativeWindowOf (host));
        ASSERT_EQ (openBrowser(), "");
        ASSERT_EQ (then (xserver::typeText ("reese")), "");
        ASSERT_EQ (then (xserver::pressKey ("Down", false)), "");
        ASSERT_EQ (then (xserver::typeText ("f")), ""); // F stars the highlighted row
    });
    EXPECT_TRUE (plumoraFolder().getChildFile ("Favourites.json").loadFileAsString().contains ("factory:Reese Bass"));
    plugin.reset();

    plugin = load();
    ASSERT_NE (plugin, nullptr);
    withEditor (*plugin, [&] (juce::Component& host)
    {
        window = static_cast<unsigned long> (nativeWindowOf (host));
        ASSERT_EQ (openBrowser(), "");
        // Tab from the search field over the category, scope and sort menus
        // to "Favourites only"; Space turns it on; the only star plays.
        for (int i = 0; i < 4; ++i)
            ASSERT_EQ (then (xserver::pressKey ("Tab", false)), "");
        ASSERT_EQ (then (xserver::pressKey ("space", false)), "");
        ASSERT_EQ (then (xserver::pressKey ("Tab", false)), "");
        ASSERT_EQ (then (xserver::pressKey ("Down", false)), "");
        ASSERT_EQ (then (xserver::pressKey ("Return", false)), "");
        EXPECT_TRUE (plays ("Reese Bass")) << "the star did not survive the new instance";
    });
}
