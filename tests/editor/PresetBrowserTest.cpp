// The preset browser panel, headless, on a real processor with the factory
// bank and a few user presets on disk: typing and the menus narrow the list,
// keys choose and close, stars persist, and a damaged favourites file is
// told of once.

#include "EditorTestSupport.h"

#include "editor/presets/PresetBrowser.h"
#include "editor/look/Palette.h"
#include "editor/look/PlumoraLookAndFeel.h"
#include "editor/presets/PresetBrowserRows.h"

#include <gtest/gtest.h>

using namespace plumora;

namespace
{
struct Browser : testing::Test
{
    PlumoraAudioProcessor processor;
    EditorContext context { processor };
    juce::File favouritesFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plumora-browser-" + juce::Uuid().toString()); // test processes run side by side
    std::vector<juce::String> chosen;
    int closed = 0;
    std::vector<juce::String> messages;

    Browser()
    {
        const auto folder = PresetManager::getUserPresetFolder();
        folder.deleteRecursively();
        folder.createDirectory();
        writeUserPreset ("My Dusty Keys", "Keys", PresetScope::complete);
        writeUserPreset ("Zz Wobble", "Bass", PresetScope::modulation);
        writeUserPreset ("\xc3\x96lfass Drone", "Texture", PresetScope::complete); // Ölfass
        processor.presets().rescan();
    }

    ~Browser() override
    {
        PresetManager::getUserPresetFolder().deleteRecursively();
        favouritesFolder.deleteRecursively();
    }

    static void writeUserPreset (const char* utf8Name, const char* category, PresetScope scope)
    {
        PresetDocument document;
        document.name = juce::String::fromUTF8 (utf8Name);
        document.tags = { category, "Simple", { "Dusty" } };
        document.scope = scope;
        const auto file = PresetManager::userPresetFile (document.name, scope);
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE (writePresetFile (document, file)) << utf8Name;
    }

    // A browser as the top bar shows it, with its callbacks recorded.
    std::unique_ptr<PresetBrowser> open (bool recordChoices = true)
    {
        auto browser = std::make_unique<PresetBrowser> (context, favouritesFolder);
        browser->setBounds (0, 0, palette::windowWidth, 736);
        if (recordChoices)
            browser->onChoose = [this] (const PresetDocument& document) { chosen.push_back (document.name); };
        browser->onClose = [this] { ++closed; };
        browser->showMessage = [this] (const juce::String&, const juce::String& text) { messages.push_back (text); };
        browser->setVisible (true);
        return browser;
    }

    static void type (PresetBrowser& browser, const juce::String& text)
    {
        for (const auto c : text)
        {
            browser.searchField().insertTextAtCaret (juce::String::charToString (c));
            test::deliverPendingMessages(); // the field reports each change as a message
        }
    }

    static juce::StringArray names (const std::vector<const PresetDocument*>& documents)
    {
        juce::StringArray list;
        for (const auto* document : documents)
            list.add (document->name);
        return list;
    }

    std::size_t presetCount() { return processor.presets().getAllPresets().size(); }
};

const juce::KeyPress returnKey (juce::KeyPress::returnKey), escapeKey (juce::KeyPress::escapeKey), downKey (juce::KeyPress::downKey),
    upKey (juce::KeyPress::upKey);
} // namespace

// Each keystroke narrows the list; the count line follows it.
TEST_F (Browser, TypingNarrowsTheListKeystrokeByKeystroke)
{
    auto browser = open();
    EXPECT_EQ (browser->currentList().size(), presetCount());
    EXPECT_EQ (browser->currentList().size(), 55u) << "the factory bank and three user presets";
    EXPECT_EQ (browser->countLabel().getText(), "55 presets");

    std::size_t before = presetCount();
    juce::String typed;
    for (const auto c : juce::String ("WARM pad"))
    {
        type (*browser, juce::String::charToString (c));
        typed += juce::String::charToString (c);
        const auto size = browser->currentList().size();
        EXPECT_LE (size, before) << "after \"" << typed << "\"";
        before = size;
    }
    const auto found = names (browser->currentList());
    EXPECT_EQ (found.joinIntoString (", "), "Warm Pad, Afro House Pad, Bloom Pad, Drawbar Saw Organ Pad, Pad Layers, Warm Chorus, Warm Horizon")
        << "the preset named so first, then those tagged warm that are pads";
    EXPECT_EQ (browser->countLabel().getText(), "7 of 55 presets");

    browser->searchField().clear();
    type (*browser, juce::String::fromUTF8 ("\xc3\xb6LFASS user"));
    EXPECT_EQ (names (browser->currentList()).joinIntoString (", "), juce::String::fromUTF8 ("\xc3\x96lfass Drone"));
    type (*browser, "x");
    EXPECT_TRUE (browser->currentList().empty());
    EXPECT_EQ (browser->countLabel().getText(), "No preset matches");
}

