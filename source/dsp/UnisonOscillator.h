#pragma once

#include "BandLimitedSaw.h"
#include "UnisonKernels.h"
#include "Wavetable.h"

#include <array>
#include <cstdint>

namespace plumora
{

// What the voice hands an oscillator slot each block.
struct OscillatorSettings
{
    enum Mode : int { Wavetable = 0, SuperSaw = 1 };

    double frequencyHz = 440.0;
    float position = 0.0f;                   // 0 first frame .. 1 last frame
    const plumora::Wavetable* table = nullptr; // Wavetable mode; silence without one
    int unison = 1;                          // clamped to 1..16
    float detuneCents = 0.0f;                // Wavetable mode spread
    float driftCents = 0.0f;                 // depth of each voice's slow pitch wander
    float driftRateHz = 0.1f;
    float stereoWidth = 0.0f;
    int mode = Wavetable;
    float superSawMix = 0.5f;
    // Fewer harmonics than the band allows, when above 0: phase modulation
    // spreads each one over a wider band than its own frequency.
    int maxHarmonics = 0;
};

// The widest a slot's waveform reaches over the frames a block reads.
struct WaveformReach
{
    int highestHarmonic = 0; // 0 when the slot plays nothing
    int coreHarmonics = 0;   // the fewest that hold half of a frame's power
    float peakSlope = 0.0f;  // amplitude per cycle of one copy
};

// One oscillator slot of a voice: up to 16 detuned, panned, drifting copies
// of a wavetable or of a band-limited rising saw (SuperSaw), rendered to
// stereo. Neither holds a harmonic above the band limit.
// All pitch and gain maths runs once per block; the per-sample loop only
// reads the table, so the copies are processed four at a time.
class UnisonOscillator
{
public:
    static constexpr int kMaxVoices = 16;

    // bandLimitHz: the highest frequency the tables may hold, half the rate
    // by default; a voice running at twice the output rate keeps the
    // output's, so it sounds the same, only cleaner.
    void prepare (double sampleRate, double bandLimitHz = 0.0) noexcept;

    // Note start, first pass: clears the copies, draws their drift phases.
    void resetForNote (std::uint32_t& randomState) noexcept;
    // Note start, second pass: draws the copies' start phases.
    void randomisePhases (std::uint32_t& randomState) noexcept;

    // Writes numSamples to left and right (overwriting them).
    void render (float* left, float* right, int numSamples, const OscillatorSettings&) noexcept;
    // Phase modulation: every copy reads at phase + depth * modulator[s].
    void renderModulated (float* left, float* right, int numSamples, const OscillatorSettings&,
                          const float* modulator, float depth) noexcept;
    // Self phase modulation from the mean of the last two output samples.
    void renderWithFeedback (float* left, float* right, int numSamples, const OscillatorSettings&,
                             float& history1, float& history2, float depth) noexcept;

    // What the next block at these settings reads: its highest harmonic and
    // steepest slope (the phase-FM path sizes its band from them).
    WaveformReach reach (const OscillatorSettings&) const noexcept;

    // The current spread, for tests and displays.
    float detuneOf (int copy) const noexcept { return detune[static_cast<std::size_t> (copy)]; }
    float panOf (int copy) const noexcept { return pan[static_cast<std::size_t> (copy)]; }
    float gainLeftOf (int copy) const noexcept { return gainLeft[static_cast<std::size_t> (copy)]; }
    float gainRightOf (int copy) const noexcept { return gainRight[static_cast<std::size_t> (copy)]; }
    float phaseOf (int copy) const noexcept { return phase[static_cast<std::size_t> (copy)]; }
    float driftOf (int copy) const noexcept { return drift[static_cast<std::size_t> (copy)]; } // of the copies playing

    // Eight-lane kernels are used where the CPU has them; tests and
    // benchmarks switch them off to compare with the four-lane ones.
    void setWideKernels (bool enabled) noexcept;

private:
    struct Layout
    {
        int count = 0;
        float detune = 0.0f, width = 0.0f, superSawMix = 0.0f;
        int mode = -1;
        bool operator== (const Layout& o) const noexcept
        {
            return count == o.count && detune == o.detune && width == o.width && superSawMix == o.superSawMix && mode == o.mode;
        }
    };

    template <class Offset>
    void renderBlock (float* left, float* right, int numSamples, const OscillatorSettings&, Offset offset) noexcept;
    const WavetableLevel* levelToRead (const OscillatorSettings&) const noexcept;
    float clampedPosition (const OscillatorSettings&) const noexcept;
    void updateLayout (const Layout&) noexcept;
    void updateIncrements (double frequencyHz, int count) noexcept;
    void advanceDrift (int numSamples, float rateHz, float amountCents, int count) noexcept;
    // Copies from..to-1 take their drift from their phases at this depth.
    void takeDriftOf (int from, int to, float depth) noexcept;

    double sampleRate = 44100.0;
    double bandLimitHz = 22050.0;
    const BandLimitedSaw* saw = &BandLimitedSaw::get(); // built with the first oscillator
    alignas (16) std::array<float, kMaxVoices> phase {};
    alignas (16) std::array<float, kMaxVoices> increment {};
    alignas (16) std::array<float, kMaxVoices> gainLeft {};
    alignas (16) std::array<float, kMaxVoices> gainRight {};
    std::array<float, kMaxVoices> detune {}, pan {}, driftPhase {}, drift {};
    Layout layout;
    float previousPosition = 0.0f;
    bool firstBlock = true;

    // Two frames mixed once for a position that holds still: reading one
    // frame halves the work per copy and sample, and a held position mixes
    // it once per note, not once per block.
    const float* mixedFrameFor (const WavetableLevel&, float position) noexcept;
    std::array<float, WavetableLevel::kStride> mixedFrame {};
    std::uint64_t mixedSerial = 0; // the level's; 0 for none
    float mixedPosition = -1.0f;
    float driftFade = 0.0f; // 0 at a note's start, 1 once its drift is fully in
    // The drift values are those of the copies below driftReady; the others
    // are made from their phases and driftDepth when they start to play.
    int driftReady = kMaxVoices;
    float driftDepth = 0.0f;
    bool wideKernels = cpuHasWideKernels();
    float highPassLeft = 0.0f, highPassRight = 0.0f;
};

// Note start for a voice's two slots: 64 random draws in a fixed order
// (slot-1 drift phases, slot-2 drift phases, slot-1 phases, slot-2 phases).
void startOscillatorPair (UnisonOscillator& slot1, UnisonOscillator& slot2, std::uint32_t& randomState) noexcept;

} // namespace plumora
