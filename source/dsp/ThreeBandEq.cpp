/*
 * Builds and runs the global three-band tone control. Each band's biquad coefficients come from
 * its dB gain and its fixed frequency, turned into an angle at the current sample rate. process
 * runs the low shelf, the peak and the high shelf in series on each channel, each channel with its
 * own filter states. prepare clears the record of which gains the coefficients were made for, so
 * its updateCoefficients call rebuilds all three bands. Later calls rebuild only the bands whose
 * gain moved.
 */
#include "ThreeBandEq.h"

#include <algorithm>
#include <cmath>

namespace plumora
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr float kMaximumGainDb = 12.0f;
// Keeps the fixed band frequencies below Nyquist at any sample rate.
constexpr double kHighestFrequencyRatio = 0.45;

double bandAngle (double frequency, double sampleRate) noexcept
{
    // The frequency is pinned to 0.45 of the rate before the angle is taken: at 8 kHz the 4 kHz
    // shelf sits at 3600 Hz, giving 2 pi 3600 / 8000 = 0.9 pi.
    return 2.0 * kPi * std::min (frequency, kHighestFrequencyRatio * sampleRate) / sampleRate;
}

double amplitudeOf (float gainDb) noexcept
{
    // The gain is clamped to +-12 dB, and A is 10^(dB/40), the square root of the linear gain: +12
    // dB gives A of about 1.995, and 0 dB gives A = 1.
    return std::pow (10.0, clampSetting (gainDb, -kMaximumGainDb, kMaximumGainDb, 0.0f) / 40.0);
}

BiquadCoefficients normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    // Dividing by a0 lets the biquad run with an implied a0 of 1. The result holds b0, b1, b2, a1,
    // a2 in that order.
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

// The shelves' slope term is 0.5 sin(w0) sqrt(A + 1/A), a touch gentler than
// the cookbook's S = 1 at high gains.
BiquadCoefficients makeLowShelf (float gainDb, double w0) noexcept
{
    const double A = amplitudeOf (gainDb);
    const double c = std::cos (w0);
    const double beta = 2.0 * std::sqrt (A) * 0.5 * std::sin (w0) * std::sqrt (A + 1.0 / A);
    return normalised (A * ((A + 1.0) - (A - 1.0) * c + beta),
                       2.0 * A * ((A - 1.0) - (A + 1.0) * c),
                       A * ((A + 1.0) - (A - 1.0) * c - beta),
                       (A + 1.0) + (A - 1.0) * c + beta,
                       -2.0 * ((A - 1.0) + (A + 1.0) * c),
                       (A + 1.0) + (A - 1.0) * c - beta);
}

BiquadCoefficients makeHighShelf (float gainDb, double w0) noexcept
{
    const double A = amplitudeOf (gainDb);
    const double c = std::cos (w0);
    const double beta = 2.0 * std::sqrt (A) * 0.5 * std::sin (w0) * std::sqrt (A + 1.0 / A);
    return normalised (A * ((A + 1.0) + (A - 1.0) * c + beta),
                       -2.0 * A * ((A - 1.0) + (A + 1.0) * c),
                       A * ((A + 1.0) + (A - 1.0) * c - beta),
                       (A + 1.0) - (A - 1.0) * c + beta,
                       2.0 * ((A - 1.0) - (A + 1.0) * c),
                       (A + 1.0) - (A - 1.0) * c - beta);
}

BiquadCoefficients makePeak (float gainDb, double w0) noexcept
{
    const double A = amplitudeOf (gainDb);
    // At 0 dB, A = 1, so the numerator and denominator match and the band is flat.
    const double alpha = 0.5 * std::sin (w0); // Q = 1
    const double c = std::cos (w0);
    return normalised (1.0 + alpha * A, -2.0 * c, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * c, 1.0 - alpha / A);
}
} // namespace

void ThreeBandEq::prepare (double newSampleRate) noexcept
{
    sampleRate = acceptSampleRate (newSampleRate, sampleRate);
    // The angles depend on the rate, so every band must be rebuilt even when no gain has changed.
    madeFor = {};
    updateCoefficients();
}

void ThreeBandEq::reset() noexcept
{
    // Both channels' states of each of the three bands are zeroed.
    for (auto* states : { lowShelfStates, peakStates, highShelfStates })
        states[0] = states[1] = {};
}

void ThreeBandEq::updateCoefficients() noexcept
{
    // A band whose gain holds keeps its coefficients: the cosines and
    // powers would cost more than the idle engine's whole block.
    if (! madeFor.valid || settings.lowGain != madeFor.lowGain)
        lowShelf = makeLowShelf (settings.lowGain, bandAngle (lowShelfFrequency, sampleRate));
    if (! madeFor.valid || settings.midGain != madeFor.midGain)
        peak = makePeak (settings.midGain, bandAngle (midFrequency, sampleRate));
    if (! madeFor.valid || settings.highGain != madeFor.highGain)
        highShelf = makeHighShelf (settings.highGain, bandAngle (highShelfFrequency, sampleRate));
    // Records the gains just built for, so the next call can skip the bands that still match.
    madeFor = { settings.lowGain, settings.midGain, settings.highGain, true };
}

void ThreeBandEq::process (float* left, float* right, int numSamples) noexcept
{
    // Under bypass, the buffers pass untouched and the filter states do not advance.
    if (settings.bypass)
        return;

    float* channels[] = { left, right };
    for (int ch = 0; ch < 2; ++ch)
    {
        float* samples = channels[ch];
        if (samples == nullptr)
            continue;

        auto& low = lowShelfStates[ch];
        auto& mid = peakStates[ch];
        auto& high = highShelfStates[ch];
        for (int i = 0; i < numSamples; ++i)
            samples[i] = high.process (highShelf, mid.process (peak, low.process (lowShelf, samples[i])));

        // One non-finite input sample would otherwise silence the EQ for good.
        if (! (low.isFinite() && mid.isFinite() && high.isFinite()))
            low = mid = high = {};
    }
}

} // namespace plumora
