#include "SubOscillator.h"

#include "BandLimitedSaw.h"
#include "FastMath.h"
#include "VectorClones.h"
#include "WavetableReader.h"

#include <algorithm>
#include <cmath>

namespace plumora
{
namespace
{
PLUMORA_VECTOR_CLONES void addSine (const float* phases, float* left, float* right, int numSamples, float level) noexcept
{
    for (int s = 0; s < numSamples; ++s)
    {
        const float value = sinCycles (phases[s]) * level;
        left[s] += value;
        right[s] += value;
    }
}

// The saw read half a cycle on, less the saw: +1 over the first half of the
// cycle and -1 over the second, with the harmonics the saw's level holds.
void addSquare (const float* sawCycle, const float* phases, float* left, float* right, int numSamples, float level) noexcept
{
    for (int s = 0; s < numSamples; ++s)
    {
        const float opposite = phases[s] >= 0.5f ? phases[s] - 0.5f : phases[s] + 0.5f;
        const float value = (readGuardedFrame (sawCycle, opposite) - readGuardedFrame (sawCycle, phases[s])) * level;
        left[s] += value;
        right[s] += value;
    }
}
} // namespace

void SubOscillator::prepare (double newBandLimitHz) noexcept
{
    if (newBandLimitHz > 0.0)
        bandLimitHz = newBandLimitHz;
    saw = &BandLimitedSaw::get();
}

void SubOscillator::addTo (float* left, float* right, int numSamples, double frequencyHz, double sampleRate, float shape, float level) noexcept
{
    if (! (sampleRate > 0.0))
        return;

    const double frequency = std::isfinite (frequencyHz) ? std::clamp (frequencyHz, 0.0, sampleRate * 0.5) : 0.0;
    const float increment = static_cast<float> (frequency / sampleRate);
    const bool square = shape >= 0.5f;
    if (square && saw == nullptr)
        return; // not prepared: nothing rather than the aliasing square
    const float* sawCycle = square ? saw->level (saw->levelFor (frequency, bandLimitHz)).frame (0) : nullptr;

    // The phase recursion is serial; the waveform is read in a loop of its
    // own, which the compiler vectorises.
    constexpr int kChunk = 64;
    float phases[kChunk];
    for (int start = 0; start < numSamples; start += kChunk)
    {
        const int length = std::min (kChunk, numSamples - start);
        for (int s = 0; s < length; ++s)
        {
            phase += increment;
            if (phase >= 1.0f) // the increment stays below half a cycle
                phase -= 1.0f;
            phases[s] = phase;
        }
        if (square)
            addSquare (sawCycle, phases, left + start, right + start, length, level);
        else
            addSine (phases, left + start, right + start, length, level);
    }
}

} // namespace plumora
