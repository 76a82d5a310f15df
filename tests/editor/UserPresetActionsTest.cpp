// Renaming, deleting and showing the user's own presets, with the windows
// answered as a user would answer them.

#include "SectionTestSupport.h"

#include "editor/presets/UserPresetActions.h"

#include <gtest/gtest.h>

using namespace plumora;

namespace
{
// Stands in for every window that the preset actions open: each one answers at once, in the same
// call, and adds its title to said. The user folder is emptied before each test and after it, so
// each test starts with only factory presets and its own saves.
struct ManagingPresets : test::SectionFixture
{
    PresetManager& manager = processor.presets();
    UserPresetActions actions { manager };
    juce::StringArray said;             // titles of every message, question and name box
    juce::StringArray namesToType;      // what the user types into each name box, in turn
    // The answer given to every question, such as the delete confirmation; the default of false
    // stands for the "Back" choice.
    bool answerYes = false;
    juce::Array<juce::File> revealed;

    ManagingPresets()
    {
        PresetManager::getUserPresetFolder().deleteRecursively();
        // Rescanned after the folder is deleted so that the manager does not still list presets
        // saved by earlier tests.
        manager.rescan();
        actions.windows.showMessage = [this] (const juce::String& title, const juce::String& text, std::function<void()> then)
        {
            said.add (title + ": " + text);
            then();
        };
        actions.windows.askQuestion = [this] (const juce::String& title, const juce::String&, const juce::String&, std::function<void (bool)> answered)
        {
            said.add (title);
            answered (answerYes);
        };
        // Each name box takes the next entry from namesToType. When that list is empty, typed is
        // never called, which is how these tests act out pressing Cancel.
        actions.windows.askForName = [this] (const juce::String& title, const juce::String& name, std::function<void (const juce::String&)> typed)
        {
            said.add (title + " [" + name + "]");
            if (! namesToType.isEmpty())
            {
                const auto next = namesToType[0];
                namesToType.remove (0);
                typed (next);
            }
        };
        actions.reveal = [this] (const juce::File& file) { revealed.add (file); };
    }
    ~ManagingPresets() override { PresetManager::getUserPresetFolder().deleteRecursively(); }

    bool listed (const juce::String& name) const { return manager.findUserPreset (name) != nullptr; }
};
} // namespace

// The trace runs like this: the box opens on "Night Bass"; "Day Bass" is typed and refused with a
// message; the box opens again holding "Day Bass"; "Dusk Bass" is typed and accepted. That makes
// three entries in said.
TEST_F (ManagingPresets, ARefusedNameAsksAgainHoldingWhatWasTyped)
{
    manager.savePreset ("Night Bass", {}, PresetScope::complete);
    manager.savePreset ("Day Bass", {}, PresetScope::complete);

    namesToType = { "Day Bass", "Dusk Bass" };
    // A lowercase name still finds the saved "Night Bass", so lookup ignores case.
    actions.rename ("night bass");
    ASSERT_EQ (said.size(), 3);
    EXPECT_EQ (said[0], "Rename Preset [Night Bass]");
    EXPECT_TRUE (said[1].startsWith ("Preset not renamed: A preset named \"Day Bass\" already exists.")) << said[1];
    EXPECT_EQ (said[2], "Rename Preset [Day Bass]") << "back to the box, holding what was typed";
    EXPECT_TRUE (listed ("Dusk Bass"));
    EXPECT_FALSE (listed ("Night Bass"));
    EXPECT_TRUE (listed ("Day Bass"));

    // Cancel (no name typed) changes nothing.
    said.clear();
    actions.rename ("Dusk Bass");
    EXPECT_EQ (said, juce::StringArray ({ "Rename Preset [Dusk Bass]" }));
    EXPECT_TRUE (listed ("Dusk Bass"));
}

TEST_F (ManagingPresets, DeletingAsksFirstAndFactoryPresetsOfferNothing)
{
    const auto file = manager.savePreset ("Brief", {}, PresetScope::complete);
    answerYes = false;
    actions.remove ("Brief");
    EXPECT_EQ (said, juce::StringArray ({ "Delete preset?" }));
    EXPECT_TRUE (file.existsAsFile()) << "\"Back\" deleted it";

    actions.showFile ("brief");
    EXPECT_EQ (revealed, juce::Array<juce::File> ({ file }));

    answerYes = true;
    actions.remove ("Brief");
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_FALSE (listed ("Brief"));

    said.clear();
    revealed.clear();
    // Factory names and unknown names open no window and reveal no file.
    for (const auto* name : { "First Light", "Warm Pad", "No Such Preset" })
    {
        actions.rename (name);
        actions.remove (name);
        actions.showFile (name);
    }
    EXPECT_TRUE (said.isEmpty()) << said.joinIntoString (" | ");
    EXPECT_TRUE (revealed.isEmpty());
    EXPECT_FALSE (UserPresetActions::canManage (manager, manager.getFactoryPresets().front()));
    EXPECT_EQ (manager.getFactoryPresets().size(), 52u);
}
