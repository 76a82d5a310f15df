/*
 * Takes a dialog's SaveChoice and decides, by its trimmed name, whether to ask about replacing the
 * user's own preset, refuse a factory name, or save. All windows go through the showMessage,
 * askQuestion and reopenDialog function members, which must be set before finish runs:
 * useWindowsOver sets the first two and the page sets reopenDialog. Declining a replace, or being
 * told a name is taken, reopens the dialog with the trimmed choice. Each saved preset is tagged
 * with the chosen category and the complexity given at construction.
 */
#include "PresetSaveFlow.h"

#include "PresetMessages.h"

namespace plumora
{

PresetSaveFlow::PresetSaveFlow (PresetManager& presets, juce::String complexityTag)
    : manager (presets), complexity (std::move (complexityTag))
{
}

PresetTags PresetSaveFlow::tagsFor (const SaveChoice& choice) const
{
    PresetTags tags;
    tags.category = choice.category;
    tags.complexity = complexity;
    return tags;
}

void PresetSaveFlow::finish (const SaveChoice& choice)
{
    auto typed = choice;
    typed.name = choice.name.trim();
    // A name that is empty or only spaces ends the flow silently: no message, and no dialog again.
    if (typed.name.isEmpty())
        return;

    // This is checked before isNameTaken, in the same order as nameHint, so the hint under the
    // field and what "Save" does agree.
    if (const auto* own = manager.findUserPreset (typed.name))
    {
        askQuestion ("Replace preset?", replaceQuestionText (own->name), "Replace", [this, typed] (bool replaceIt)
        {
            if (replaceIt)
                replace (typed);
            else
                reopenDialog (typed);
        });
        return;
    }
    if (manager.isNameTaken (typed.name))
    {
        showMessage ("Name already in use", nameTakenText (typed.name), [this, typed] { reopenDialog (typed); });
        return;
    }
    // An empty File from savePreset means the write failed. The message names the path from
    // userPresetFile for this name and scope.
    if (manager.savePreset (typed.name, tagsFor (typed), typed.scope) == juce::File())
        showMessage ("Preset not saved", notWrittenText (PresetManager::userPresetFile (typed.name, typed.scope)), [] {});
}

void PresetSaveFlow::replace (const SaveChoice& choice)
{
    const auto* own = manager.findUserPreset (choice.name);
    // The path is taken before replacing, from the existing preset if there is one, so a failure
    // names the file it tried to overwrite.
    const auto file = own != nullptr ? own->file : PresetManager::userPresetFile (choice.name, choice.scope);
    if (manager.replaceUserPreset (choice.name, tagsFor (choice), choice.scope) == juce::File())
        showMessage ("Preset not saved", notWrittenText (file), [] {});
}

void PresetSaveFlow::useWindowsOver (juce::Component& part)
{
    PresetWindows windows;
    windows.useWindowsOver (part);
    // Only the message and question windows are taken from PresetWindows. reopenDialog stays
    // whatever the page set.
    showMessage = windows.showMessage;
    askQuestion = windows.askQuestion;
}

juce::String nameHint (const PresetManager& manager, const juce::String& typed)
{
    if (const auto* own = manager.findUserPreset (typed))
        return "\"" + own->name + "\" is one of your presets: saving asks before replacing it.";
    if (manager.isNameTaken (typed))
        return "\"" + typed.trim() + "\" is a factory preset: please choose another name.";
    return {};
}

juce::String suggestedCategory (const PresetManager& manager, const juce::String& timbreCategory)
{
    // A timbre's category names the kind of sound ("FM Bass" is a bass).
    for (const auto& category : presetCategories)
        if (timbreCategory == category || timbreCategory.endsWith (" " + category))
            return category;
    const auto name = manager.getCurrentPresetName();
    // Otherwise the first preset in getAllPresets whose name is the current preset's name gives
    // its category, but only if that category is one the dialog offers.
    for (const auto* document : manager.getAllPresets())
        if (document->name == name && presetCategories.contains (document->tags.category))
            return document->tags.category;
    return {};
}

} // namespace plumora
