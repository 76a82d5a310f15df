#include "PresetSaveFlow.h"

#include "PresetMessages.h"

#include <juce_audio_processors/juce_audio_processors.h>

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
    if (typed.name.isEmpty())
        return;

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
    if (manager.savePreset (typed.name, tagsFor (typed), typed.scope) == juce::File())
        showMessage ("Preset not saved", notWrittenText (PresetManager::userPresetFile (typed.name, typed.scope)), [] {});
}

void PresetSaveFlow::replace (const SaveChoice& choice)
{
    const auto* own = manager.findUserPreset (choice.name);
    const auto file = own != nullptr ? own->file : PresetManager::userPresetFile (choice.name, choice.scope);
    if (manager.replaceUserPreset (choice.name, tagsFor (choice), choice.scope) == juce::File())
        showMessage ("Preset not saved", notWrittenText (file), [] {});
}

void PresetSaveFlow::useWindowsOver (juce::Component& part)
{
    // Boxes belong to the editor (its look, centred over it), not to the
    // host's window around it.
    juce::Component::SafePointer<juce::Component> safe (&part);
    const auto editor = [safe]() -> juce::Component*
    {
        if (safe == nullptr)
            return nullptr;
        if (auto* pluginWindow = safe->findParentComponentOfClass<juce::AudioProcessorEditor>())
            return pluginWindow;
        return safe->getTopLevelComponent();
    };
    showMessage = [editor] (const juce::String& title, const juce::String& text, std::function<void()> then)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (title).withMessage (text).withButton ("OK").withAssociatedComponent (editor()),
                                      [then, shown = juce::Component::SafePointer<juce::Component> (editor())] (int)
                                      {
                                          redrawUnder (shown);
                                          then();
                                      });
    };
    askQuestion = [editor] (const juce::String& title, const juce::String& text, const juce::String& confirm, std::function<void (bool)> answered)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::QuestionIcon)
                                          .withTitle (title).withMessage (text).withButton (confirm).withButton ("Back")
                                          .withAssociatedComponent (editor()),
                                      [answered, shown = juce::Component::SafePointer<juce::Component> (editor())] (int result)
                                      {
                                          redrawUnder (shown);
                                          answered (result == 1);
                                      });
    };
}

juce::String nameHint (const PresetManager& manager, const juce::String& typed)
{
    if (const auto* own = manager.findUserPreset (typed))
        return "\"" + own->name + "\" is one of your presets: saving asks before replacing it.";
    if (manager.isNameTaken (typed))
        return "\"" + typed.trim() + "\" is a factory preset: please choose another name.";
    return {};
}

} // namespace plumora
