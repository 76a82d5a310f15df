/*
 * Carries out rename, delete and show-file for the user's own presets, each looked up by name in
 * the PresetManager. Every step that needs the user goes through the replaceable PresetWindows
 * functions, and the actual work happens in their continuations. A refused rename loops back
 * through renameTo, keeping the original name and what the user typed.
 */
#include "UserPresetActions.h"

namespace plumora
{

UserPresetActions::UserPresetActions (PresetManager& presets) : manager (presets)
{
    // By default a file is revealed through the FileShower. If it cannot show the file, a path box
    // is shown instead, and only when showPath has been set.
    reveal = [this] (const juce::File& file) { shower.show (file); };
    shower.onNotShown = [this] (const juce::File& file)
    {
        if (windows.showPath)
            windows.showPath ("Preset file", "No file manager could show the preset's file. It is here:", file.getFullPathName());
    };
}

bool UserPresetActions::canManage (const PresetManager& manager, const PresetDocument& document)
{
    // True only for a document that is not a factory preset and whose name matches one of the
    // user's presets.
    return ! manager.isFactoryPreset (document) && manager.findUserPreset (document.name) != nullptr;
}

void UserPresetActions::rename (const juce::String& name)
{
    // Unknown names do nothing. The box starts with the stored preset's name.
    if (const auto* own = manager.findUserPreset (name))
        windows.askForName ("Rename Preset", own->name, [this, name] (const juce::String& typed) { renameTo (name, typed); });
}

void UserPresetActions::renameTo (const juce::String& name, const juce::String& typed)
{
    const auto result = manager.renameUserPreset (name, typed);
    // renamed receives the trimmed text, not the raw text that was typed.
    if (result.wasOk() && renamed)
        renamed (typed.trim());
    if (result.failed())
        windows.showMessage ("Preset not renamed", result.getErrorMessage(), [this, name, typed]
        {
            // On failure the name box opens again holding the rejected text, and its answer
            // retries against the original name. This repeats until the rename succeeds or the
            // user cancels.
            windows.askForName ("Rename Preset", typed, [this, name] (const juce::String& again) { renameTo (name, again); });
        });
}

void UserPresetActions::remove (const juce::String& name)
{
    const auto* own = manager.findUserPreset (name);
    if (own == nullptr)
        return;
    // The name is copied so that the question's callback holds a string rather than the pointer
    // returned by findUserPreset.
    const auto shownName = own->name;
    windows.askQuestion ("Delete preset?", "Delete your preset \"" + shownName + "\"? Its file goes to the system's trash where there is one.",
                         "Delete", [this, shownName] (bool deleteIt)
    {
        if (! deleteIt)
            return;
        if (const auto result = manager.deleteUserPreset (shownName); result.failed())
            windows.showMessage ("Preset not deleted", result.getErrorMessage(), [] {});
    });
}

void UserPresetActions::showFile (const juce::String& name)
{
    // A preset whose file is missing from disk is not revealed.
    if (const auto* own = manager.findUserPreset (name); own != nullptr && own->file.existsAsFile())
        reveal (own->file);
}

} // namespace plumora
