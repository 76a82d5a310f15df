// The user's own presets managed from the editor: renamed, removed, found
// again when another program or instance changes the folder. Factory presets
// are never touched.

#include "../editor/EditorTestSupport.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace plumora;

namespace
{
struct ListCounter : PresetManager::Listener
{
    int lists = 0;
    juce::StringArray names;
    void presetListChanged() override { ++lists; }
    void currentPresetChanged (const juce::String& name) override { names.add (name); }
};

struct UserPresets : testing::Test
{
    UserPresets()
    {
        folder.deleteRecursively();
        manager.rescan();
        manager.addListener (&counter);
    }
    ~UserPresets() override
    {
        manager.removeListener (&counter);
        folder.deleteRecursively();
    }

    juce::StringArray userNames() const
    {
        juce::StringArray names;
        for (const auto& document : manager.getUserPresets())
            names.add (document.name);
        return names;
    }

    PlumoraAudioProcessor processor;
    PresetManager& manager = processor.presets();
    const juce::File folder = PresetManager::getUserPresetFolder();
    ListCounter counter;
};
} // namespace

TEST_F (UserPresets, RenameMovesTheFileAndTheCurrentNameFollows)
{
    const auto file = manager.savePreset ("Glass Keys", { "Keys", "Simple", {} }, PresetScope::complete);
    manager.savePreset ("Dark", {}, PresetScope::filter);
    ASSERT_EQ (manager.getCurrentPresetName(), "Dark");
    ASSERT_TRUE (manager.loadPresetByName ("Glass Keys"));

    ASSERT_TRUE (manager.renameUserPreset ("glass keys", "Crystal Keys").wasOk());
    EXPECT_FALSE (file.existsAsFile());
    const auto renamed = PresetManager::userPresetFile ("Crystal Keys", PresetScope::complete);
    ASSERT_TRUE (renamed.existsAsFile());
    EXPECT_EQ (readPresetFile (renamed).name, "Crystal Keys");
    EXPECT_EQ (readPresetFile (renamed).tags.category, "Keys") << "everything else kept";
    EXPECT_EQ (userNames(), juce::StringArray ({ "Crystal Keys", "Dark" }));
    EXPECT_EQ (manager.getCurrentPresetName(), "Crystal Keys");

    // A filter preset keeps its folder; a case-only rename is a rename.
    ASSERT_TRUE (manager.renameUserPreset ("Dark", "DARK").wasOk());
    EXPECT_TRUE (PresetManager::userPresetFile ("DARK", PresetScope::filter).existsAsFile());
    EXPECT_EQ (readPresetFile (PresetManager::userPresetFile ("DARK", PresetScope::filter)).name, "DARK");
    EXPECT_EQ (userNames(), juce::StringArray ({ "Crystal Keys", "DARK" }));
    EXPECT_EQ (manager.getCurrentPresetName(), "Crystal Keys") << "renaming another preset leaves the current name";
}

TEST_F (UserPresets, RefusedEditsSayWhyAndChangeNothing)
{
    manager.savePreset ("Mine", {}, PresetScope::complete);
    manager.savePreset ("Other", {}, PresetScope::complete);
    const auto before = readUserFolderSignature (folder);
    const int listsBefore = counter.lists;

    struct Case
    {
        const char* what;
        std::function<juce::Result()> edit;
        const char* says;
    };
    const std::vector<Case> cases {
        { "rename a factory preset", [this] { return manager.renameUserPreset ("First Light", "Mine Now"); }, "factory" },
        { "delete a factory preset", [this] { return manager.deleteUserPreset ("first light"); }, "factory" },
        { "rename a preset no one has", [this] { return manager.renameUserPreset ("Nobody", "Someone"); }, "no preset" },
        { "delete a preset no one has", [this] { return manager.deleteUserPreset ("Nobody"); }, "no preset" },
        { "rename to blanks", [this] { return manager.renameUserPreset ("Mine", "   "); }, "needs a name" },
        { "rename to another of yours", [this] { return manager.renameUserPreset ("Mine", "other"); }, "already exists" },
        { "rename to a factory name", [this] { return manager.renameUserPreset ("Mine", "Warm Pad"); }, "already exists" },
    };
    for (const auto& c : cases)
    {
        const auto result = c.edit();
        EXPECT_TRUE (result.failed()) << c.what;
        EXPECT_TRUE (result.getErrorMessage().containsIgnoreCase (c.says)) << c.what << ": " << result.getErrorMessage();
    }
    EXPECT_EQ (readUserFolderSignature (folder), before) << "no file touched";
    EXPECT_EQ (userNames(), juce::StringArray ({ "Mine", "Other" }));
    EXPECT_EQ (counter.lists, listsBefore);
    EXPECT_EQ (manager.getFactoryPresets().size(), 52u);
}

