/*
 * Builds a double-precision copy of a float range that maps proportions logarithmically and keeps
 * the original snapping.
 */
#include "MusicalScale.h"

#include <cmath>

namespace plumora
{

juce::NormalisableRange<double> logarithmicRange (const juce::NormalisableRange<float>& range)
{
    const double start = range.start, end = range.end;
    // Proportion to value is low·(high/low)^p, so 20 to 20000 at 0.5 gives about 632; the inverse
    // limits values below low to 0. Both need a start above zero. Snapping defers to the original
    // float range.
    juce::NormalisableRange<double> scaled (
        start, end,
        [] (double low, double high, double proportion) { return low * std::pow (high / low, juce::jlimit (0.0, 1.0, proportion)); },
        [] (double low, double high, double value) { return juce::jlimit (0.0, 1.0, std::log (juce::jmax (value, low) / low) / std::log (high / low)); },
        [range] (double, double, double value) { return static_cast<double> (range.snapToLegalValue (static_cast<float> (value))); });
    scaled.interval = range.interval;
    return scaled;
}

} // namespace plumora
