/*
 * Runs a per-voice ADSR envelope one sample at a time through tick(), with render() and advance()
 * as block forms. setParameters() and prepare() turn the times into a per-sample attack step and
 * decay and release multipliers. noteOn() and noteOff() only change the stage, and tick() carries
 * level from there, so a retrigger or release starts from wherever the level is.
 */
#include "AdsrEnvelope.h"

#include "DspGuards.h"

#include <algorithm>
#include <cmath>

namespace plumora
{
namespace
{
constexpr float kMinimumTime = 0.001f;
constexpr double kFortyDecibels = 4.605170185988092; // ln 100
constexpr double kSettleThreshold = 0.0001;

// NaN and anything below the minimum become the minimum.
float atLeastMinimumTime (float seconds) noexcept { return seconds >= kMinimumTime ? seconds : kMinimumTime; }
} // namespace

void AdsrEnvelope::prepare (double newSampleRate) noexcept
{
    sampleRate = acceptSampleRate (newSampleRate, sampleRate);
    // Every coefficient is per sample, so a new rate must recompute them even when the times are
    // unchanged.
    updateCoefficients();
}

void AdsrEnvelope::setParameters (float attackSeconds, float decaySeconds, float sustainLevel, float releaseSeconds) noexcept
{
    const float newAttack = atLeastMinimumTime (attackSeconds), newDecay = atLeastMinimumTime (decaySeconds);
    const float newRelease = atLeastMinimumTime (releaseSeconds);
    // NaN fails the comparison and becomes 0. Any other value is clamped into 0..1.
    sustain = sustainLevel >= 0.0f ? std::min (sustainLevel, 1.0f) : 0.0f;
    // Set every block by every voice: the exponentials only when a time moves.
    if (newAttack == attack && newDecay == decay && newRelease == release)
        return;
    attack = newAttack;
    decay = newDecay;
    release = newRelease;
    updateCoefficients();
}

void AdsrEnvelope::updateCoefficients() noexcept
{
    const double rate = static_cast<float> (sampleRate);
    attackStep = 1.0 / (rate * attack);
    // A time like 0.001f is not exact in float, so 48 steps of 1/48 fall a
    // hair short of 1; finishing within half a step keeps the count exact.
    attackEndLevel = 1.0 - std::min (1.0e-6, 0.5 * attackStep);
    // Over rate * decay samples the distance shrinks by a factor of 100. For example, 0.3 s at 48
    // kHz is 14400 samples, giving a coefficient of about 0.99968.
    decayCoef = std::exp (-kFortyDecibels / (rate * decay));
    releaseCoef = std::exp (-kFortyDecibels / (rate * release));
}

void AdsrEnvelope::noteOff() noexcept
{
    // An idle envelope stays idle. A voice released mid-attack or mid-decay releases from its
    // current level.
    if (stage != Idle)
        stage = Release;
}

void AdsrEnvelope::reset() noexcept
{
    stage = Idle;
    level = 0.0;
}

float AdsrEnvelope::tick() noexcept
{
    switch (stage)
    {
        case Attack:
            level += attackStep;
            if (level >= attackEndLevel)
            {
                level = 1.0;
                stage = Decay;
            }
            break;

        case Decay:
            // This closes on the sustain level geometrically. With a sustain of 0.7, the remaining
            // 0.3 falls below the threshold after about 1.74 decay times.
            level = (level - sustain) * decayCoef + sustain;
            if (std::abs (level - sustain) < kSettleThreshold)
            {
                level = sustain;
                stage = Sustain;
            }
            break;

        case Sustain:
            level = sustain;
            break;

        case Release:
            level *= releaseCoef;
            // From full level, reaching 1e-4 takes two release times, since each time divides the
            // level by 100.
            if (level < kSettleThreshold)
            {
                level = 0.0;
                stage = Idle;
            }
            break;

        // The level is left untouched here. Every path into Idle has already set it to 0.
        case Idle:
            return 0.0f;
    }
    return static_cast<float> (level);
}

void AdsrEnvelope::render (float* output, int numSamples) noexcept
{
    int s = 0;
    while (s < numSamples && (stage == Attack || stage == Decay || stage == Release))
        output[s++] = tick();
    if (stage == Sustain)
        level = sustain;
    // The fill covers Sustain and Idle, both of which are constant. The max makes a negative count
    // write nothing.
    std::fill (output + s, output + std::max (s, numSamples), static_cast<float> (level));
}

float AdsrEnvelope::advance (int numSamples) noexcept
{
    for (int i = 0; i < numSamples && (stage == Attack || stage == Decay || stage == Release); ++i)
        tick();
    if (stage == Sustain)
        level = sustain;
    return stage == Idle ? 0.0f : static_cast<float> (level);
}

} // namespace plumora