TEST_F (UserPresets, DeleteRemovesTheFileAndTheListEntry)
{
    const auto file = manager.savePreset ("Short Lived", {}, PresetScope::complete);
    manager.savePreset ("Keeper", {}, PresetScope::complete);
    ASSERT_TRUE (manager.deleteUserPreset ("short lived").wasOk());
    EXPECT_FALSE (file.existsAsFile());
    EXPECT_EQ (userNames(), juce::StringArray ({ "Keeper" }));
    EXPECT_EQ (manager.getCurrentPresetName(), "Keeper");

    // A file someone else removed first: the entry goes all the same.
    PresetManager::userPresetFile ("Keeper", PresetScope::complete).deleteFile();
    EXPECT_TRUE (manager.deleteUserPreset ("Keeper").wasOk());
    EXPECT_TRUE (userNames().isEmpty());
}

// What the folder watcher hands over: taken when it tells something new and
// the folder still looks that way, dropped when the lists hold it already or
// the folder has moved on since.
TEST_F (UserPresets, ScansOfTheFolderAreTakenOnlyWhenNewAndCurrent)
{
    manager.savePreset ("Ours", {}, PresetScope::complete);
    int lists = counter.lists;

    manager.adoptUserScan (scanUserFolder (folder));
    EXPECT_EQ (counter.lists, lists) << "our own save, seen again";

    PresetDocument theirs;
    theirs.name = "From Another Instance";
    ASSERT_TRUE (writePresetFile (theirs, folder.getChildFile ("theirs.pmpreset")));
    const auto stale = scanUserFolder (folder);
    theirs.name = "Renamed Elsewhere";
    ASSERT_TRUE (writePresetFile (theirs, folder.getChildFile ("renamed.pmpreset")));
    folder.getChildFile ("theirs.pmpreset").deleteFile();

    manager.adoptUserScan (stale);
    EXPECT_EQ (userNames(), juce::StringArray ({ "Ours" })) << "the folder moved on since that scan";
    manager.adoptUserScan (scanUserFolder (folder));
    EXPECT_EQ (userNames(), juce::StringArray ({ "Ours", "Renamed Elsewhere" }));
    EXPECT_EQ (counter.lists, lists + 1);

    folder.deleteRecursively();
    manager.adoptUserScan (scanUserFolder (folder));
    EXPECT_TRUE (userNames().isEmpty()) << "a folder that disappeared lists nothing";
    EXPECT_FALSE (manager.isNameTaken ("Ours"));
}

// A plug-in instance reads the user's folder on a thread of its own: the
// factory presets are there at once, the user's arrive through the message
// loop, and whatever needs them before that waits for the read rather than
// missing a preset (loading one by name, saving under a taken name). An
// instance that goes before its read ends drops the read's delivery.
TEST_F (UserPresets, AnInstanceReadsTheUsersFolderWithoutHoldingUpItsMaker)
{
    manager.savePreset ("Mine", {}, PresetScope::complete);
    const auto inBackground = [this]
    {
        return std::make_unique<PresetManager> (PresetManager::Target { processor.parameters(), processor.engine(), [] { return 0; } },
                                                PresetManager::UserFolderRead::inBackground);
    };

    auto delivered = inBackground();
    ListCounter heard;
    delivered->addListener (&heard);
    EXPECT_FALSE (delivered->userPresetsRead());
    EXPECT_FALSE (delivered->getFactoryPresets().empty());
    EXPECT_TRUE (delivered->getUserPresets().empty());
    ASSERT_TRUE (test::deliverMessagesUntil ([&] { return delivered->userPresetsRead(); }));
    ASSERT_EQ (delivered->getUserPresets().size(), 1u);
    EXPECT_EQ (delivered->getUserPresets().front().name, "Mine");
    EXPECT_EQ (heard.lists, 1);
    delivered->removeListener (&heard);

    auto loading = inBackground();
    EXPECT_TRUE (loading->loadPresetByName ("mine")) << "loading by name waits for the read";
    EXPECT_TRUE (loading->userPresetsRead());

    auto saving = inBackground();
    EXPECT_EQ (saving->savePreset ("Mine", {}, PresetScope::complete), juce::File()) << "the name is taken, listed or not";
    EXPECT_EQ (readUserFolderSignature (folder).size(), 1u);

    // Gone before its read is delivered: the queued delivery finds nobody.
    inBackground().reset();
    test::deliverMessagesUntil ([start = juce::Time::getMillisecondCounter()] { return juce::Time::getMillisecondCounter() - start > 200; });
}
