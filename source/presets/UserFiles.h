#pragma once

#include <juce_core/juce_core.h>

namespace plumora::UserFiles
{

// Where Plumora keeps the user's own files (presets, favourites, settings):
// ~/.config/Quillmoth/Plumora on Linux, %APPDATA%\Quillmoth\Plumora on Windows.
juce::File folder();

// Writes text to a hidden file beside target which then replaces it, so a
// reader never sees half a file and a full disk leaves the old one whole.
// False when anything failed (target unchanged). The folder must exist.
bool replaceWithText (const juce::File& target, const juce::String& text, const char* lineEnding = "\n");

} // namespace plumora::UserFiles
