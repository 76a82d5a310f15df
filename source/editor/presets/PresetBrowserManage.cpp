// The browser's tools for the user's own presets: rename, delete and show
// the file, under the list and in a row's right-click menu.
#include "PresetBrowser.h"

namespace plumora
{

void PresetBrowser::setUpManaging()
{
    renameUser.setTitle ("Rename preset");
    renameUser.setTooltip ("Renames the highlighted preset of yours (F2)");
    deleteUser.setTitle ("Delete preset");
    deleteUser.setTooltip ("Deletes the highlighted preset of yours, after asking (Delete)");
    showUserFile.setTitle ("Show preset file");
    showUserFile.setTooltip ("Shows the highlighted preset's file in the system's file manager");
    // Turns a UserPresetActions member into a click handler. Each click reads the highlighted row
    // again, so the buttons act on whatever is highlighted at that moment and do nothing when it
    // is not the user's own.
    const auto onOwn = [this] (void (UserPresetActions::*act) (const juce::String&))
    {
        return [this, act]
        {
            if (const auto* own = ownPresetAt (rows.getSelectedRow()))
                (actions.*act) (own->name);
        };
    };
    renameUser.onClick = onOwn (&UserPresetActions::rename);
    deleteUser.onClick = onOwn (&UserPresetActions::remove);
    showUserFile.onClick = onOwn (&UserPresetActions::showFile);
    // Sets the starting state before any row is selected.
    updateManaging();
}

const PresetDocument* PresetBrowser::ownPresetAt (int row) const
{
    const auto* entry = entryAt (row);
    // A user origin alone is not enough: UserPresetActions::canManage must also accept the
    // document.
    return entry != nullptr && entry->origin == PresetOrigin::user && UserPresetActions::canManage (manager, *entry->document)
               ? entry->document
               : nullptr;
}

// Factory rows leave the tools off, saying why.
void PresetBrowser::updateManaging()
{
    const bool own = ownPresetAt (rows.getSelectedRow()) != nullptr;
    for (auto* button : { &renameUser, &deleteUser, &showUserFile })
        button->setEnabled (own);
    // The description is empty both when the tools are usable and when nothing is highlighted, so
    // only a highlighted factory row gets the reason. Show File gets no description.
    const juce::String why = own || rows.getSelectedRow() < 0 ? juce::String() : "Factory presets cannot be changed or deleted";
    for (auto* button : { &renameUser, &deleteUser })
        button->setDescription (why);
}

void PresetBrowser::selectedRowsChanged (int) { updateManaging(); }

void PresetBrowser::deleteKeyPressed (int row)
{
    if (const auto* own = ownPresetAt (row))
        actions.remove (own->name);
}

void PresetBrowser::showRowMenu (int row)
{
    if (entryAt (row) == nullptr)
        return;
    // Selecting the row first keeps the menu, the highlight and the tools under the list on the
    // same preset.
    rows.selectRow (row);
    // The menu is asynchronous, so its items can run after the list has changed; rowMenu's
    // callbacks therefore hold copies, not the entry pointer.
    rowMenu (row).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&rows).withMousePosition());
}

juce::PopupMenu PresetBrowser::rowMenu (int row)
{
    juce::PopupMenu menu;
    const auto* entry = entryAt (row);
    if (entry == nullptr)
        return menu;
    const auto* own = ownPresetAt (row);
    // Copied by value because the entry points into the index, which a rescan can replace while
    // the menu is open.
    const auto name = entry->document->name;
    const auto identity = entry->identity;
    const auto file = entry->document->file;
    menu.addItem ("Play", [this, identity, file]
    {
        // Looks the preset up again; if it is no longer in the index, nothing happens.
        if (const auto* now = entryFor (identity, file); now != nullptr && onChoose)
            onChoose (*now->document);
    });
    // What the item says, even if another instance changed the star meanwhile.
    const bool star = ! entry->favourite;
    menu.addItem (star ? "Star as Favourite" : "Remove Star", [this, identity, file, star]
    {
        if (entryFor (identity, file) != nullptr)
            setFavourite (identity, star);
    });
    menu.addSeparator();
    // Rename, delete and show act by the captured name and are enabled only for the user's own
    // presets.
    menu.addItem ("Rename...", own != nullptr, false, [this, name] { actions.rename (name); });
    menu.addItem ("Delete...", own != nullptr, false, [this, name] { actions.remove (name); });
    menu.addItem ("Show File", own != nullptr, false, [this, name] { actions.showFile (name); });
    if (own == nullptr)
        menu.addSectionHeader ("Factory presets cannot be changed");
    return menu;
}

bool PresetBrowser::isNarrowed() const noexcept
{
    // A search of only spaces does not count, and neither does the sort order.
    return current.text.trim().isNotEmpty() || current.category.isNotEmpty() || current.scope.has_value() || current.favouritesOnly;
}

} // namespace plumora
