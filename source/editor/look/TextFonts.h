#pragma once

#include <juce_graphics/juce_graphics.h>

namespace plumora
{

// The font for text a user typed (preset names): the editor's own at that
// height when it has every character, otherwise a font the system names
// for the characters it lacks (Japanese, Chinese, Korean...), so they are
// drawn instead of empty boxes. The framework's own fallback never starts:
// the editor's font answers every character with its box glyph.
juce::Font fontForText (const juce::String& text, float height);

// The family that draws the characters of text the editor's font lacks;
// empty when it lacks none, or no installed font has them.
juce::String fallbackFamilyFor (const juce::String& text);

} // namespace plumora
