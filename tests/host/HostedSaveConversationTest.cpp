// Saving under a name already in use, as a musician meets it: in the built
// Plumora.vst3 hosted by JUCE's VST3 host, with the pointer and keys of a
// private X display and the plug-in's own modal windows, on both pages. One
// window at a time: a message or question replaces the dialog, its buttons
// answer a click, and the dialog comes back holding what was typed.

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
juce::File userPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillmoth/Plumora/Presets");
}

juce::Array<juce::File> userPresetFiles() { return userPresetFolder().findChildFiles (juce::File::findFiles, true, "*.pmpreset"); }

struct Page
{
    const char* name;
    bool simple;
};

// Where a page's "Save" is in the editor's window, and the mode switch.
juce::Point<int> saveButtonOf (const Page& page)
{
    const auto editor = plumora::layoutEditor (kEditorWidth, kEditorHeight);
    if (page.simple)
        return plumora::layoutSimplePage (editor.page.getWidth(), editor.page.getHeight(), 5, false).saveButton.getCentre() + editor.page.getPosition();
    const auto bar = plumora::layoutProPage (editor.page.getWidth(), editor.page.getHeight()).presetBar + editor.page.getPosition();
    const auto row = bar.reduced (2).removeFromTop (28);
    return { row.getRight() - 60 - 2 - 25, row.getCentreY() };
}

struct HostedSaveConversation : HostedEditorSession, testing::WithParamInterface<Page>
{
    unsigned long window = 0;

    static unsigned long awaitWindow (const char* title)
    {
        unsigned long found = 0;
        awaitCondition ([&] { return (found = xserver::findWindowNamed (title)) != 0; });
        return found;
    }
    static bool awaitGone (const char* title)
    {
        return awaitCondition ([title] { return xserver::findWindowNamed (title) == 0; });
    }
    static int openWindows()
    {
        int open = 0;
        for (const auto* title : { "Save Preset", "Name already in use", "Replace preset?", "Preset not saved" })
            open += xserver::findWindowNamed (title) != 0 ? 1 : 0;
        return open;
    }

    // Clicks a box's button: its buttons sit in a row centred at the bottom,
    // about 40 pixels tall; offset is from the box's centre line.
    static std::string clickBoxButton (unsigned long box, int offsetFromCentre)
    {
        const auto size = xserver::grabWindow (box);
        if (! size.error.empty())
            return size.error;
        return xserver::click (box, size.width / 2 + offsetFromCentre, static_cast<int> (size.height * 0.95) - 20);
    }

    std::string saveAs (const Page& page, const std::string& name)
    {
        const auto save = saveButtonOf (page);
        if (auto sent = xserver::click (window, save.x, save.y); ! sent.empty())
            return sent;
        const auto dialog = awaitWindow ("Save Preset");
        if (dialog == 0)
            return "\"Save\" opened no dialog";
        if (auto given = giveKeysTo (dialog); ! given.empty())
            return given;
        if (! name.empty())
            xserver::typeText (name);
        return xserver::pressKey ("Return", false);
    }
};
} // namespace

