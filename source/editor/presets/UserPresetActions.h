#pragma once

#include "FileShower.h"
#include "PresetWindows.h"
#include "presets/PresetManager.h"

namespace plumora
{

// Managing one of the user's own presets: renaming it (a box holding its
// name; a refused name says why and asks again, holding what was typed),
// deleting it (after a question) and showing its file in the system's file
// manager. Factory presets offer none of these.
class UserPresetActions
{
public:
    explicit UserPresetActions (PresetManager& manager);

    static bool canManage (const PresetManager& manager, const PresetDocument& document);

    void rename (const juce::String& name);
    void remove (const juce::String& name);
    void showFile (const juce::String& name);

    PresetWindows windows;
    // Told the new name after a rename (the browser keeps it highlighted).
    std::function<void (const juce::String&)> renamed;
    // How a file is shown (in the file manager, or where there is none a
    // message naming it); tests replace it.
    std::function<void (const juce::File&)> reveal;
    FileShower& fileShower() noexcept { return shower; }

private:
    void renameTo (const juce::String& name, const juce::String& typed);

    PresetManager& manager;
    FileShower shower;
};

} // namespace plumora
