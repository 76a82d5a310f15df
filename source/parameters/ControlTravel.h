#pragma once

#include "ParameterCatalogue.h"

#include <algorithm>
#include <cmath>

namespace plumora
{

// Host parameters map their ranges linearly (an automation lane does), which
// puts 10-20 kHz on half of a cutoff's travel. A control for a range spanning
// more than two decades (cutoffs, envelope and LFO times and rates, delay
// times) travels logarithmically instead: equal moves make about equal
// musical steps. Knobs and MIDI controllers share this rule, so a learned
// controller turns a parameter as its knob does.
constexpr bool turnsLogarithmically (const ParameterSpec& row) noexcept
{
    return row.min > 0.0f && row.max / row.min > 100.0f;
}

// The plain value at a proportion (0 ... 1) of a control's travel; stepped
// rows land on their nearest step, as their host parameter snaps.
inline float valueAtTravel (const ParameterSpec& row, double proportion) noexcept
{
    const double p = std::clamp (std::isfinite (proportion) ? proportion : 0.0, 0.0, 1.0);
    const double low = row.min, high = row.max;
    double value = turnsLogarithmically (row) ? low * std::pow (high / low, p) : low + (high - low) * p;
    if (isStepped (row.kind))
        value = low + std::floor (value - low + 0.5);
    return row.clamp (static_cast<float> (value));
}

} // namespace plumora
