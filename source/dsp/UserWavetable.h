#pragma once

#include "Wavetable.h"

#include <cstdint>
#include <vector>

namespace plumora
{

// Tables made from the user's own sounds rather than a factory recipe. They
// are built by the same band-limited builder as the factory tables (every
// level, no DC), from cycles of WavetableLevel::kTableSize samples.
namespace UserWavetable
{
    constexpr int kMostFrames = 256;
    constexpr int kCycleSize = WavetableLevel::kTableSize;

    // One cycle of any length (2 samples or more) as kCycleSize samples with
    // the same harmonics (up to length / 2, at most kMaxHarmonics) and no DC:
    // a short cycle is stretched through its spectrum, so its waveform keeps
    // its shape (zero-padding it would add a silent stretch to every cycle).
    std::vector<float> cycleAtTableSize (const float* samples, int length);

    // Scales every cycle by one gain so the loudest sample of the loudest
    // cycle reaches 1, as the factory tables roughly do. False, changing
    // nothing, when the cycles are silent (nothing above -120 dB).
    bool normaliseLoudness (std::vector<std::vector<float>>& cycles);

    // What tells two sets of cycles apart: a 64-bit FNV-1a of their samples.
    std::uint64_t contentHash (const std::vector<std::vector<float>>& cycles);

    // The table for cycles of kCycleSize samples, carrying them. The same
    // cycles give the same table bit for bit; while one is alive it is
    // shared rather than built again. Null for no cycles or more than
    // kMostFrames.
    SharedWavetable make (std::shared_ptr<const WavetableCycles> cycles);
    SharedWavetable make (std::vector<std::vector<float>> cycles);
    // The table for these cycles if one is alive somewhere, without
    // building one: null when make would have to build it.
    SharedWavetable findAlive (const std::shared_ptr<const WavetableCycles>& cycles);
}

} // namespace plumora
