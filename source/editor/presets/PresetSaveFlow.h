#pragma once

#include "PresetWindows.h"
#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plumora
{

// What a save dialog was left holding when "Save" was pressed.
struct SaveChoice
{
    juce::String name;
    PresetScope scope = PresetScope::complete;
    int scopeIndex = 0;
    juce::String category;
};

// The conversation after a save dialog's "Save", the same on both pages.
// One window at a time: the dialog is gone when a message or question
// opens, and it comes back (holding what was typed) only once that window
// is dismissed, so no window ever sits behind another one taking the input.
// - a new name saves;
// - the name of one of the user's presets asks "Replace" or "Back";
// - a factory name says factory presets cannot be changed, then goes back;
// - a failed write says which file and why.
class PresetSaveFlow
{
public:
    PresetSaveFlow (PresetManager& manager, juce::String complexity);

    void finish (const SaveChoice& choice);

    // The page's dialog, opened again with the choice it held.
    std::function<void (const SaveChoice&)> reopenDialog;
    // A message box; then runs when it is dismissed.
    std::function<void (const juce::String& title, const juce::String& text, std::function<void()> then)> showMessage;
    // A question with a confirming button and "Back"; answered (true for
    // the confirming button) runs when it is dismissed.
    std::function<void (const juce::String& title, const juce::String& text, const juce::String& confirm, std::function<void (bool)> answered)> askQuestion;

    // The real windows, centred over the editor that holds part.
    void useWindowsOver (juce::Component& part);

private:
    PresetTags tagsFor (const SaveChoice& choice) const;
    void replace (const SaveChoice& choice);

    PresetManager& manager;
    const juce::String complexity;
};

// What the dialog's name field says about the name typed so far: empty for
// a new name.
juce::String nameHint (const PresetManager& manager, const juce::String& typed);

// The category a save dialog suggests for the current sound: the kind a
// timbre chosen on the page names, else the category of the preset the sound
// was loaded from; empty (the list's first) when neither is one offered.
juce::String suggestedCategory (const PresetManager& manager, const juce::String& timbreCategory = {});

} // namespace plumora
