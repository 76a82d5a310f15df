#pragma once

#include "editor/shell/EditorContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace plumora
{

// The oscillator's table menu: the factory tables, the imported table the
// slot plays (under its file's name), and "Import...". Choosing "Import..."
// and dropping a file on the frame display take the same road.
namespace WavetableMenu
{
    constexpr int kPlayingUserTableItem = 100;
    constexpr int kImportItem = 101;

    // Fills menu for a slot playing the table playingId.
    void fill (juce::ComboBox& menu, const std::string& playingId);
    // The item showing playingId (0: none, for an id the menu cannot list).
    int itemFor (const std::string& playingId);
    // An imported table's name, as the menu lists it.
    juce::String userTableLabel (const std::string& playingId);

    // What choosing an item does: a factory table is installed; "Import..."
    // asks for a file (askForFile calls back with the chosen one) and imports it.
    void choose (const EditorContext& context, int slot, int item,
                 const std::function<void (std::function<void (const juce::File&)>)>& askForFile);

    // The one road of a chosen or dropped file.
    void importFile (const EditorContext& context, int slot, const juce::File& file);
}

} // namespace plumora
