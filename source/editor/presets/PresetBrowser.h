#pragma once

#include "UserPresetActions.h"
#include "editor/controls/Accessibility.h"
#include "editor/shell/EditorContext.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetManager.h"
#include "presets/PresetSearch.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace plumora
{

// A panel that lies over the page and finds any preset: typing filters by
// name, category, tags and origin as each key is typed; menus filter by
// category and scope and choose the order; a star marks favourites (kept
// per user, see PresetFavourites) and "Favourites only" shows just those.
// Keys: focus starts in the search field; Down moves into the list, Up from
// its first row back; Return (or a double-click) chooses; F or Space stars
// the highlighted row; Escape closes. Follows the manager's lists, keeping
// the query, and highlights the current preset.
class PresetBrowser : public juce::Component,
                      public juce::ListBoxModel,
                      private PresetManager::Listener
{
public:
    // favouritesFolder: where Favourites.json lives (tests give their own).
    explicit PresetBrowser (EditorContext& context, juce::File favouritesFolder = PresetFavourites::defaultFolder());
    ~PresetBrowser() override;

    // A preset chosen (Return, double-click). Loads it through the manager
    // unless replaced.
    std::function<void (const PresetDocument&)> onChoose;
    // Escape or the close button; whoever shows the panel hides it.
    std::function<void()> onClose;
    // How a favourites problem is told (once); a warning box over the editor
    // unless replaced.
    std::function<void (const juce::String& title, const juce::String& text)> showMessage;
    // The list shown changed (typing, a menu, a star, the manager's lists):
    // the top bar's menu and arrows follow it.
    std::function<void()> onListChanged;
    // True when the list is narrowed by a word, a menu or "Favourites only".
    bool isNarrowed() const noexcept;

    // The user's own presets, managed from the list: "Rename...",
    // "Delete..." and "Show File" under it (F2 and Delete on a row), and the
    // same in a row's right-click menu. Factory rows offer none of them.
    UserPresetActions& presetActions() noexcept { return actions; }
    juce::TextButton& renameButton() noexcept { return renameUser; }
    juce::TextButton& deleteButton() noexcept { return deleteUser; }
    juce::TextButton& showFileButton() noexcept { return showUserFile; }

    // The documents the browser lists, in its order. Valid until the
    // manager's next rescan (presetListChanged).
    std::vector<const PresetDocument*> currentList() const;
    // The document delta steps from the current preset in that list
    // (wrapping); what the top bar's arrows load. Null when the list is empty.
    const PresetDocument* presetAfter (int delta) const;
    // The highlighted row's document, or null.
    const PresetDocument* highlighted() const;
    // Highlights the row of the preset of that name, if shown.
    void highlight (const juce::String& presetName);

    // Gives the keyboard to the search field. Done by itself when the panel
    // becomes visible on screen.
    void focusSearch();
    // Rebuilds the list from the manager (what opening does), keeping the query.
    void refresh();

    // The parts, for the top bar's wiring and for tests.
    juce::TextEditor& searchField() noexcept { return search; }
    juce::ComboBox& categoryMenu() noexcept { return categories; }
    juce::ComboBox& scopeMenu() noexcept { return scopes; }
    juce::ComboBox& sortMenu() noexcept { return order; }
    juce::ToggleButton& favouritesOnlyButton() noexcept { return favouritesOnly; }
    juce::ListBox& list() noexcept { return rows; }
    juce::Rectangle<int> columnHeaders() const noexcept { return headerArea; }
    juce::TextButton& closeButton() noexcept { return close; }
    juce::Label& countLabel() noexcept { return count; }
    PresetFavourites& favourites() noexcept { return store; }
    const PresetQuery& query() const noexcept { return current; }

    // Stars or unstars a row's preset (what F, Space and a click on the star do).
    void toggleFavourite (int row);
    void choose (int row);
    // A row's right-click menu. Its items act on the preset it was made for,
    // found again by identity and file when chosen: the folder's watcher may
    // have moved or removed rows while it was open.
    juce::PopupMenu rowMenu (int row);

    // The list's rows.
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::String getNameForRow (int row) override;
    juce::String getTooltipForRow (int row) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    void deleteKeyPressed (int row) override;
    void selectedRowsChanged (int lastRowSelected) override;

    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;
    void focusOfChildComponentChanged (FocusChangeType) override { repaint(); }
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    // A key handler that runs before the part's own.
    template <class Part>
    struct WithKeys : Part
    {
        using Part::Part;
        std::function<bool (const juce::KeyPress&)> onKey;
        bool keyPressed (const juce::KeyPress& key) override { return (onKey && onKey (key)) || Part::keyPressed (key); }
    };

    void presetListChanged() override;
    void currentPresetChanged (const juce::String& name) override;
    void userPresetRenamed (const juce::String& oldName, const juce::String& newName) override;
    void userPresetDeleted (const juce::String& name) override;
    void favouritesChanged();
    void setFavourite (const juce::String& identity, bool favourite);

    void setUpControls();
    void rebuildMenus();
    void readQueryFromControls();
    void refilter (const juce::String& keepHighlighted);
    void reloadFavourites();
    void tellAboutFavourites();
    bool searchKey (const juce::KeyPress&);
    bool listKey (const juce::KeyPress&);
    void closePanel();
    void setUpManaging();
    void updateManaging();
    void showRowMenu (int row);
    const PresetDocument* ownPresetAt (int row) const;
    juce::String highlightedIdentity() const;
    const PresetEntry* entryAt (int row) const;
    // The listed entry of that identity read from that file (none for a factory preset), or null.
    const PresetEntry* entryFor (const juce::String& identity, const juce::File& file) const;
    int rowOf (const juce::String& identity) const;

    struct Refocus : juce::Timer
    {
        explicit Refocus (PresetBrowser& b) : browser (b) {}
        void timerCallback() override;
        PresetBrowser& browser;
    } refocus { *this };

    PresetManager& manager;
    PresetFavourites store;
    PresetIndex index;
    PresetQuery current;
    std::vector<const PresetEntry*> shown;
    juce::StringArray categoryChoices;
    std::vector<PresetScope> scopeChoices;

    WithKeys<juce::TextEditor> search;
    NamedComboBox categories, scopes, order;
    WithKeys<juce::ToggleButton> favouritesOnly { "Favourites only" };
    WithKeys<juce::ListBox> rows;
    juce::TextButton close { "Close" };
    UserPresetActions actions;
    juce::TextButton renameUser { "Rename..." }, deleteUser { "Delete..." }, showUserFile { "Show File" };
    juce::Label count;
    juce::Rectangle<int> titleArea, sortCaptionArea, headerArea;
};

} // namespace plumora