TEST_P (HostedSaveConversation, ANameInUseNeverTrapsTheUser)
{
    const auto page = GetParam();
    const auto screen = prepareScreen();
    ASSERT_TRUE (screen.isEmpty()) << "no screen for the editor's window: " << screen;
    userPresetFolder().deleteRecursively();
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    withEditor (*plugin, [&] (juce::Component& host)
    {
        window = static_cast<unsigned long> (nativeWindowOf (host));
        if (page.simple)
        {
            const auto mode = plumora::layoutEditor (kEditorWidth, kEditorHeight).modeButton.getCentre();
            ASSERT_EQ (xserver::click (window, mode.x, mode.y), "");
            ASSERT_TRUE (awaitCondition ([&] { return pluginStateAttribute (*plugin, "uiMode") == "1"; }));
        }

        // A factory name: the message, alone; its OK takes a click and brings
        // the dialog back with the name typed (Return shows the message again).
        ASSERT_EQ (saveAs (page, "Warm Pad"), "");
        auto message = awaitWindow ("Name already in use");
        ASSERT_NE (message, 0u) << "no message for a factory name";
        EXPECT_TRUE (awaitGone ("Save Preset")) << "the dialog stayed behind the message";
        EXPECT_EQ (openWindows(), 1);
        ASSERT_EQ (clickBoxButton (message, 0), "");
        EXPECT_TRUE (awaitGone ("Name already in use")) << "OK did nothing";
        auto dialog = awaitWindow ("Save Preset");
        ASSERT_NE (dialog, 0u) << "the dialog did not come back";
        ASSERT_EQ (giveKeysTo (dialog), "");
        ASSERT_EQ (xserver::pressKey ("Return", false), "");
        message = awaitWindow ("Name already in use");
        ASSERT_NE (message, 0u) << "the dialog came back without the name typed";
        ASSERT_EQ (clickBoxButton (message, 0), "");
        dialog = awaitWindow ("Save Preset");
        ASSERT_NE (dialog, 0u);

        // A new name saves at once.
        ASSERT_EQ (giveKeysTo (dialog), "");
        ASSERT_EQ (xserver::typeText ("Hosted Mine"), "");
        ASSERT_EQ (xserver::pressKey ("Return", false), "");
        ASSERT_TRUE (awaitCondition ([] { return userPresetFiles().size() == 1; })) << "nothing saved";
        EXPECT_TRUE (awaitGone ("Save Preset"));
        EXPECT_TRUE (awaitCondition ([&] { return pluginStateAttribute (*plugin, "presetName") == "Hosted Mine"; }));
        const auto file = userPresetFiles().getFirst();
        const auto firstText = file.loadFileAsString();

        // The user's own name: a question. Return and "Back" return to the
        // dialog and write nothing; "Replace" writes the sound as it is now.
        auto* cutoff = parameterNamed (*plugin, "Filter Cutoff");
        ASSERT_NE (cutoff, nullptr);
        cutoff->setValueNotifyingHost (0.2f);
        ASSERT_EQ (saveAs (page, ""), "");
        auto question = awaitWindow ("Replace preset?");
        ASSERT_NE (question, 0u) << "no question for the user's own name";
        EXPECT_EQ (openWindows(), 1);
        ASSERT_EQ (giveKeysTo (question), "");
        ASSERT_EQ (xserver::pressKey ("Return", false), "");
        EXPECT_TRUE (awaitGone ("Replace preset?")) << "Return did not answer";
        dialog = awaitWindow ("Save Preset");
        ASSERT_NE (dialog, 0u) << "Return did not return to the dialog";
        EXPECT_EQ (file.loadFileAsString(), firstText) << "Return replaced the preset";
        ASSERT_EQ (giveKeysTo (dialog), "");
        ASSERT_EQ (xserver::pressKey ("Return", false), "");
        question = awaitWindow ("Replace preset?");
        ASSERT_NE (question, 0u);
        ASSERT_EQ (clickBoxButton (question, 55), ""); // "Back", right of centre
        EXPECT_TRUE (awaitGone ("Replace preset?"));
        dialog = awaitWindow ("Save Preset");
        ASSERT_NE (dialog, 0u) << "\"Back\" did not return to the dialog";
        EXPECT_EQ (file.loadFileAsString(), firstText);
        ASSERT_EQ (giveKeysTo (dialog), "");
        ASSERT_EQ (xserver::pressKey ("Return", false), "");
        question = awaitWindow ("Replace preset?");
        ASSERT_NE (question, 0u);
        ASSERT_EQ (clickBoxButton (question, -50), ""); // "Replace", left of centre
        EXPECT_TRUE (awaitCondition ([&] { return file.loadFileAsString() != firstText; })) << "\"Replace\" wrote nothing";
        EXPECT_TRUE (awaitCondition ([] { return openWindows() == 0; }));
        EXPECT_EQ (userPresetFiles().size(), 1) << "replaced, not saved beside";
    });
    userPresetFolder().deleteRecursively();
}

INSTANTIATE_TEST_SUITE_P (BothPages, HostedSaveConversation, testing::Values (Page { "Pro", false }, Page { "Simple", true }),
                          [] (const testing::TestParamInfo<Page>& info) { return std::string (info.param.name); });

// The window closed while a message is open (a host closing the plug-in's
// window): the message goes with it and nothing runs for the gone page.
TEST_F (HostedSaveConversation, ClosingTheWindowWithAMessageOpenIsSafe)
{
    const auto screen = prepareScreen();
    ASSERT_TRUE (screen.isEmpty()) << "no screen for the editor's window: " << screen;
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    withEditor (*plugin, [&] (juce::Component& host)
    {
        window = static_cast<unsigned long> (nativeWindowOf (host));
        ASSERT_EQ (saveAs ({ "Pro", false }, "Warm Pad"), "");
        ASSERT_NE (awaitWindow ("Name already in use"), 0u);
    });
    EXPECT_TRUE (awaitGone ("Name already in use")) << "the message outlived its window";
    EXPECT_EQ (xserver::findWindowNamed ("Save Preset"), 0u) << "the dialog came back for a closed window";
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, 0.8f), 0);
    plugin->processBlock (buffer, midi);
    EXPECT_GT (buffer.getMagnitude (0, kBlock), 0.0f) << "the plug-in no longer plays";
}
