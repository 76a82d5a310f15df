#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace plumora
{

// One band-limit of a wavetable: every frame is one cycle of kTableSize samples.
// Frames are stored with guard samples (one before, two after the cycle) so
// the 4-point interpolation never has to wrap an index.
class WavetableLevel
{
public:
    static constexpr int kTableSize = 2048;
    static constexpr int kGuardBefore = 1;
    static constexpr int kGuardAfter = 2;
    static constexpr int kStride = kTableSize + kGuardBefore + kGuardAfter;

    int tableSize() const noexcept { return kTableSize; }
    int numFrames() const noexcept { return frameCount; }

    // Sample 0 of frame f; [-1] and [kTableSize], [kTableSize + 1] are valid
    // and hold the wrapped neighbours.
    const float* frame (int f) const noexcept { return storage.data() + static_cast<std::size_t> (f) * kStride + kGuardBefore; }

    // Replaces all frames; each input vector is one cycle of kTableSize samples.
    void setFrames (const std::vector<std::vector<float>>& cycles);

    // Different for every setFrames anywhere in the program: what a reader
    // that keeps something made from these frames checks them by (an
    // address may be reused by another table once this one is gone).
    std::uint64_t serial() const noexcept { return framesSerial; }

    // What phase modulation needs to know of frame f: its highest harmonic
    // that matters (above -90 dB of its strongest), the fewest harmonics
    // from the first that hold half its power, and the steepest slope of its
    // waveform, in amplitude per cycle (2 pi for a unit sine).
    int highestHarmonic (int f) const noexcept { return frameHarmonics[static_cast<std::size_t> (f)]; }
    int coreHarmonics (int f) const noexcept { return frameCores[static_cast<std::size_t> (f)]; }
    float peakSlope (int f) const noexcept { return frameSlopes[static_cast<std::size_t> (f)]; }

private:
    std::vector<float> storage;
    std::vector<int> frameHarmonics, frameCores;
    std::vector<float> frameSlopes;
    int frameCount = 0;
    std::uint64_t framesSerial = 0;
};

// The cycles of kTableSize samples a table from outside the factory recipes
// (an imported sound) was built from: what a sound saves so that it plays
// the same table anywhere. contentHash tells two sets of cycles apart.
struct WavetableCycles
{
    std::vector<std::vector<float>> frames;
    std::uint64_t contentHash = 0;
};

// An immutable, band-limited, multi-frame single-cycle waveform set, shared
// by reference between the engine, its voices and the editor.
struct Wavetable
{
    static constexpr int kNumLevels = 11;
    static constexpr int kMaxHarmonics = 1024;

    std::vector<WavetableLevel> levels;
    int numFrames = 1;
    // Null for a factory table, which its name rebuilds.
    std::shared_ptr<const WavetableCycles> sourceCycles;

    // Highest harmonic that level holds: 1024 at level 0 down to 1 at level 10.
    static constexpr int harmonicsAtLevel (int level) noexcept
    {
        const int h = kMaxHarmonics >> level;
        return h > 1 ? h : 1;
    }
};

using SharedWavetable = std::shared_ptr<const Wavetable>;

// Additive build: one vector of sine amplitudes per frame (entry k is the
// amplitude of harmonic k + 1).
void buildFromHarmonics (Wavetable& table, const std::vector<std::vector<float>>& harmonicAmplitudes);

// One cycle of kTableSize samples holding the sine harmonics 1..highest
// (highest at most kMaxHarmonics) with the given amplitudes (entry k is
// harmonic k + 1's; missing entries are 0).
std::vector<float> synthesiseSineCycle (const std::vector<float>& amplitudes, int highest);

// Analysis-resynthesis build: one time-domain cycle per frame (up to 2048
// samples, zero-padded). The DC term is dropped.
void buildFromWaveforms (Wavetable& table, const std::vector<std::vector<float>>& cycles);

} // namespace plumora
