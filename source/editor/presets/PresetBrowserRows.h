#pragma once

#include "presets/PresetSearch.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumora
{

// The preset browser's rows, drawn and spoken, without a window.

// The columns of a row, and of the header above the rows, at a width.
struct PresetRowColumns
{
    juce::Rectangle<int> star, name, category, scope, origin;
};
PresetRowColumns presetRowColumns (int width, int height);

// "Complete", "Oscillators", ... "Reverb", "EQ".
juce::String scopeDisplayName (PresetScope scope);

// What a screen reader says for a row: "Warm Pad, Pad, Complete, Factory",
// with ", favourite" when starred.
juce::String spokenPresetRow (const PresetEntry& entry);

// The line under the list: "52 presets", "3 of 52 presets", "No preset matches".
juce::String presetCountText (std::size_t shown, std::size_t total);

void paintPresetRow (juce::Graphics& g, const PresetEntry& entry, int width, int height, bool highlighted);
void paintPresetHeader (juce::Graphics& g, juce::Rectangle<int> area);

} // namespace plumora
