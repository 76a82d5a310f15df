// The browser's keys: the search field's, the list's and the panel's own.
#include "PresetBrowser.h"

namespace plumora
{
namespace
{
bool isStarKey (const juce::KeyPress& key)
{
    if (key.getModifiers().isCommandDown() || key.getModifiers().isAltDown())
        return false;
    return key.isKeyCode (juce::KeyPress::spaceKey) || juce::CharacterFunctions::toUpperCase (key.getKeyCode()) == 'F';
}
} // namespace

// Keys ---------------------------------------------------------------------------

bool PresetBrowser::searchKey (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        closePanel();
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::returnKey))
    {
        // Typing then Return plays the best match: the highlighted row, else the first.
        choose (rows.getSelectedRow() >= 0 ? rows.getSelectedRow() : 0);
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::downKey))
    {
        if (shown.empty())
            return true;
        if (rows.getSelectedRow() < 0)
            rows.selectRow (0);
        rows.grabKeyboardFocus();
        return true;
    }
    return false;
}

bool PresetBrowser::listKey (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        closePanel();
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::upKey) && rows.getSelectedRow() <= 0)
    {
        search.grabKeyboardFocus();
        return true;
    }
    if (isStarKey (key))
    {
        toggleFavourite (rows.getSelectedRow());
        return true;
    }
    if (key.isKeyCode (juce::KeyPress::F2Key))
    {
        if (const auto* own = ownPresetAt (rows.getSelectedRow()))
            actions.rename (own->name);
        return true;
    }
    return false; // the list's own: arrows, pages, Home, End, Return
}

bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (key.isKeyCode (juce::KeyPress::escapeKey))
    {
        closePanel();
        return true;
    }
    return false;
}

} // namespace plumora