// The menus offer what the bank holds and filter and sort with the words.
TEST_F (Browser, MenusFilterByCategoryAndScopeAndSort)
{
    auto browser = open();
    auto& categories = browser->categoryMenu();
    auto& scopes = browser->scopeMenu();
    EXPECT_EQ (categories.getItemText (0), "All categories");
    juce::StringArray categoryItems, scopeItems;
    for (int i = 1; i < categories.getNumItems(); ++i)
        categoryItems.add (categories.getItemText (i));
    for (int i = 0; i < scopes.getNumItems(); ++i)
        scopeItems.add (scopes.getItemText (i));
    EXPECT_EQ (categoryItems.joinIntoString (","), "Bass,Keys,Lead,Pad,Pluck,Texture");
    EXPECT_EQ (scopeItems.joinIntoString (","), "All scopes,Complete,Oscillators,Filter,Modulation,Effects");

    categories.setSelectedItemIndex (categoryItems.indexOf ("Bass") + 1, juce::sendNotificationSync);
    scopes.setSelectedItemIndex (scopeItems.indexOf ("Modulation"), juce::sendNotificationSync);
    EXPECT_EQ (names (browser->currentList()).joinIntoString (", "), "Dubstep Wobble, Zz Wobble");
    type (*browser, "user");
    EXPECT_EQ (names (browser->currentList()).joinIntoString (", "), "Zz Wobble");

    browser->searchField().clear();
    test::deliverPendingMessages();
    categories.setSelectedItemIndex (0, juce::sendNotificationSync);
    scopes.setSelectedItemIndex (0, juce::sendNotificationSync);
    browser->sortMenu().setSelectedId (2, juce::sendNotificationSync); // by category
    const auto list = browser->currentList();
    ASSERT_EQ (list.size(), presetCount());
    for (std::size_t i = 1; i < list.size(); ++i)
    {
        const int byCategory = list[i - 1]->tags.category.compareIgnoreCase (list[i]->tags.category);
        EXPECT_TRUE (byCategory < 0 || (byCategory == 0 && list[i - 1]->name.compareIgnoreCase (list[i]->name) < 0))
            << list[i - 1]->name << " before " << list[i]->name;
    }
}

// Down goes into the list, Up from its first row back, Return chooses (from
// the field: the highlighted row, else the first), Escape closes from
// anywhere; by default choosing loads the preset.
TEST_F (Browser, KeysWalkChooseAndClose)
{
    auto browser = open();
    EXPECT_EQ (browser->highlighted()->name, "First Light") << "opens on the current preset";
    type (*browser, "bloom");
    EXPECT_EQ (browser->highlighted(), nullptr) << "the current preset is not listed";
    auto& field = browser->searchField();
    auto& list = browser->list();

    EXPECT_TRUE (field.keyPressed (returnKey));
    EXPECT_EQ (chosen, std::vector<juce::String> { "Bloom Bass" }) << "typing then Return plays the first match";

    EXPECT_TRUE (field.keyPressed (downKey));
    EXPECT_EQ (list.getSelectedRow(), 0);
    EXPECT_TRUE (list.keyPressed (downKey));
    EXPECT_TRUE (list.keyPressed (downKey));
    EXPECT_TRUE (list.keyPressed (upKey));
    EXPECT_EQ (browser->highlighted(), browser->currentList()[1]);
    EXPECT_TRUE (list.keyPressed (returnKey));
    EXPECT_EQ (chosen.back(), "Bloom Bass Pluck");
    browser->listBoxItemDoubleClicked (3, test::mouseEvent (list, { 200.0f, 10.0f }, {}, { 200.0f, 10.0f }, 2));
    EXPECT_EQ (chosen.back(), browser->currentList()[3]->name);

    list.selectRow (0);
    EXPECT_TRUE (list.keyPressed (upKey)) << "from the first row back to the field";
    EXPECT_EQ (list.getSelectedRow(), 0);

    EXPECT_TRUE (field.keyPressed (escapeKey));
    EXPECT_TRUE (list.keyPressed (escapeKey));
    EXPECT_TRUE (browser->keyPressed (escapeKey)) << "from the menus, the key reaches the panel";
    EXPECT_EQ (closed, 3);
    EXPECT_TRUE (browser->closeButton().onClick != nullptr);
    browser->closeButton().onClick();
    EXPECT_EQ (closed, 4);

    auto loading = open (false);
    loading->searchField().clear();
    type (*loading, "reese");
    EXPECT_TRUE (loading->searchField().keyPressed (returnKey));
    EXPECT_EQ (processor.getCurrentPresetName(), "Reese Bass") << "choosing plays the sound";
    EXPECT_EQ (loading->highlighted()->name, "Reese Bass");
    EXPECT_EQ (loading->presetAfter (1), loading->currentList().front()) << "a list of one steps to itself";
}

