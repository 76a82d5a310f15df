/*
 * Builds the SuperSaw's saw once as a ladder of single-cycle levels, each with fewer harmonics,
 * and picks the richest level that a note's frequency allows under a band limit. get() owns the
 * one instance. levelFor() and level() only read it.
 */
#include "BandLimitedSaw.h"

#include <algorithm>
#include <cmath>

namespace plumora
{

BandLimitedSaw::BandLimitedSaw()
{
    // 2 phase - 1 = -(2 / pi) sum sin(2 pi n phase) / n
    constexpr double kPi = 3.14159265358979323846;
    std::vector<float> amplitudes (Wavetable::kMaxHarmonics);
    for (int n = 1; n <= Wavetable::kMaxHarmonics; ++n)
        amplitudes[static_cast<std::size_t> (n - 1)] = static_cast<float> (-2.0 / (kPi * n));

    levels.resize (kNumLevels);
    for (int i = 0; i < kNumLevels; ++i)
    {
        // Each octave of twelve levels halves the harmonic count. The 1e-9 keeps exact powers of
        // two, such as level 12's half count, from flooring one harmonic lower.
        const double exact = Wavetable::kMaxHarmonics * std::exp2 (-static_cast<double> (i) / kStepsPerOctave);
        harmonics[static_cast<std::size_t> (i)] = std::max (1, static_cast<int> (std::floor (exact + 1e-9)));
        levels[static_cast<std::size_t> (i)].setFrames ({ synthesiseSineCycle (amplitudes, harmonics[static_cast<std::size_t> (i)]) });
    }
}

const BandLimitedSaw& BandLimitedSaw::get()
{
    // Function-local static initialisation runs once, even when several threads make the first
    // call.
    static const BandLimitedSaw saw;
    return saw;
}

int BandLimitedSaw::levelFor (double frequencyHz, double bandLimitHz) const noexcept
{
    // NaN or non-positive inputs fail these tests and get level 0.
    if (! (frequencyHz > 0.0) || ! (bandLimitHz > 0.0))
        return 0;
    const double allowed = bandLimitHz / frequencyHz; // harmonics that fit
    // Harmonic counts fall with the index, so the first level that fits is the richest. For
    // example, 440 Hz under a 20000 Hz limit allows 45.45 harmonics.
    for (int i = 0; i < kNumLevels; ++i)
        if (harmonics[static_cast<std::size_t> (i)] <= allowed)
            return i;
    return kNumLevels - 1; // the fundamental alone, even above the limit
}

} // namespace plumora
