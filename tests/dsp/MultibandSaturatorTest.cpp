/*
 * Checks the three-band saturator end to end. Undriven, its bands must sum flat at several
 * crossover pairs and rates. Driving one band must leave the others alone, and the curve must
 * lift, knee and rise smoothly. Band and overall mix must blend with the dry signal, and bypass
 * must be exact. Nonsense settings must stay bounded, and a NaN must leave a silent tail of exact
 * zeros. Processing must not allocate.
 */
#include "dsp/MultibandSaturator.h"
#include "dsp/SignalProbe.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

using plumora::MultibandSaturator;
using namespace plumora::test;

namespace
{
// prepare runs before the crossovers are set. Mix 1 makes the output fully wet. The saturator is
// returned by value, so each test owns its own filter state.
MultibandSaturator makeSaturator (double sampleRate, float lowCrossover = 200.0f, float highCrossover = 4000.0f)
{
    MultibandSaturator saturator;
    saturator.prepare (sampleRate);
    saturator.setLowCrossover (lowCrossover);
    saturator.setHighCrossover (highCrossover);
    saturator.settings.mix = 1.0f;
    return saturator;
}

// Gain of the left channel for a sine of `frequency`.
double saturatorGainDb (MultibandSaturator saturator, double frequency, double sampleRate, float amplitude = 0.25f)
{
    // Half a second of sine. The saturator parameter is a copy, so probing one saturator several
    // times starts from the same state each time.
    const int n = static_cast<int> (sampleRate / 2);
    auto left = makeSine (frequency, sampleRate, n, amplitude);
    auto right = left;
    saturator.process (left.data(), right.data(), n);
    // The amplitude is read from the second half only, after the filters settle, and is given in
    // dB relative to the input amplitude.
    return toDecibels (amplitudeAt (left, frequency, sampleRate, left.size() / 2) / amplitude);
}
} // namespace

class SaturatorCrossovers : public testing::TestWithParam<std::pair<float, float>>
{
};

TEST_P (SaturatorCrossovers, BandsSumFlatWhenNoBandIsDriven)
{
    const auto [lowCrossover, highCrossover] = GetParam();
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
    {
        // Undriven, the saturator is linear: its impulse response tells all.
        auto saturator = makeSaturator (rate, lowCrossover, highCrossover);
        // An impulse of 65536 samples. Undriven processing is linear, so the spectrum of this one
        // output covers every frequency.
        auto left = makeImpulse (1 << 16), right = left;
        saturator.process (left.data(), right.data(), 1 << 16);
        // The probe frequency rises 10% per step from 20 Hz to 0.45 times the rate. Each step must
        // sit within 0.01 dB of flat.
        for (double frequency = 20.0; frequency < 0.45 * rate; frequency *= 1.1)
            EXPECT_NEAR (toDecibels (responseAt (left, frequency, rate)), 0.0, 0.01)
                << frequency << " Hz, crossovers " << lowCrossover << "/" << highCrossover << " at " << rate;
    }
}

// The 1000/1000 pair makes both crossovers coincide, leaving the mid band with no width.
INSTANTIATE_TEST_SUITE_P (Pairs, SaturatorCrossovers,
                          testing::Values (std::pair { 200.0f, 4000.0f }, std::pair { 50.0f, 16000.0f },
                                           std::pair { 500.0f, 2000.0f }, std::pair { 1000.0f, 1000.0f }));

TEST (MultibandSaturator, EachBandIsSplitAtItsCrossovers)
{
    // A quiet sine deep inside one band: only driving that band changes its
    // level (light drive lifts small signals by about 6.6 dB). A driven
    // saturator averages every band and its dry sound over each step, which
    // takes cos(pi f / rate) off them all alike.
    const double rate = 48000.0;
    // Each probe sits well inside one band for crossovers at 200 and 4000 Hz: 30 Hz low, 900 Hz
    // mid, 15000 Hz high.
    const double insideBand[] = { 30.0, 900.0, 15000.0 };
    // The droop in dB at the probe frequency. At 15000 Hz and 48 kHz, cos(pi * 0.3125) ≈ 0.556,
    // about -5.1 dB. At 30 Hz it is almost nothing.
    const auto averagingDroop = [&] (double frequency) { return toDecibels (std::cos (3.141592653589793 * frequency / rate)); };
    for (int driven = 0; driven < 3; ++driven)
    {
        auto saturator = makeSaturator (rate, 200.0f, 4000.0f);
        // Selecting the drive by index lets one loop drive each band in turn, with the other two
        // left at their defaults.
        float* drives[] = { &saturator.settings.lowDrive, &saturator.settings.midDrive, &saturator.settings.highDrive };
        *drives[driven] = 0.05f;
        for (int probe = 0; probe < 3; ++probe)
        {
            // An amplitude of 0.01 keeps the sine in the region where drive lifts small signals.
            // Removing the droop leaves only the band's own gain.
            const double gain = saturatorGainDb (saturator, insideBand[probe], rate, 0.01f) - averagingDroop (insideBand[probe]);
            if (probe == driven)
                EXPECT_NEAR (gain, 6.6, 0.3) << "band " << driven;
            else
                EXPECT_NEAR (gain, 0.0, 0.15) << "band " << driven << " probe " << probe;
        }
    }
}