// A star set by F, Space or a click on it is saved at once, and a new
// browser (a new instance) shows it; "Favourites only" lists just those.
TEST_F (Browser, StarsPersistAndFavouritesOnlyListsThem)
{
    {
        auto browser = open();
        auto& list = browser->list();
        browser->highlight ("Warm Pad");
        EXPECT_TRUE (list.keyPressed (juce::KeyPress ('f')));
        EXPECT_EQ (browser->getNameForRow (list.getSelectedRow()), "Warm Pad, Pad, Complete, Factory, favourite");

        browser->highlight (juce::String::fromUTF8 ("\xc3\x96lfass Drone"));
        const int userRow = list.getSelectedRow();
        const auto star = presetRowColumns (list.getVisibleRowWidth(), list.getRowHeight()).star.getCentre().toFloat();
        browser->listBoxItemClicked (userRow, test::mouseEvent (list, star, juce::ModifierKeys::leftButtonModifier, star));
        browser->listBoxItemClicked (userRow, test::mouseEvent (list, { 300.0f, star.y }, juce::ModifierKeys::leftButtonModifier, { 300.0f, star.y }));
        EXPECT_TRUE (browser->favourites().contains (juce::String::fromUTF8 ("user:\xc3\x96lfass Drone"))) << "only the star toggles";

        browser->highlight ("Reese Bass");
        EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
        EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
        EXPECT_TRUE (messages.empty());
    }

    const PresetFavourites newInstance (favouritesFolder);
    EXPECT_EQ (newInstance.identities(), (std::set<juce::String> { "factory:Warm Pad", juce::String::fromUTF8 ("user:\xc3\x96lfass Drone") }));

    auto browser = open();
    browser->favouritesOnlyButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (names (browser->currentList()).joinIntoString (", "), juce::String::fromUTF8 ("Warm Pad, \xc3\x96lfass Drone"));
    browser->list().selectRow (0);
    EXPECT_TRUE (browser->list().keyPressed (juce::KeyPress ('F')));
    EXPECT_EQ (names (browser->currentList()).joinIntoString (", "), juce::String::fromUTF8 ("\xc3\x96lfass Drone"))
        << "unstarred, it leaves the list";
    EXPECT_EQ (browser->highlighted(), browser->currentList().front()) << "the next row is highlighted";
}

