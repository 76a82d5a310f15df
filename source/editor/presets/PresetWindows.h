#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plumora
{

// The small windows the preset tools open over the editor: a message, a
// question, a name to type. Each is replaceable, so tests answer them; the
// real ones are modal boxes with the editor's look, one at a time, and run
// their continuation only once dismissed.
struct PresetWindows
{
    // A message box; then runs when it is dismissed.
    std::function<void (const juce::String& title, const juce::String& text, std::function<void()> then)> showMessage;
    // A question with a confirming button and "Back"; answered (true for
    // the confirming button) runs when it is dismissed.
    std::function<void (const juce::String& title, const juce::String& text, const juce::String& confirm, std::function<void (bool)> answered)> askQuestion;
    // A box with one name field holding name (selected), "OK" and "Cancel";
    // typed runs with the field's text after "OK" only.
    std::function<void (const juce::String& title, const juce::String& name, std::function<void (const juce::String&)> typed)> askForName;
    // A message that names a file: its path in a field that can be
    // selected and copied, not changed; "OK".
    std::function<void (const juce::String& title, const juce::String& text, const juce::String& path)> showPath;

    // The real windows, centred over the editor that holds part.
    void useWindowsOver (juce::Component& part);
};

} // namespace plumora
