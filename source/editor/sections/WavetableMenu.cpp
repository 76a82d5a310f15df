/*
 * Builds and reads the oscillator's table menu. Factory tables take item ids 1 up to their count,
 * in the order of factoryWavetableNames. An imported table that the slot plays takes
 * kPlayingUserTableItem, and "Import..." takes kImportItem. fill and itemFor share this numbering,
 * and choose maps an id back to a factory name or to the file request, whose answer reaches
 * importFile.
 */
#include "WavetableMenu.h"

#include "dsp/FactoryWavetables.h"

#include <algorithm>

namespace plumora::WavetableMenu
{
namespace
{
// "factory:analog_stack" is listed as "analog stack".
juce::String factoryLabel (const std::string& name)
{
    // With (false, false) the prefix itself is dropped and is matched case-sensitively.
    return juce::String (name).fromFirstOccurrenceOf ("factory:", false, false).replaceCharacter ('_', ' ');
}

bool isUserTable (const std::string& id) { return juce::String (id).startsWith ("user:"); }
} // namespace

juce::String userTableLabel (const std::string& playingId)
{
    return juce::String (playingId).fromFirstOccurrenceOf ("user:", false, false);
}

void fill (juce::ComboBox& menu, const std::string& playingId)
{
    menu.clear (juce::dontSendNotification);
    const auto& names = factoryWavetableNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        menu.addItem (factoryLabel (names[i]), static_cast<int> (i) + 1);
    menu.addSeparator();
    if (isUserTable (playingId))
        menu.addItem (userTableLabel (playingId), kPlayingUserTableItem);
    menu.addItem ("Import...", kImportItem);
    // An id the menu cannot list gives 0, which leaves nothing selected.
    menu.setSelectedId (itemFor (playingId), juce::dontSendNotification);
}

int itemFor (const std::string& playingId)
{
    if (isUserTable (playingId))
        return kPlayingUserTableItem;
    const auto& names = factoryWavetableNames();
    const auto found = std::find (names.begin(), names.end(), playingId);
    // The third factory name, at offset 2, gives item 3.
    return found == names.end() ? 0 : static_cast<int> (found - names.begin()) + 1;
}

void choose (const EditorContext& context, int slot, int item,
             const std::function<void (std::function<void (const juce::File&)>)>& askForFile)
{
    const auto& names = factoryWavetableNames();
    if (item >= 1 && item <= static_cast<int> (names.size()))
        context.setFactoryWavetable (slot, names[static_cast<std::size_t> (item - 1)]);
    else if (item == kImportItem && askForFile)
        askForFile ([&context, slot] (const juce::File& file)
        {
            // A default-constructed File imports nothing.
            if (file != juce::File())
                importFile (context, slot, file);
        });
}

void importFile (const EditorContext& context, int slot, const juce::File& file)
{
    context.importWavetable (slot, file);
}

} // namespace plumora::WavetableMenu
