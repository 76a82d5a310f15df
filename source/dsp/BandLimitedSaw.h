#pragma once

#include "Wavetable.h"

#include <array>
#include <vector>

namespace plumora
{

// The SuperSaw's waveform: the rising saw 2 phase - 1, kept as single cycles
// band-limited in semitone steps (1024 harmonics down to 1), so a note keeps
// every harmonic up to at least 0.94 of the band limit and none above.
// Built once per process, on the first call of get(), which the oscillator's
// prepare makes (never the audio thread).
class BandLimitedSaw
{
public:
    static constexpr int kStepsPerOctave = 12;
    static constexpr int kNumLevels = 10 * kStepsPerOctave + 1;

    static const BandLimitedSaw& get();

    // The level with the most harmonics whose highest stays at or below
    // bandLimitHz for a note of frequencyHz.
    int levelFor (double frequencyHz, double bandLimitHz) const noexcept;
    const WavetableLevel& level (int index) const noexcept { return levels[static_cast<std::size_t> (index)]; }
    int harmonicsAt (int index) const noexcept { return harmonics[static_cast<std::size_t> (index)]; }

private:
    BandLimitedSaw();

    std::vector<WavetableLevel> levels;
    std::array<int, kNumLevels> harmonics {};
};

} // namespace plumora