TEST (MultibandSaturator, SmallSignalBoostAndKneeShapeABand)
{
    // A steady low-band signal (DC passes only the low band): drive 0.5 lifts
    // 0.05 by 2.5 to 0.125 before the tanh.
    const double rate = 48000.0;
    auto saturator = makeSaturator (rate);
    saturator.settings.lowDrive = 0.5f;
    auto steadyOutput = [&] (float level)
    {
        // Each level runs on a fresh copy for one second at 48 kHz. The last sample is the settled
        // steady-state output.
        auto copy = saturator;
        std::vector<float> left (48000, level), right (48000, level);
        copy.process (left.data(), right.data(), 48000);
        return left.back();
    };
    // Worked through: 0.05 × 2.5 = 0.125. Then 8.5 × 0.125 = 1.0625, and tanh of that ≈ 0.787.
    // Dividing by tanh(8.5), which is almost 1, gives about 0.787.
    EXPECT_NEAR (steadyOutput (0.05f), std::tanh (8.5f * 0.125f) / std::tanh (8.5f), 1e-3f);
    // Above 0.5 the knee compresses: 0.9 becomes 0.5 + 0.4 / 2.5.
    EXPECT_NEAR (steadyOutput (0.9f), std::tanh (8.5f * 0.66f) / std::tanh (8.5f), 1e-3f);
    // Full scale stays full scale.
    EXPECT_LE (steadyOutput (1.0f), 1.0f + 1e-4f);
}

// A band signal rising slowly through every level: the output rises with it,
// without a step anywhere (quiet levels are lifted, loud ones compressed).
TEST (MultibandSaturator, TheCurveIsContinuousAndRisingAtEveryDrive)
{
    const double rate = 48000.0;
    const int n = 96000;
    for (const float drive : { 0.1f, 0.3f, 0.6f, 1.0f })
    {
        auto saturator = makeSaturator (rate);
        saturator.settings.lowDrive = drive;
        std::vector<float> left (static_cast<std::size_t> (n)), right;
        for (int i = 0; i < n; ++i)
            left[static_cast<std::size_t> (i)] = 1.2f * static_cast<float> (i) / n; // slow enough that only the low band carries it
        right = left;
        saturator.process (left.data(), right.data(), n);

        float largestStep = 0.0f, largestFall = 0.0f;
        // Skips the first 4800 samples, a tenth of a second, where the filters are still settling.
        for (int i = 4800; i < n; ++i) // past the filters' start
        {
            const float step = left[static_cast<std::size_t> (i)] - left[static_cast<std::size_t> (i - 1)];
            largestStep = std::max (largestStep, std::abs (step));
            largestFall = std::max (largestFall, -step);
        }
        EXPECT_LT (largestStep, 1.0e-3f) << "drive " << drive; // the ramp itself rises 1.25e-5 a sample
        // Any fall larger than the ramp's own per-sample rise fails, so the output must never step
        // backwards.
        EXPECT_LT (largestFall, 1.0e-5f) << "drive " << drive;
        // The ramp ends at 1.2, so the output must also reach most of full scale.
        EXPECT_GT (left.back(), 0.9f) << "drive " << drive;
    }
}

