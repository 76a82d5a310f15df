// Sizing a phase-FM pair's band: what the tables tell of their frames, the
// plan that picks the pair's rate, and the filters that bring it back down.
#include "dsp/ChebyshevLowpass.h"
#include "dsp/FactoryWavetables.h"
#include "dsp/PhaseFmBand.h"
#include "support/Aliasing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace plumora;

namespace
{
constexpr double kTwoPi = 6.283185307179586;
}

// A level knows its highest harmonic, its core and its steepest slope: the
// saw holds every harmonic its level allows, most of its power in the first,
// the sine one, with a slope of 2 pi; the vowel's power lies in its formant;
// the fm_bell frames from ratio 1 and index 0 (a sine) to ratio 7 and
// index 6 grow.
TEST (PhaseFmBand, LevelsKnowTheirHighestHarmonicAndSteepestSlope)
{
    // (Level 0's harmonic 1024 sits at the cycle's Nyquist, where a sine is 0.)
    const auto saw = makeFactoryWavetable ("factory:saw");
    EXPECT_EQ (saw->levels[0].highestHarmonic (0), 1023);
    for (int level = 1; level < Wavetable::kNumLevels; ++level)
        EXPECT_EQ (saw->levels[static_cast<std::size_t> (level)].highestHarmonic (0), Wavetable::harmonicsAtLevel (level)) << level;

    const auto& sine = makeFactoryWavetable ("factory:sine")->levels[0];
    EXPECT_EQ (sine.highestHarmonic (0), 1);
    EXPECT_NEAR (sine.peakSlope (0), kTwoPi, 0.001);

    EXPECT_EQ (saw->levels[0].coreHarmonics (0), 1); // 1 / (pi^2 / 6) of the power
    EXPECT_GT (makeFactoryWavetable ("factory:vocal")->levels[0].coreHarmonics (0), 4); // a formant, no fundamental

    const auto& bell = makeFactoryWavetable ("factory:fm_bell")->levels[0];
    EXPECT_EQ (bell.highestHarmonic (0), 1);
    EXPECT_GT (bell.highestHarmonic (15), 60);
    EXPECT_GT (bell.peakSlope (15), 5.0f * bell.peakSlope (0));
}

// The least oversampling that holds the spread; past the most, the carrier
// drops harmonics (by whole levels) until its spread fits.
TEST (PhaseFmBand, ThePlanTakesTheLeastRateThatHoldsTheSpread)
{
    struct Case
    {
        PhaseFmSpectrum pair;
        double voiceRate;
        int most, oversampling, harmonics;
    };
    const double e4 = 329.63, e7 = 2637.02;
    const double index = 2.0 * kTwoPi * 0.70710678; // depth 0.5, a centred sine modulator
    const Case cases[] = {
        { { e4, 1, 1, e4, 0.0 }, 48000.0, 16, 1, 0 },           // no modulation: as without FM
        { { e4, 1, 1, e4, index }, 48000.0, 16, 1, 0 },         // sine on sine low down fits the band
        { { e7, 1, 1, e7, index }, 48000.0, 16, 2, 0 },
        { { e7, 1, 1, e7, index }, 96000.0, 8, 1, 0 },          // High's voice rate already holds it
        { { e4, 64, 1, e4, index / 2.0 }, 48000.0, 16, 4, 0 },  // a saw's upper harmonics swing further
        { { e4, 64, 1, 8.0 * e4, index }, 48000.0, 16, 16, 16 }, // too wide even at 16 times: fewer harmonics
        { { 4186.0, 1, 1, 8.0 * 4186.0, index }, 48000.0, 8, 8, 0 },       // a sine has nothing to drop
        { { e4, 64, 24, 8.0 * e4, index }, 48000.0, 16, 16, 32 }, // but never below the harmonics that carry it
    };
    for (const auto& c : cases)
    {
        const auto band = planPhaseFmBand (c.pair, c.voiceRate, 24000.0, c.most);
        EXPECT_EQ (band.oversampling, c.oversampling) << c.pair.carrierHz << " Hz, " << c.pair.carrierHarmonics << " harmonics";
        EXPECT_EQ (band.carrierHarmonics, c.harmonics) << c.pair.carrierHz << " Hz, " << c.pair.carrierHarmonics << " harmonics";
        // Below the most, the chosen rate holds the whole spread and half of it would not.
        if (band.oversampling < c.most)
        {
            EXPECT_LE (phaseFmReach (c.pair, c.pair.carrierHarmonics), band.oversampling * c.voiceRate - 24000.0);
            if (band.oversampling > 1)
                EXPECT_GT (phaseFmReach (c.pair, c.pair.carrierHarmonics), band.oversampling / 2 * c.voiceRate - 24000.0);
        }
    }
}

// Down from 2 to 16 times the rate: the band passes at its level, and a
// partial just below the fast rate's Nyquist, which would fold onto 3 kHz,
// is gone.
TEST (PhaseFmBand, TheWayDownKeepsTheBandAndDropsWhatWouldFold)
{
    constexpr int kBlock = 64;
    for (const int factor : { 2, 4, 8, 16 })
        for (const double frequency : { 1000.0, 15000.0, factor * 24000.0 - 3000.0 })
        {
            PhaseFmDecimator decimator;
            decimator.reset();
            std::vector<float> out;
            std::vector<float> left (static_cast<std::size_t> (factor * kBlock)), right;
            for (int block = 0; block < 1000; ++block)
            {
                for (std::size_t i = 0; i < left.size(); ++i)
                    left[i] = static_cast<float> (0.5 * std::sin (kTwoPi * frequency * static_cast<double> (block * factor * kBlock + static_cast<int> (i)) / (factor * 48000.0)));
                right = left;
                decimator.process (left.data(), right.data(), kBlock, factor);
                if (block >= 250)
                    out.insert (out.end(), left.begin(), left.begin() + kBlock);
            }
            const double folded = std::fmod (frequency, 48000.0);
            const double level = test::harmonicLevels (out, 48000.0, folded < 24000.0 ? folded : 48000.0 - folded, 1)[0];
            if (frequency < 24000.0)
                EXPECT_NEAR (level, 20.0 * std::log10 (0.5), 0.01) << factor << " times, " << frequency << " Hz";
            else
                EXPECT_LT (level, -110.0) << factor << " times, " << frequency << " Hz";
        }
}

// The top of the band: flat to 14 kHz (16 kHz at the output's rate, where
// the bilinear transform steepens it), 48 dB down from 0.8 of the output's
// Nyquist, at the voice's rate in either quality.
TEST (PhaseFmBand, TheTopOfTheBandIsCutSteeply)
{
    for (const double rate : { 48000.0, 96000.0 })
    {
        ChebyshevLowpass lowpass;
        lowpass.design (0.8 * 24000.0, rate);
        const double flatTo = rate > 48000.0 ? 14000.0 : 16000.0;
        for (double f = 20.0; f <= flatTo; f *= 1.1)
            EXPECT_NEAR (20.0 * std::log10 (lowpass.magnitudeAt (f, rate)), 0.0, 0.05) << f << " Hz at " << rate;
        for (double f = 0.8 * 24000.0 + 1.0; f < 0.5 * rate; f += 250.0)
            EXPECT_LT (20.0 * std::log10 (lowpass.magnitudeAt (f, rate)), -47.9) << f << " Hz at " << rate;
    }
}
