// The small per-voice sources and stages: sub oscillator, noise, pick
// transient, warmth and bloom saturation.

#include "dsp/NoiseSource.h"
#include "dsp/Saturators.h"
#include "dsp/SubOscillator.h"
#include "support/Aliasing.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plumora;

namespace
{
// At 48 kHz, every 48000-sample buffer below is exactly one second of signal.
constexpr double kRate = 48000.0;

// Sample i is amplitude · sin(2π f i / kRate), starting at phase zero; at 300 Hz, for example,
// sample 160 completes the first cycle.
std::vector<float> sine (double frequency, double amplitude, int length)
{
    std::vector<float> x (static_cast<std::size_t> (length));
    for (int i = 0; i < length; ++i)
        x[static_cast<std::size_t> (i)] = static_cast<float> (amplitude * std::sin (2.0 * M_PI * frequency * i / kRate));
    return x;
}

// Two channels through the bloom in the lane layout it runs in (numSamples even).
void bloomChannels (BloomSaturator& stage, float* left, float* right, int numSamples, float bloom)
{
    // Each group of four floats holds two consecutive left samples and then the same two right
    // samples. With numSamples 4 the order is [L0, L1, R0, R1, L2, L3, R2, R3].
    std::vector<float> lanes (2 * static_cast<std::size_t> (numSamples));
    for (int n = 0; n < numSamples / 2; ++n)
        for (int k = 0; k < 2; ++k)
        {
            lanes[static_cast<std::size_t> (4 * n + k)] = left[2 * n + k];
            lanes[static_cast<std::size_t> (4 * n + 2 + k)] = right[2 * n + k];
        }
    // The count passed is the number of four-float groups, half the per-channel sample count.
    stage.processLanes (lanes.data(), numSamples / 2, bloom);
    // Unpacks the same layout, so both channels end up holding the stage's output in place.
    for (int n = 0; n < numSamples / 2; ++n)
        for (int k = 0; k < 2; ++k)
        {
            left[2 * n + k] = lanes[static_cast<std::size_t> (4 * n + k)];
            right[2 * n + k] = lanes[static_cast<std::size_t> (4 * n + 2 + k)];
        }
}
} // namespace

// The square's odd harmonics at 1/n of its fundamental, its even ones absent;
// the sine has no harmonics at all.
TEST (SubOscillator, SineBelowHalfShapeSquareFromHalfAtTheGivenPitch)
{
    for (const float shape : { 0.49f, 0.5f })
    {
        SubOscillator sub;
        sub.prepare (20000.0);
        std::vector<float> left (48000, 0.0f), right (48000, 0.0f);
        // The buffers start at zero, so the analysis sees the oscillator alone.
        sub.addTo (left.data(), right.data(), 48000, 220.0, kRate, shape, 0.5f);
        EXPECT_NEAR (test::dominantFrequency (left, kRate), 220.0, 0.5);
        EXPECT_EQ (left, right);

        // The seven harmonic levels are indexed n − 1, and the check below treats them as
        // decibels.
        const auto levels = test::harmonicLevels (left, kRate, 220.0, 7);
        const bool square = shape >= 0.5f;
        for (int n = 2; n <= 7; ++n)
        {
            // A square's odd harmonic n sits 20·log10(n) under the fundamental: 9.54 dB for n = 3,
            // 13.98 for 5 and 16.90 for 7. Every other harmonic, and each one of the sine, must be
            // at least 90 dB down.
            if (square && n % 2 == 1)
                EXPECT_NEAR (levels[static_cast<std::size_t> (n - 1)], levels[0] - 20.0 * std::log10 (n), 0.2) << "harmonic " << n;
            else
                EXPECT_LT (levels[static_cast<std::size_t> (n - 1)], levels[0] - 90.0) << "harmonic " << n << (square ? ", square" : ", sine");
        }
    }
}

TEST (SubOscillator, AddsToWhatIsThereAndSurvivesBadFrequencies)
{
    SubOscillator sub;
    std::vector<float> left (64, 1.0f), right (64, 1.0f);
    // With level 0, buffers filled with 1.0 still read 1.0, so addTo adds to the buffer rather
    // than overwriting it.
    sub.addTo (left.data(), right.data(), 64, 100.0, kRate, 0.0f, 0.0f);
    EXPECT_EQ (left[10], 1.0f);
    // A negative frequency, one far past Nyquist and NaN. At full level, only the finiteness of
    // the output is checked.
    for (const double f : { -5.0, 1.0e12, std::nan ("") })
    {
        sub.addTo (left.data(), right.data(), 64, f, kRate, 0.0f, 1.0f);
        for (const float x : left)
            ASSERT_TRUE (std::isfinite (x));
    }
}

struct NoiseCase
{
    int mode;
    double lowBandRatioAtLeast, highBandRatioAtLeast; // energy below 300 Hz vs 3-6 kHz, either way round
};

