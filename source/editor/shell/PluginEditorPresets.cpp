// The top bar's preset menu and arrows, and the browser beside them: the
// menu lists what the browser narrows to, and both follow the preset manager.

#include "PluginEditor.h"

#include "OnMessageThread.h"
#include "editor/controls/Accessibility.h"
#include "processor/PluginProcessor.h"

using namespace plumora;

void PlumoraAudioProcessorEditor::refreshPresetList()
{
    menuOutOfDate = false;
    presetBox.clear (juce::dontSendNotification);
    menuPresets = browser != nullptr && browser->isNarrowed()
                      ? browser->currentList()
                      : plugin.presets().getPresetsForScope (PresetScope::complete, {}, plugin.uiMode() == 1);
    for (std::size_t i = 0; i < menuPresets.size(); ++i)
        if (menuPresets[i]->name.isNotEmpty())
            presetBox.addItem (menuPresets[i]->name, static_cast<int> (i) + 1);
    selectPresetNamed (plugin.getCurrentPresetName());
}

void PlumoraAudioProcessorEditor::showBrowser (bool shouldShow)
{
    if (shouldShow)
    {
        browser->toFront (false);
        browser->setVisible (true); // takes the keys into its search field
    }
    else if (browser->isVisible())
    {
        browser->setVisible (false);
        returnKeysToKeyboard (keyboard);
    }
    browse.setToggleState (shouldShow, juce::dontSendNotification);
}

// A name the menu does not list (a filter or effects preset just saved or
// loaded) is shown as the menu's text, so the menu and the preset bar never
// name different sounds.
void PlumoraAudioProcessorEditor::selectPresetNamed (const juce::String& name)
{
    for (int i = 0; i < presetBox.getNumItems(); ++i)
        if (presetBox.getItemText (i) == name)
        {
            presetBox.setSelectedItemIndex (i, juce::dontSendNotification);
            return;
        }
    presetBox.setText (name, juce::dontSendNotification);
}

// The item's id is its place in the list (a nameless entry leaves a gap in
// the menu), so the id, not the menu position, says which preset it is. A
// list that shrank since the menu was filled makes the choice do nothing.
void PlumoraAudioProcessorEditor::loadChosenPreset()
{
    const int position = presetBox.getSelectedId() - 1;
    if (position >= 0 && position < static_cast<int> (menuPresets.size()))
        context.loadPreset (*menuPresets[static_cast<std::size_t> (position)]);
}

int PlumoraAudioProcessorEditor::steppedIndex (int count, int selected, int delta) noexcept
{
    if (count <= 0)
        return -1;
    const int from = delta < 0 ? (selected < 0 ? -1 : selected + delta) : (selected < 0 ? 0 : selected + delta);
    return (count + (from % count)) % count;
}

void PlumoraAudioProcessorEditor::stepPreset (int delta)
{
    if (menuOutOfDate)
        refreshPresetList();
    const int index = steppedIndex (presetBox.getNumItems(), presetBox.getSelectedItemIndex(), delta);
    if (index >= 0)
        presetBox.setSelectedItemIndex (index, juce::sendNotificationSync);
}

void PlumoraAudioProcessorEditor::currentPresetChanged (const juce::String& name)
{
    onMessageThread (*this, [this, name] { selectPresetNamed (name); });
}

void PlumoraAudioProcessorEditor::presetListChanged()
{
    onMessageThread (*this, [this] { refreshPresetList(); });
}
