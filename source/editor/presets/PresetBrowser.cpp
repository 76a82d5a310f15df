/*
 * Builds the preset panel. The constructor wires the callbacks, sets up the controls and the
 * user-preset tools, registers with the manager and fills the list. Data runs from the manager's
 * factory and user lists into a PresetIndex marked with the favourites store's identities.
 * refilter reads the controls into the query, asks the index for matching entries, keeps them as
 * pointers in shown, and then updates the list, the count and the tools. Because shown points into
 * index, the highlighted identity is read before index is replaced and is found again by identity
 * afterwards. Manager notifications reach the list only through onMessageThread.
 */
#include "PresetBrowser.h"

#include "PresetBrowserRows.h"
#include "PresetMessages.h"
#include "editor/look/Palette.h"
#include "editor/look/PlumoraLookAndFeel.h"
#include "editor/shell/OnMessageThread.h"

#include <algorithm>

namespace plumora
{
namespace
{
// Combo box ids: id 1 is the "All" item, and the choice at position i in categoryChoices or
// scopeChoices takes id kFirstChoiceItem + i. Subtracting 2 from an id gives the position back;
// for example, the third category has id 4 and maps to categoryChoices[2].
constexpr int kAllItem = 1; // "All categories", "All scopes"
constexpr int kFirstChoiceItem = 2;
constexpr int kSortByName = 1, kSortByCategory = 2;
constexpr int kRowHeight = 26;
} // namespace

// The manager and the user-preset actions both work on editorContext.presets(); the favourites
// store is given the folder.
PresetBrowser::PresetBrowser (EditorContext& editorContext, juce::File favouritesFolder)
    : manager (editorContext.presets()), store (std::move (favouritesFolder)), actions (editorContext.presets())
{
    // The lambda holds editorContext by reference, so the context has to outlive this panel for a
    // choice to load.
    onChoose = [&editorContext] (const PresetDocument& document) { editorContext.loadPreset (document); };
    // The dialogs of the rename, delete and show actions appear over this panel.
    actions.windows.useWindowsOver (*this);
    actions.renamed = [this] (const juce::String& newName) { highlight (newName); };
    // The default message box passes an empty completion callback, so nothing follows when it is
    // dismissed.
    showMessage = [this] (const juce::String& title, const juce::String& text) { actions.windows.showMessage (title, text, [] {}); };
    // The controls must exist before setUpManaging and refresh, because refilter and
    // updateManaging read the menus, the toggle and the list selection.
    setUpControls();
    setUpManaging();
    manager.addListener (this);
    refresh();
    // Runs after refresh because highlight searches shown, which refresh has just filled.
    highlight (manager.getCurrentPresetName());
}

// Unregisters so the manager never calls into a destroyed panel.
PresetBrowser::~PresetBrowser() { manager.removeListener (this); }

void PresetBrowser::setUpControls()
{
    setTitle ("Preset browser");
    setDescription ("Type to find a preset. Down moves into the list, Return plays the highlighted preset, F stars it, Escape closes.");
    // Tab goes round the panel's controls while it is open.
    setFocusContainerType (FocusContainerType::keyboardFocusContainer);

    search.setTitle ("Search presets");
    search.setDescription ("Every word must occur in a preset's name, category, tags, or Factory or User");
    search.setTextToShowWhenEmpty ("Search names, categories, tags, Factory or User", palette::textDim);
    search.setFont (palette::font (15.0f));
    search.onTextChange = [this] { refilter (highlightedIdentity()); };
    search.onKey = [this] (const juce::KeyPress& key) { return searchKey (key); };

    categories.setTitle ("Category");
    scopes.setTitle ("Scope");
    order.setTitle ("Sort by");
    order.addItem ("Name", kSortByName);
    order.addItem ("Category", kSortByCategory);
    order.setSelectedId (kSortByName, juce::dontSendNotification);
    // Any change of category, scope or order reruns the filter, keeping the highlighted preset
    // selected if it is still listed.
    for (auto* menu : { &categories, &scopes, &order })
        menu->onChange = [this] { refilter (highlightedIdentity()); };

    favouritesOnly.setTitle ("Favourites only");
    favouritesOnly.setDescription ("Lists only the presets with a star");
    favouritesOnly.onClick = [this] { refilter (highlightedIdentity()); };
    // Space ticks it, as a check box does (the framework's buttons take Return only).
    favouritesOnly.onKey = [this] (const juce::KeyPress& key)
    {
        // Returning false lets WithKeys fall through to the toggle button's own key handling.
        if (! key.isKeyCode (juce::KeyPress::spaceKey))
            return false;
        favouritesOnly.triggerClick();
        return true;
    };

    rows.setTitle ("Presets");
    rows.setDescription ("Return plays the highlighted preset, F or Space stars it, Up from the first row goes back to the search");
    rows.setRowHeight (kRowHeight);
    rows.setModel (this);
    rows.setOutlineThickness (1);
    rows.onKey = [this] (const juce::KeyPress& key) { return listKey (key); };

    close.setTitle ("Close preset browser");
    close.onClick = [this] { closePanel(); };

    count.setTitle ("Presets shown");
    count.setJustificationType (juce::Justification::centredLeft);
    count.setFont (palette::font (13.0f));

    // Explicit orders 1 to 10 fix the Tab sequence: search, the three menus, favourites, the list,
    // the three tools, then close. The count label is added without keyboard focus.
    int focusOrder = 1;
    for (juce::Component* part : { static_cast<juce::Component*> (&search), static_cast<juce::Component*> (&categories),
                                   static_cast<juce::Component*> (&scopes), static_cast<juce::Component*> (&order),
                                   static_cast<juce::Component*> (&favouritesOnly), static_cast<juce::Component*> (&rows),
                                   static_cast<juce::Component*> (&renameUser), static_cast<juce::Component*> (&deleteUser),
                                   static_cast<juce::Component*> (&showUserFile), static_cast<juce::Component*> (&close) })
    {
        part->setExplicitFocusOrder (focusOrder++);
        part->setWantsKeyboardFocus (true);
        addAndMakeVisible (*part);
    }
    addAndMakeVisible (count);
}

void PresetBrowser::refresh()
{
    // The rows point into the old index: what is highlighted is read first.
    const auto keep = highlightedIdentity();
    // shown holds pointers into index, so it is emptied before index is reassigned and refilter
    // fills it again.
    shown.clear();
    index = PresetIndex (manager.getFactoryPresets(), manager.getUserPresets());
    index.markFavourites (store.identities());
    // Must come before refilter, because readQueryFromControls maps menu ids through
    // categoryChoices and scopeChoices, which are rebuilt here.
    rebuildMenus();
    refilter (keep);
}

// The menus offer what the lists hold; a choice that is still there stays.
void PresetBrowser::rebuildMenus()
{
    // The old choice is taken from the query because clear() below empties the combo box.
    const auto chosenCategory = current.category;
    categoryChoices = index.categories();
    categories.clear (juce::dontSendNotification);
    categories.addItem ("All categories", kAllItem);
    for (int i = 0; i < categoryChoices.size(); ++i)
        categories.addItem (categoryChoices[i], kFirstChoiceItem + i);
    // The lookup ignores case. If the chosen category now sits at position 3, it gets id 5; if it
    // is gone, "All categories" is selected instead.
    const int categoryIndex = categoryChoices.indexOf (chosenCategory, true);
    categories.setSelectedId (categoryIndex >= 0 ? kFirstChoiceItem + categoryIndex : kAllItem, juce::dontSendNotification);

    scopeChoices = index.scopes();
    // "Complete" is always offered, and is put first when no listed preset has that scope.
    if (std::find (scopeChoices.begin(), scopeChoices.end(), PresetScope::complete) == scopeChoices.end())
        scopeChoices.insert (scopeChoices.begin(), PresetScope::complete);
    scopes.clear (juce::dontSendNotification);
    scopes.addItem ("All scopes", kAllItem);
    int chosenScope = kAllItem;
    for (std::size_t i = 0; i < scopeChoices.size(); ++i)
    {
        const int id = kFirstChoiceItem + static_cast<int> (i);
        scopes.addItem (scopeDisplayName (scopeChoices[i]), id);
        // current.scope is an optional, and it matches here only when it holds this scope; an
        // empty query keeps "All scopes".
        if (current.scope == scopeChoices[i])
            chosenScope = id;
    }
    scopes.setSelectedId (chosenScope, juce::dontSendNotification);
}

void PresetBrowser::readQueryFromControls()
{
    current.text = search.getText();
    // "All" (id 1) gives -1 and no selection (id 0) gives -2; both leave the category empty. Any
    // other id indexes categoryChoices, which rebuildMenus keeps in step with the box.
    const int category = categories.getSelectedId() - kFirstChoiceItem;
    current.category = category >= 0 ? categoryChoices[category] : juce::String();
    // jmax keeps the value non-negative before the unsigned cast. The id check then rejects "All"
    // and no selection, and the size check rejects ids past the list. For example, id 3 gives
    // scopeChoices[1].
    const auto scope = static_cast<std::size_t> (juce::jmax (0, scopes.getSelectedId() - kFirstChoiceItem));
    current.scope = scopes.getSelectedId() >= kFirstChoiceItem && scope < scopeChoices.size() ? std::optional (scopeChoices[scope]) : std::nullopt;
    // Any id other than the category one, including no selection, sorts by name.
    current.order = order.getSelectedId() == kSortByCategory ? PresetOrder::category : PresetOrder::name;
    current.favouritesOnly = favouritesOnly.getToggleState();
}

// One keystroke's work: the scan, and the list shown again with the
// preset keep names highlighted where it is still listed.
void PresetBrowser::refilter (const juce::String& keep)
{
    readQueryFromControls();
    shown = index.search (current);
    // The list re-reads getNumRows only after shown is replaced, so that rows never outnumber
    // entries.
    rows.updateContent();
    // keep is an identity, not a display name, so the same preset is found again even if it moved
    // in the new order.
    const int row = rowOf (keep);
    if (row >= 0)
        rows.selectRow (row);
    else
        rows.deselectAllRows();
    rows.repaint();
    // The count covers every entry in the index, for example "12 of 340 presets".
    count.setText (presetCountText (shown.size(), index.entries().size()), juce::dontSendNotification);
    announceValueChange (count);
    // The highlight may have changed or vanished, so the tools are enabled again for the new one.
    updateManaging();
    if (onListChanged)
        onListChanged();
}

void PresetBrowser::reloadFavourites()
{
    // The store reloads first, then its identities mark the index, and the filter reruns because
    // "Favourites only" depends on the stars.
    store.reload();
    index.markFavourites (store.identities());
    refilter (highlightedIdentity());
}

void PresetBrowser::tellAboutFavourites()
{
    // Nothing is shown when the notice is empty or no showMessage is set.
    if (const auto notice = store.takeNotice(); notice.isNotEmpty() && showMessage)
        showMessage ("Favourites", notice);
}

void PresetBrowser::toggleFavourite (int row)
{
    // A row outside shown, such as -1 when nothing is highlighted, does nothing.
    if (const auto* entry = entryAt (row))
        setFavourite (entry->identity, ! store.contains (entry->identity));
}

void PresetBrowser::setFavourite (const juce::String& identity, bool favourite)
{
    // The row is taken before the change, so that in a favourites-only list the neighbour can be
    // highlighted. Unstarring row 4 of 6 leaves 5 rows, and row min(4, 4) = 4 (the next preset,
    // moved up) is selected. Unstarring row 5 of 6 also selects row 4.
    const int row = rowOf (identity);
    store.setFavourite (identity, favourite);
    // The store read the file again: other instances' stars show up too.
    index.markFavourites (store.identities());
    if (current.favouritesOnly)
    {
        // The row may leave the list: the one that takes its place is highlighted.
        refilter (identity);
        // Applies only when the list is not empty, nothing got selected and the preset had been
        // shown.
        if (! shown.empty() && rows.getSelectedRow() < 0 && row >= 0)
            rows.selectRow (juce::jmin (row, static_cast<int> (shown.size()) - 1));
    }
    // Outside favourites-only the list keeps its rows and only the drawn star changes, so a
    // repaint is enough.
    rows.repaint();
    tellAboutFavourites();
}

// A rename or a delete made here: the star follows the preset, not its old name.
void PresetBrowser::userPresetRenamed (const juce::String& oldName, const juce::String& newName)
{
    // Both identities are built with the user origin, since only user presets are renamed here.
    store.followRename (presetIdentity (oldName, PresetOrigin::user), presetIdentity (newName, PresetOrigin::user));
    favouritesChanged();
}

void PresetBrowser::userPresetDeleted (const juce::String& name)
{
    store.forget (presetIdentity (name, PresetOrigin::user));
    favouritesChanged();
}

// Shared by rename and delete: the stars are marked again, the list is refiltered with the
// highlight kept, and any favourites notice is shown.
void PresetBrowser::favouritesChanged()
{
    index.markFavourites (store.identities());
    refilter (highlightedIdentity());
    tellAboutFavourites();
}

void PresetBrowser::choose (int row)
{
    // Does nothing for a row outside the list or when onChoose is unset.
    if (const auto* entry = entryAt (row); entry != nullptr && onChoose)
        onChoose (*entry->document);
}

void PresetBrowser::closePanel()
{
    if (onClose)
        onClose(); // may delete this panel: nothing after it
}

std::vector<const PresetDocument*> PresetBrowser::currentList() const
{
    // Keeps the order of shown, so the top bar steps through presets in the order the list
    // displays them.
    std::vector<const PresetDocument*> documents;
    documents.reserve (shown.size());
    for (const auto* entry : shown)
        documents.push_back (entry->document);
    return documents;
}

const PresetDocument* PresetBrowser::presetAfter (int delta) const
{
    // Steps from the manager's current preset, not from the highlighted row.
    return presetAfterStep (currentList(), manager.getCurrentPresetName(), delta);
}

const PresetDocument* PresetBrowser::highlighted() const
{
    // getSelectedRow returns -1 when nothing is selected, and entryAt turns that into null.
    const auto* entry = entryAt (rows.getSelectedRow());
    return entry != nullptr ? entry->document : nullptr;
}

void PresetBrowser::highlight (const juce::String& presetName)
{
    // Matches by display name only, and the first listed match wins. If the name is not shown, the
    // selection stays as it was.
    for (std::size_t row = 0; row < shown.size(); ++row)
        if (shown[row]->document->name == presetName)
        {
            rows.selectRow (static_cast<int> (row));
            return;
        }
}

void PresetBrowser::focusSearch()
{
    // Focus is taken only while the field is on screen; Refocus tries again after opening.
    if (search.isShowing())
        search.grabKeyboardFocus();
}

juce::String PresetBrowser::highlightedIdentity() const
{
    const auto* entry = entryAt (rows.getSelectedRow());
    return entry != nullptr ? entry->identity : juce::String();
}

const PresetEntry* PresetBrowser::entryAt (int row) const
{
    // The bounds check also covers -1, which means no selection.
    return row >= 0 && row < static_cast<int> (shown.size()) ? shown[static_cast<std::size_t> (row)] : nullptr;
}

const PresetEntry* PresetBrowser::entryFor (const juce::String& identity, const juce::File& file) const
{
    // Searches the whole index, not just shown, so a menu item still works after the filter
    // changed. The file must also match, so a preset that has taken the identity from another file
    // is not acted on.
    for (const auto& entry : index.entries())
        if (entry.identity == identity && entry.document->file == file)
            return &entry;
    return nullptr;
}

int PresetBrowser::rowOf (const juce::String& identity) const
{
    // Returns -1 when the preset is filtered out or not in the index.
    for (std::size_t row = 0; row < shown.size(); ++row)
        if (shown[row]->identity == identity)
            return static_cast<int> (row);
    return -1;
}

// The list's rows ------------------------------------------------------------------

int PresetBrowser::getNumRows() { return static_cast<int> (shown.size()); }

void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // Rows outside shown paint nothing.
    if (const auto* entry = entryAt (row))
        paintPresetRow (g, *entry, width, height, selected);
}