TEST (NoiseSource, TheThreeModesColourTheNoise)
{
    // Cutoff 1 kHz: low-pass keeps the lows, high-pass the highs, band-pass
    // loses both ends compared with the middle.
    const auto spectrumOf = [] (int mode)
    {
        NoiseSource noise;
        // 131072 samples, about 2.7 s, give the band densities enough bins to average over.
        std::vector<float> out (1 << 17);
        noise.render (out.data(), static_cast<int> (out.size()), 1000.0f, kRate, mode);
        return test::amplitudeSpectrum (out);
    };

    const auto low = spectrumOf (NoiseSource::LowPass);
    const auto high = spectrumOf (NoiseSource::HighPass);
    const auto band = spectrumOf (NoiseSource::BandPass);
    const auto ratio = [] (const std::vector<double>& s, double a0, double a1, double b0, double b1)
    {
        // The band densities are square-rooted and taken in decibels. The result is positive when
        // band a is the louder one.
        return test::decibels (std::sqrt (test::bandDensity (s, kRate, a0, a1) / test::bandDensity (s, kRate, b0, b1)));
    };

    // The low-pass must lead by 15 dB and the high-pass by 10. The band-pass middle must beat each
    // end by 6 dB.
    EXPECT_GT (ratio (low, 50, 300, 8000, 12000), 15.0);
    EXPECT_GT (ratio (high, 8000, 12000, 50, 300), 10.0);
    EXPECT_GT (ratio (band, 700, 1400, 50, 150), 6.0);
    EXPECT_GT (ratio (band, 700, 1400, 10000, 20000), 6.0);
}

TEST (NoiseSource, NearlyWhiteAtTheTopCutoff)
{
    NoiseSource noise;
    std::vector<float> out (1 << 16);
    // A 20 kHz cutoff at 44.1 kHz lies close to Nyquist (22.05 kHz). Lows and highs must then
    // agree within 6 dB either way.
    noise.render (out.data(), static_cast<int> (out.size()), 20000.0f, 44100.0, NoiseSource::LowPass);
    const auto spectrum = test::amplitudeSpectrum (out);
    const double lows = test::bandDensity (spectrum, 44100.0, 100, 2100);
    const double highs = test::bandDensity (spectrum, 44100.0, 15000, 17000);
    EXPECT_LT (std::abs (test::decibels (std::sqrt (lows / highs))), 6.0);
}

TEST (PickTransient, RisesOverAMillisecondThenDecaysWithItsTimeConstant)
{
    PickTransient pick;
    pick.start (kRate);
    // advance returns true while there is something to add; 24 samples are only halfway up the
    // ramp.
    ASSERT_TRUE (pick.advance (24, kRate, 0.0f, 0.2f));
    EXPECT_NEAR (pick.level(), 1.0f / 3.0f, 1e-6f); // 24 of the 48-sample ramp: 24 / (48 + 24)
    pick.advance (24, kRate, 0.0f, 0.2f);
    // 48 samples are 1 ms at 48 kHz, so the ramp has ended exactly at full level.
    EXPECT_EQ (pick.level(), 1.0f);

    // pick_attack 0.2: time constant 100 ms = 4800 samples.
    for (int block = 0; block < 10; ++block)
        pick.advance (480, kRate, 0.0f, 0.2f);
    // Ten blocks of 480 make 4800 samples, one time constant, leaving e⁻¹ ≈ 0.368.
    EXPECT_NEAR (pick.level(), std::exp (-1.0f), 1e-4f);

    // pick_attack 0.001: the time constant is clamped to 1 ms.
    PickTransient shortPick;
    shortPick.start (kRate);
    // The first 48 samples finish the ramp, and the next 48 are one clamped 1 ms time constant.
    shortPick.advance (48, kRate, 0.0f, 0.001f);
    shortPick.advance (48, kRate, 0.0f, 0.001f);
    EXPECT_NEAR (shortPick.level(), std::exp (-1.0f), 1e-4f);

    // Nothing to add: no noise, no pick.
    PickTransient idle;
    idle.start (kRate);
    // With both of the last two arguments at zero, advance reports nothing to add.
    EXPECT_FALSE (idle.advance (64, kRate, 0.0f, 0.0f));
}

TEST (PickTransient, GainsTheNoiseByLevelPlusPick)
{
    NoiseSource noise, reference;
    PickTransient pick;
    pick.start (kRate);
    std::vector<float> scratch (480), left (480, 0.0f), right (480, 0.0f), plain (480);
    // A fresh NoiseSource rendered with the same cutoff and mode must give the same sequence. Here
    // that sequence is scaled by 0.3, the 0.1 and 0.2 passed in added together, across all 480
    // samples.
    addNoiseAndPick (noise, pick, scratch.data(), left.data(), right.data(), 480, kRate, kRate, 0.1f, 5000.0f, 0, 0.2f);
    reference.render (plain.data(), 480, 5000.0f, kRate, 0);
    for (int s = 0; s < 480; ++s)
        ASSERT_NEAR (left[static_cast<std::size_t> (s)], plain[static_cast<std::size_t> (s)] * 0.3f, 1e-6f);
    EXPECT_EQ (left, right);
}

