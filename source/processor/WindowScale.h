#pragma once

#include <juce_core/juce_core.h>

namespace plumora::WindowScale
{

// The editor window's size as a scale of its layout (1 is 1200 x 860 logical
// pixels); the host's display scale multiplies it. Sizes are whole percents
// from 50 to 300.
constexpr int smallestPercent = 50, largestPercent = 300;

// The scale of a whole percent (the one conversion, so a size read back
// compares equal to the size written).
float fromPercent (int percent) noexcept;
int toPercent (float scale) noexcept;

// The nearest whole percent within the limits; anything that is not a
// positive number (0, negative, not a number) has no size to keep and is 1.
float usable (float scale) noexcept;

// The size a new window takes when its project has none: the last size a
// window of Plumora had, kept per user in this settings file
// (<application data>/Quillmoth/Plumora/Settings.json).
juce::File userSettingsFile();

// 1 when the file is missing, is not a JSON object or holds no positive
// number as "windowScale"; otherwise that number made usable.
float readUserDefault (const juce::File& settings);

// Writes the size as "windowScale", keeping whatever else the file holds.
// A file that is not a JSON object is set aside beside it first (as
// Settings.unreadable.json), so nothing in it is lost. Replaces the file in
// one step, so an instance reading it meanwhile sees the old or the new one.
// False when it cannot be written.
bool writeUserDefault (const juce::File& settings, float scale);

} // namespace plumora::WindowScale