juce::String PresetBrowser::getNameForRow (int row)
{
    const auto* entry = entryAt (row);
    return entry != nullptr ? spokenPresetRow (*entry) : juce::String();
}

juce::String PresetBrowser::getTooltipForRow (int) { return "Double-click or Return plays it; click the star, or press F, to mark a favourite"; }

void PresetBrowser::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    // A popup-menu click opens the row menu instead of toggling a star.
    if (event.mods.isPopupMenu())
    {
        showRowMenu (row);
        return;
    }
    // Uses the same column geometry as paintPresetRow, so only clicks inside the drawn star column
    // toggle the favourite.
    if (presetRowColumns (rows.getVisibleRowWidth(), rows.getRowHeight()).star.contains (event.getPosition()))
        toggleFavourite (row);
}

void PresetBrowser::listBoxItemDoubleClicked (int row, const juce::MouseEvent& event)
{
    // A double-click on the star column does not load the preset.
    if (! presetRowColumns (rows.getVisibleRowWidth(), rows.getRowHeight()).star.contains (event.getPosition()))
        choose (row);
}

void PresetBrowser::returnKeyPressed (int row) { choose (row); }

// The manager ------------------------------------------------------------------------

void PresetBrowser::presetListChanged()
{
    // The rebuild runs through onMessageThread, tied to this component, rather than inside the
    // manager's call.
    onMessageThread (*this, [this] { refresh(); });
}