TEST (WarmthSaturator, SkippedBelowThresholdAndFullScaleKeptAtMaximum)
{
    auto left = sine (100.0, 0.8, 48000), right = left;
    const auto original = left;
    // An amount of 0.00009 is below the point where processing starts, so the samples stay
    // identical.
    WarmthSaturator::process (left.data(), right.data(), 48000, 0.00009f);
    EXPECT_EQ (left, original);

    std::vector<float> edges { -1.0f, 1.0f, 0.0f, 0.5f }, other = edges;
    WarmthSaturator::process (edges.data(), other.data(), 4, 1.0f);
    EXPECT_FLOAT_EQ (edges[0], -1.0f);
    EXPECT_FLOAT_EQ (edges[1], 1.0f);
    EXPECT_EQ (edges[2], 0.0f);
    // At full amount, 0.5 maps to tanh(2)/tanh(4) ≈ 0.9640/0.9993 ≈ 0.9647, while ±1 stays at ±1.
    EXPECT_NEAR (edges[3], std::tanh (2.0) / std::tanh (4.0), 2e-5);

    // Odd-symmetric: odd harmonics appear, even ones do not.
    WarmthSaturator::process (left.data(), right.data(), 48000, 1.0f);
    const auto spectrum = test::amplitudeSpectrum (left);
    // 300 Hz is the 100 Hz sine's third harmonic and 200 Hz its second.
    EXPECT_GT (test::amplitudeAt (spectrum, kRate, 300.0), 0.01);
    EXPECT_LT (test::amplitudeAt (spectrum, kRate, 200.0), 1e-4);
}

TEST (BloomSaturator, AddsEvenHarmonicsAsTheNoteBloomsWithoutDc)
{
    const auto secondHarmonicAt = [] (float bloom)
    {
        BloomSaturator stage;
        stage.prepare (kRate);
        auto left = sine (200.0, 0.7, 48000), right = left;
        bloomChannels (stage, left.data(), right.data(), 48000, bloom);
        // Only the second half-second is analysed, after the 5 Hz DC blocker's start-up has
        // settled.
        const std::vector<float> settled (left.begin() + 24000, left.end());
        const auto spectrum = test::amplitudeSpectrum (settled);
        // Bin 0 is DC, which the blocker must keep below 1e-3 at every bloom.
        EXPECT_LT (spectrum[0], 1e-3) << "bloom " << bloom;
        return test::amplitudeAt (spectrum, kRate, 400.0);
    };

    EXPECT_LT (secondHarmonicAt (0.0f), 1e-5);
    const double half = secondHarmonicAt (0.5f), full = secondHarmonicAt (1.0f);
    EXPECT_GT (half, 0.005);
    // Going from bloom 0.5 to 1.0 must raise the second harmonic by at least half again.
    EXPECT_GT (full, 1.5 * half);
}

// On a doubled-rate region's lanes ([left, left later, right, right later])
// the bloom is its curve, x + 0.3 b (y / (0.6 b + 1) - x) with y the 5 Hz
// DC-blocked shape, sample by sample on each channel.
TEST (BloomSaturator, LanesGiveTheCurveSampleBySample)
{
    constexpr float kBloom = 0.8f;
    BloomSaturator lanes;
    lanes.prepare (kRate);
    auto left = sine (300.0, 0.9, 4096), right = sine (470.0, 0.6, 4096);

    // r ≈ 1 − 2π·5/48000 ≈ 0.999346 is the pole of the reference DC blocker.
    const float r = static_cast<float> (1.0 - 2.0 * M_PI * 5.0 / kRate);
    const BloomShape shape (kBloom);
    auto expected = [&] (std::vector<float> x)
    {
        float lastIn = 0.0f, lastOut = 0.0f;
        for (auto& sample : x)
        {
            const float u = shape (sample);
            // One-pole, one-zero DC blocker: y[n] = u[n] − u[n−1] + r·y[n−1].
            lastOut = u - lastIn + r * lastOut;
            lastIn = u;
            // With bloom 0.8 the mix is 0.24 and the divisor 1.48, so each sample moves 24% of the
            // way toward y/1.48.
            sample += 0.3f * kBloom * (lastOut / (0.6f * kBloom + 1.0f) - sample);
        }
        return x;
    };
    const auto expectedLeft = expected (left), expectedRight = expected (right);

    // Two calls, so the state carries over between them.
    for (const int half : { 0, 1 })
        bloomChannels (lanes, left.data() + half * 2048, right.data() + half * 2048, 2048, kBloom);
    for (std::size_t n = 0; n < left.size(); ++n)
    {
        ASSERT_NEAR (left[n], expectedLeft[n], 1e-5f) << n;
        ASSERT_NEAR (right[n], expectedRight[n], 1e-5f) << n;
    }
}
