#include "OutputGain.h"

#include <algorithm>
#include <cmath>

namespace plumora
{
namespace
{
constexpr double kSmoothingSeconds = 0.005;
constexpr float kHeadroom = 0.5f;

// Runaway settings (stacked EQ boosts, a self-oscillating filter, long
// feedback) must not reach the speakers: above +12 dBFS the output bends
// smoothly towards a ceiling of +23.5 dBFS, which it never passes. Below
// +12 dBFS, far above any sensible level, nothing changes. Non-finite samples
// become silence.
constexpr float kKnee = 4.0f;     // +12 dBFS
constexpr float kCeiling = 15.0f; // +23.5 dBFS

float protect (float x) noexcept
{
    if (std::abs (x) <= kKnee)
        return x;
    if (! std::isfinite (x))
        return 0.0f;
    const float span = kCeiling - kKnee;
    return std::copysign (kKnee + span * std::tanh ((std::abs (x) - kKnee) / span), x);
}
// One pass the compiler vectorises; -0 counts as zero.
bool isAllZero (const float* left, const float* right, int numSamples) noexcept
{
    bool any = false;
    for (int s = 0; s < numSamples; ++s)
        any |= (left[s] != 0.0f) | (right[s] != 0.0f);
    return ! any;
}
} // namespace

void OutputGain::prepare (double sampleRate) noexcept
{
    gain = 1.0f;
    volume = {};
    coefficient = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * kSmoothingSeconds)));
}

void OutputGain::process (float* left, float* right, int numSamples, int soundingVoices, float masterVolume) noexcept
{
    const float target = 1.0f / std::sqrt (static_cast<float> (std::max (soundingVoices, 1)));
    volume.begin (masterVolume * kHeadroom, numSamples);

    // Silence through a settled gain and a steady volume stays as it is (a
    // zero times a finite, non-negative level keeps its sign), so the
    // per-sample loop would change nothing.
    const bool settled = gain + (target - gain) * coefficient == gain && volume.isSteady() && volume.target() >= 0.0f
                         && std::isfinite (volume.target() * gain);
    if (settled && isAllZero (left, right, numSamples))
        return;

    if (gain + (target - gain) * coefficient == gain)
    {
        // The smoothing has nothing left to move, so the gain is one value
        // across the block: one pass the compiler vectorises, then the bend
        // only if a sample went past the knee, which sound rarely does.
        bool pastKnee = false;
        for (int s = 0; s < numSamples; ++s)
        {
            const float level = volume.value (s) * gain;
            left[s] *= level;
            right[s] *= level;
            pastKnee |= ! (std::abs (left[s]) <= kKnee) | ! (std::abs (right[s]) <= kKnee);
        }
        if (pastKnee)
            for (int s = 0; s < numSamples; ++s)
            {
                left[s] = protect (left[s]);
                right[s] = protect (right[s]);
            }
        return;
    }

    for (int s = 0; s < numSamples; ++s)
    {
        gain += (target - gain) * coefficient;
        const float level = volume.value (s) * gain;
        left[s] = protect (left[s] * level);
        right[s] = protect (right[s] * level);
    }
}

} // namespace plumora