void PresetBrowser::currentPresetChanged (const juce::String& name)
{
    // name is captured by value because the lambda can run after this call has returned.
    onMessageThread (*this, [this, name] { highlight (name); });
}

// Showing and layout ------------------------------------------------------------------

// Opening again takes in stars another instance set meanwhile, tells of a
// favourites problem, and puts the keyboard in the search field.
void PresetBrowser::visibilityChanged()
{
    // Only becoming visible does work; hiding does nothing.
    if (! isVisible())
        return;
    reloadFavourites();
    tellAboutFavourites();
    focusSearch();
    // In a host's window the click that opened the panel can hand the window
    // the system's focus only afterwards, and the framework then gives the
    // keys back to what had them before (the on-screen keyboard): typing
    // played notes. Once that has settled, the search field takes them again.
    refocus.startTimer (200);
}

void PresetBrowser::Refocus::timerCallback()
{
    // One-shot: the timer stops on its first tick.
    stopTimer();
    // hasKeyboardFocus(true) also counts child components, so if the user has already moved to
    // another control in the panel, focus is not taken back.
    if (browser.isShowing() && ! browser.hasKeyboardFocus (true))
        browser.focusSearch();
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    PlumoraLookAndFeel::drawSectionPanel (g, bounds);
    g.setColour (palette::line);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f, 1.0f);

    g.setColour (palette::text);
    g.setFont (palette::font (18.0f));
    g.drawText ("Presets", titleArea, juce::Justification::centredLeft, true);
    PlumoraLookAndFeel::drawSectionHeader (g, "Sort by", sortCaptionArea);
    // The header spans the list's visible row width, the same width rows are painted with, so the
    // column titles line up with the cells.
    paintPresetHeader (g, headerArea.withWidth (rows.getVisibleRowWidth()));
    // Around the column headers and the rows: the list as a whole, its
    // outline in the gaps about it, never across the headers' text.
    if (rows.hasKeyboardFocus (true))
        PlumoraLookAndFeel::drawFocusOutline (g, rows.getBounds().getUnion (headerArea).toFloat().expanded (2.0f));
}

