#pragma once

#include "parameters/ControlTravel.h"

#include <juce_core/juce_core.h>

namespace plumora
{

// The same bounds and snapping as range, walked logarithmically: the knob's
// side of turnsLogarithmically (parameters/ControlTravel.h). The values it
// writes stay plain values.
juce::NormalisableRange<double> logarithmicRange (const juce::NormalisableRange<float>& range);

} // namespace plumora
