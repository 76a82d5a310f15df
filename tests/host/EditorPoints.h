#pragma once

#include <juce_graphics/juce_graphics.h>

namespace plumora::test
{

// A point on the PRO page's "Filter Cutoff" knob, in the editor's logical
// pixels: where the host tests turn a knob as a user would. The editor tests
// check that a click there still lands on that knob.
constexpr juce::Point<int> kFilterCutoffKnob { 907, 100 };

// More of the PRO page, for the tests that use it as a musician does (each
// checked by the editor tests too): the "Filter Reso" knob, the LFO section's
// drag handle for LFO1, the compact matrix's cell of "First Light"'s Env1 to
// Filter Cutoff routing, and a spot of the top bar where a click does nothing.
constexpr juce::Point<int> kFilterResoKnob { 858, 237 };
constexpr juce::Point<int> kLfo1DragHandle { 52, 355 };
constexpr juce::Point<int> kEnv1ToCutoffCell { 948, 403 };
constexpr juce::Point<int> kInertTopBarSpot { 700, 20 };

} // namespace plumora::test