void PresetBrowser::resized()
{
    // Fixed bands are taken from the top and bottom: 28 + 8 + 28 + 8 + 20 for the title, filters
    // and header, and 26 + 6 for the tools. On a 600-pixel-high panel, 580 inside the margin, the
    // rows get 456.
    auto area = getLocalBounds().reduced (10);
    auto top = area.removeFromTop (28);
    close.setBounds (top.removeFromRight (80));
    titleArea = top;
    area.removeFromTop (8);

    // The filters take fixed widths from the right, 646 pixels with their gaps, and search gets
    // the rest. On a panel 900 wide (880 inside), search is 234 wide.
    auto filters = area.removeFromTop (28);
    favouritesOnly.setBounds (filters.removeFromRight (130));
    filters.removeFromRight (8);
    order.setBounds (filters.removeFromRight (120));
    // This is the space where paint draws the "Sort by" caption, just left of the sort menu.
    sortCaptionArea = filters.removeFromRight (46);
    filters.removeFromRight (8);
    scopes.setBounds (filters.removeFromRight (150));
    filters.removeFromRight (6);
    categories.setBounds (filters.removeFromRight (170));
    filters.removeFromRight (8);
    search.setBounds (filters);

    area.removeFromTop (8);
    headerArea = area.removeFromTop (20);
    auto bottom = area.removeFromBottom (26);
    showUserFile.setBounds (bottom.removeFromRight (90));
    bottom.removeFromRight (6);
    deleteUser.setBounds (bottom.removeFromRight (90));
    bottom.removeFromRight (6);
    renameUser.setBounds (bottom.removeFromRight (90));
    // The count takes whatever is left of the three 90-pixel buttons and their two gaps.
    count.setBounds (bottom);
    area.removeFromBottom (6);
    rows.setBounds (area);
}

} // namespace plumora
