/*
 * Produces the voice's noise layer: addNoiseAndPick advances the pick envelope first, which also
 * reports whether the block is silent, then renders noise into scratch and adds it, scaled by
 * noise level plus pick level, to both channels. Filter and random states persist across calls.
 */
#include "NoiseSource.h"

#include "Xorshift32.h"

#include <algorithm>
#include <cmath>

namespace plumora
{
namespace
{
constexpr float kSilentNoise = 0.0001f;
constexpr float kSilentPick = 0.00001f;
constexpr double kRampSeconds = 0.001;
constexpr double kTwoPi = 6.283185307179586;
} // namespace

void NoiseSource::render (float* out, int numSamples, float cutoffHz, double sampleRate, int mode) noexcept
{
    const double cutoff = std::isfinite (cutoffHz) ? std::max (static_cast<double> (cutoffHz), 1.0) : 1000.0;
    const double dt = 1.0 / sampleRate;
    const double rc = 1.0 / (kTwoPi * cutoff);
    // A non-finite cutoff becomes 1000 Hz and one below 1 Hz becomes 1 Hz; at 1000 Hz and 44100
    // Hz, alpha = 2.268e-5 / (1.592e-4 + 2.268e-5) ≈ 0.125.
    const float alpha = static_cast<float> (dt / (rc + dt));
    const int filterMode = std::clamp (mode, 0, 2);

    for (int s = 0; s < numSamples; ++s)
    {
        const float white = 2.0f * nextRandomFraction (randomState) - 1.0f;
        lowState += (white - lowState) * alpha;

        if (filterMode == LowPass)
        {
            out[s] = lowState;
        }
        else if (filterMode == HighPass)
        {
            out[s] = white - lowState;
        }
        else
        {
            // The same alpha again; the band-pass is the difference of the two cascaded
            // low-passes.
            highState += (lowState - highState) * alpha;
            out[s] = lowState - highState;
        }
    }
}

void PickTransient::start (double sampleRate) noexcept
{
    pickLevel = 0.0f;
    // At least one sample, so any positive rate still ramps: 44 samples at 44100 Hz.
    rampRemaining = std::max (1, static_cast<int> (sampleRate * kRampSeconds));
    ramping = true;
}

bool PickTransient::advance (int numSamples, double sampleRate, float noiseLevel, float pickAttack) noexcept
{
    // A silent block returns before the ramp, so the ramp does not advance during it.
    if (noiseLevel <= kSilentNoise && pickLevel < kSilentPick && pickAttack <= kSilentNoise)
        return false;

    if (ramping)
    {
        const int remaining = rampRemaining;
        rampRemaining = remaining - numSamples;
        // The level snaps to 1 once the count runs out.
        pickLevel = std::min (1.0f, pickLevel + static_cast<float> (numSamples) / static_cast<float> (remaining + numSamples));
        if (rampRemaining <= 0)
        {
            pickLevel = 1.0f;
            ramping = false;
        }
    }
    else if (pickLevel > kSilentPick && pickAttack > kSilentNoise)
    {
        // At pickAttack 0.2 and 44100 Hz the constant is 100 ms, 4410 samples, so a 64-sample
        // block scales the level by exp(-64/4410) ≈ 0.986.
        const double timeConstantSamples = std::max (500.0 * pickAttack, 1.0) * 0.001 * sampleRate;
        pickLevel *= static_cast<float> (std::exp (-numSamples / timeConstantSamples));
    }
    else
    {
        pickLevel = 0.0f;
    }
    return true;
}

void addNoiseAndPick (NoiseSource& noise, PickTransient& pick, float* scratch, float* left, float* right, int numSamples,
                      double sampleRate, double outputRate, float noiseLevel, float cutoffHz, int mode, float pickAttack) noexcept
{
    if (! pick.advance (numSamples, sampleRate, noiseLevel, pickAttack))
        return;

    noise.render (scratch, numSamples, cutoffHz, sampleRate, mode);
    // A voice at 88200 Hz into 44100 Hz output gives sqrt 2 ≈ 1.414; otherwise 1.
    const float density = sampleRate > outputRate && outputRate > 0.0 ? static_cast<float> (std::sqrt (sampleRate / outputRate)) : 1.0f;
    const float gain = (noiseLevel + pickAttack * pick.level()) * density;
    for (int s = 0; s < numSamples; ++s)
    {
        left[s] += scratch[s] * gain;
        right[s] += scratch[s] * gain;
    }
}

} // namespace plumora