TEST (MultibandSaturator, BandMixAndOverallMixBlendWithTheDrySignal)
{
    const double rate = 48000.0;
    auto saturator = makeSaturator (rate);
    saturator.settings.lowDrive = 1.0f;
    auto steadyOutput = [&] (const MultibandSaturator& s, float level)
    {
        auto copy = s;
        std::vector<float> left (48000, level), right (48000, level);
        copy.process (left.data(), right.data(), 48000);
        return left.back();
    };
    // The fully wet, fully mixed output for the same input is the reference both blends are
    // measured against.
    const float shaped = steadyOutput (saturator, 0.3f);

    auto halfBand = saturator;
    halfBand.settings.lowMix = 0.5f;
    // DC reaches only the low band. A low-band mix of 0.5 should therefore give the same midpoint
    // between shaped and dry 0.3 as an overall mix of 0.5.
    EXPECT_NEAR (steadyOutput (halfBand, 0.3f), 0.5f * (shaped + 0.3f), 1e-3f);

    auto halfOverall = saturator;
    halfOverall.settings.mix = 0.5f;
    EXPECT_NEAR (steadyOutput (halfOverall, 0.3f), 0.5f * (shaped + 0.3f), 1e-3f);
}

TEST (MultibandSaturator, BypassLeavesBothChannelsBitForBit)
{
    auto saturator = makeSaturator (48000.0);
    // Every value is at 1 and the final flag is true. Both channels must come out equal to the
    // input bit for bit.
    saturator.settings = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, true };
    const auto input = makeSine (300.0, 48000.0, 2048, 0.5f);
    auto left = input, right = input;
    saturator.process (left.data(), right.data(), 2048);
    EXPECT_EQ (left, input);
    EXPECT_EQ (right, input);
}

TEST (MultibandSaturator, CrossoversBeyondNyquistAndNonsenseSettingsStayBounded)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const double rate : { 22050.0, 32000.0, 44100.0, 192000.0 })
        for (const float crossover : { 16000.0f, 30000.0f, 1.0f, -5.0f, nan, inf })
            for (const float setting : { 0.0f, 1.0f, 9.0f, nan, -inf })
            {
                // Both crossovers get the same value, including values that are zero, negative,
                // beyond Nyquist, NaN or infinite.
                auto saturator = makeSaturator (rate, crossover, crossover);
                // The first six values take the nonsense setting. The seventh stays at 1 and the
                // flag stays false, so the full processing path runs.
                saturator.settings = { setting, setting, setting, setting, setting, setting, 1.0f, false };
                // The channels differ at full scale: 5000 Hz on the left and 60 Hz on the right,
                // so both ends of the band split are exercised.
                auto left = makeSine (5000.0, rate, 8192, 1.0f);
                auto right = makeSine (60.0, rate, 8192, 1.0f);
                saturator.process (left.data(), right.data(), 8192);
                EXPECT_TRUE (allFinite (left) && allFinite (right)) << rate << " " << crossover << " " << setting;
                // The 4.0 bound is loose. It catches runaway filter or curve output, not small
                // overshoot.
                EXPECT_LT (std::max (peakOf (left), peakOf (right)), 4.0f) << rate << " " << crossover << " " << setting;
            }
}

TEST (MultibandSaturator, SilentTailEndsInExactZerosAndRecoversFromNonFiniteInput)
{
    auto saturator = makeSaturator (192000.0, 50.0f, 16000.0f);
    saturator.settings.midDrive = 0.7f;
    auto left = makeSine (100.0, 192000.0, 19200, 1.0f);
    auto right = left;
    // A single NaN goes into the right channel only, while the mid band is driven.
    right[40] = std::numeric_limits<float>::quiet_NaN();
    saturator.process (left.data(), right.data(), 19200);

    // Five seconds of silence at 192 kHz, fed in 512-sample blocks, give the filters time to
    // decay.
    std::vector<float> tailLeft (192000 * 5, 0.0f), tailRight = tailLeft;
    for (size_t start = 0; start < tailLeft.size(); start += 512)
        saturator.process (tailLeft.data() + start, tailRight.data() + start, 512);
    for (const auto* tail : { &tailLeft, &tailRight })
    {
        EXPECT_TRUE (allFinite (*tail));
        EXPECT_FALSE (anySubnormal (*tail));
        // The final 512-sample block must be exact zeros, not merely small values.
        EXPECT_EQ (peakOf (*tail, tail->size() - 512), 0.0f);
    }
}

TEST (MultibandSaturator, ProcessingAllocatesNothing)
{
    auto saturator = makeSaturator (48000.0);
    saturator.settings.highDrive = 0.5f;
    auto left = makeSine (440.0, 48000.0, 512), right = left;
    // The counter starts after the saturator and buffers exist. Only the crossover change and the
    // process call are counted.
    plumora::test::ScopedAllocationCounter allocations;
    saturator.setLowCrossover (300.0f);
    saturator.process (left.data(), right.data(), 512);
    EXPECT_EQ (allocations.count(), 0u);
}