// A damaged favourites file: the browser opens with the stars it could
// read and says so once, however often it is opened or starred.
TEST_F (Browser, ADamagedFavouritesFileIsToldOnceAndTheBrowserWorks)
{
    favouritesFolder.createDirectory();
    ASSERT_TRUE (favouritesFolder.getChildFile (PresetFavourites::fileName).replaceWithText (R"({"favourites": ["factory:Warm Pad", "user:Zz)"));
    auto browser = open();
    ASSERT_EQ (messages.size(), 1u);
    EXPECT_TRUE (messages[0].contains (PresetFavourites::corruptFileName)) << messages[0];
    browser->favouritesOnlyButton().setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (names (browser->currentList()).joinIntoString (", "), "Warm Pad");

    browser->setVisible (false);
    browser->setVisible (true);
    browser->favouritesOnlyButton().setToggleState (false, juce::sendNotificationSync);
    browser->highlight ("Reese Bass");
    browser->toggleFavourite (browser->list().getSelectedRow());
    EXPECT_EQ (messages.size(), 1u);
    EXPECT_EQ (PresetFavourites (favouritesFolder).identities(), (std::set<juce::String> { "factory:Warm Pad", "factory:Reese Bass" }));
}

// A star belongs to the preset, not to its name: renaming carries it to the
// new name (in the file too, for the next instance), deleting takes it away,
// so a later preset saved under the old name starts without one.
TEST_F (Browser, StarsFollowRenamesAndGoWithDeletes)
{
    auto browser = open();
    browser->highlight ("My Dusty Keys");
    browser->toggleFavourite (browser->list().getSelectedRow());
    const auto starred = [&browser] { return PresetFavourites (browser->favourites().file().getParentDirectory()).identities(); };
    ASSERT_EQ (starred(), (std::set<juce::String> { "user:My Dusty Keys" }));

    auto& manager = processor.presets();
    ASSERT_TRUE (manager.renameUserPreset ("my dusty keys", "Clean Keys").wasOk());
    EXPECT_EQ (starred(), (std::set<juce::String> { "user:Clean Keys" })) << "saved for the next instance";
    browser->highlight ("Clean Keys");
    EXPECT_TRUE (browser->getNameForRow (browser->list().getSelectedRow()).endsWith ("favourite"));

    // Saving over it in other letters ("clean keys") is a rename too.
    ASSERT_NE (manager.replaceUserPreset ("clean keys", {}, PresetScope::complete), juce::File());
    EXPECT_EQ (starred(), (std::set<juce::String> { "user:clean keys" }));

    // A name with a star left over from a preset removed elsewhere: a renamed
    // preset that had none does not take it.
    browser->favourites().setFavourite ("user:Wobble", true);
    ASSERT_TRUE (manager.renameUserPreset ("Zz Wobble", "Wobble").wasOk());
    EXPECT_EQ (starred(), (std::set<juce::String> { "user:clean keys" }));

    ASSERT_TRUE (manager.deleteUserPreset ("clean keys").wasOk());
    EXPECT_TRUE (starred().empty());
    ASSERT_NE (manager.savePreset ("Clean Keys", {}, PresetScope::complete), juce::File());
    browser->highlight ("Clean Keys");
    EXPECT_FALSE (browser->getNameForRow (browser->list().getSelectedRow()).endsWith ("favourite")) << "a new preset of the old name";
    EXPECT_TRUE (messages.empty());
}

// The row menu's items act on the preset it was opened for, even when the
// folder's watcher changed the rows while it was open; on none if it went.
TEST_F (Browser, TheRowMenuActsOnThePresetItWasOpenedFor)
{
    auto browser = open();
    const auto item = [] (const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().text == text)
                return it.getItem().action;
        return std::function<void()>();
    };
    browser->highlight ("Zz Wobble");
    const int row = browser->list().getSelectedRow();
    const auto menu = browser->rowMenu (row);
    ASSERT_TRUE (item (menu, "Play") && item (menu, "Star as Favourite"));

    // Rows above it appear while the menu is open.
    writeUserPreset ("Aa First", "Keys", PresetScope::complete);
    writeUserPreset ("Ab Second", "Keys", PresetScope::complete);
    processor.presets().rescan();
    ASSERT_NE (browser->currentList()[static_cast<std::size_t> (row)]->name, "Zz Wobble");

    item (menu, "Play")();
    EXPECT_EQ (chosen, std::vector<juce::String> { "Zz Wobble" });
    item (menu, "Star as Favourite")();
    EXPECT_EQ (browser->favourites().identities(), (std::set<juce::String> { "user:Zz Wobble" }));

    // Gone meanwhile: nothing is played or starred.
    const auto olfass = juce::String::fromUTF8 ("\xc3\x96lfass Drone");
    browser->highlight (olfass);
    const auto removed = browser->rowMenu (browser->list().getSelectedRow());
    ASSERT_TRUE (PresetManager::userPresetFile (olfass, PresetScope::complete).deleteFile());
    processor.presets().rescan();
    item (removed, "Play")();
    item (removed, "Star as Favourite")();
    EXPECT_EQ (chosen, std::vector<juce::String> { "Zz Wobble" });
    EXPECT_EQ (browser->favourites().identities(), (std::set<juce::String> { "user:Zz Wobble" }));
}

// A rescan (a save) rebuilds the list under the same query and menus.
TEST_F (Browser, FollowsTheManagersListKeepingTheQuery)
{
    auto browser = open();
    type (*browser, "dusty");
    browser->list().selectRow (0);
    EXPECT_EQ (names (browser->currentList()).joinIntoString (", "), juce::String::fromUTF8 ("My Dusty Keys, Zz Wobble, \xc3\x96lfass Drone"));

    writeUserPreset ("Dusty Choir", "Choir", PresetScope::complete);
    processor.presets().rescan();
    EXPECT_EQ (browser->searchField().getText(), "dusty");
    EXPECT_EQ (names (browser->currentList()).joinIntoString (", "),
               juce::String::fromUTF8 ("Dusty Choir, My Dusty Keys, Zz Wobble, \xc3\x96lfass Drone"));
    EXPECT_EQ (browser->highlighted()->name, "My Dusty Keys") << "the highlight stays on its preset";
    EXPECT_EQ (browser->categoryMenu().getItemText (2), "Choir") << "the menus offer the new category";

    processor.presets().loadPresetByName ("Zz Wobble");
    EXPECT_EQ (browser->highlighted()->name, "Zz Wobble") << "follows the current preset";
    EXPECT_EQ (browser->presetAfter (1)->name, juce::String::fromUTF8 ("\xc3\x96lfass Drone"));
    EXPECT_EQ (browser->presetAfter (2)->name, "Dusty Choir") << "wraps";
}

// Screen readers: every control is named, every row says what it shows.
TEST_F (Browser, EveryControlAndRowHasAName)
{
    auto browser = open();
    EXPECT_TRUE (browser->getTitle().isNotEmpty());
    for (auto* child : browser->getChildren())
        EXPECT_TRUE (! child->getWantsKeyboardFocus() || child->getTitle().isNotEmpty()) << typeid (*child).name();
    browser->highlight ("Warm Lowpass");
    EXPECT_EQ (browser->getNameForRow (browser->list().getSelectedRow()), "Warm Lowpass, Bass, Filter, Factory");
    EXPECT_TRUE (browser->getNameForRow (9999).isEmpty());
}

// The open browser in the editor's look, saved beside the other pictures:
// the highlighted row in the selection colour, a star in the accent colour.
TEST_F (Browser, DrawsInTheEditorsLook)
{
    PlumoraLookAndFeel look;
    auto browser = open();
    browser->setLookAndFeel (&look);
    browser->highlight ("Warm Pad");
    browser->toggleFavourite (browser->list().getSelectedRow());
    browser->highlight ("Reese Bass");
    const auto picture = browser->createComponentSnapshot (browser->getLocalBounds());
    EXPECT_TRUE (test::savePicture (picture, "preset-browser.png").existsAsFile());

    auto& list = browser->list();
    const auto rowArea = [&] (const juce::String& name)
    {
        const auto names = Browser::names (browser->currentList());
        return list.getRowPosition (names.indexOf (name), true).translated (list.getX(), list.getY());
    };
    const auto reese = rowArea ("Reese Bass");
    EXPECT_EQ (picture.getPixelAt (reese.getRight() - 3, reese.getCentreY()), palette::selected);
    const auto warm = rowArea ("Warm Pad");
    const auto star = presetRowColumns (list.getVisibleRowWidth(), list.getRowHeight()).star.getCentre() + warm.getPosition();
    EXPECT_EQ (picture.getPixelAt (star.x, star.y), palette::accent);
    browser->setLookAndFeel (nullptr);
}

// The preset folder taken away while the browser is open (a disk unplugged,
// another program): what the watcher finds empties the user rows, the query
// and the factory rows stay, and starring still works.
TEST_F (Browser, APresetFolderThatDisappearsLeavesTheFactoryRows)
{
    auto browser = open();
    type (*browser, "dusty");
    browser->list().selectRow (0);
    ASSERT_EQ (browser->currentList().size(), 3u);

    PresetManager::getUserPresetFolder().deleteRecursively();
    processor.presets().adoptUserScan (scanUserFolder (PresetManager::getUserPresetFolder()));
    EXPECT_EQ (browser->searchField().getText(), "dusty");
    EXPECT_TRUE (browser->currentList().empty());
    browser->searchField().setText ({}, true);
    test::deliverPendingMessages();
    EXPECT_EQ (browser->currentList().size(), 52u);
    browser->highlight ("Warm Pad");
    browser->toggleFavourite (browser->list().getSelectedRow());
    EXPECT_TRUE (browser->favourites().identities().count ("factory:Warm Pad") == 1);
    EXPECT_FALSE (browser->renameButton().isEnabled()) << "factory rows offer no renaming";
    EXPECT_TRUE (messages.empty());
}
