#pragma once

#include "Wavetable.h"

namespace plumora
{

// What the oscillator's per-sample kernels read and advance: the copies'
// phases (updated in place), increments and gains, and the SuperSaw
// high-pass states. Arrays hold UnisonOscillator::kMaxVoices floats.
struct UnisonKernelState
{
    float* phase;
    const float* increment;
    const float* gainLeft;
    const float* gainRight;
    float& highPassLeft;
    float& highPassRight;
    float highPassCoefficient;
};

// A block's wavetable read: one mip level, the frame position ramp (in
// frames) and whether two frames are crossfaded.
struct UnisonTableRead
{
    const WavetableLevel& level;
    float startPosition, positionStep;
    bool crossfade;
    // Where the position holds still between two frames: the two already
    // mixed by its weight (guard samples included), read as one frame.
    const float* mixedFrame = nullptr;
};

// True when this CPU has AVX2, so the eight-lane kernels below may run.
bool cpuHasWideKernels() noexcept;

// Eight copies at a time (AVX2), for more than four copies without
// phase modulation. Only call them when cpuHasWideKernels() is true.
void renderTableWide (UnisonKernelState&, const UnisonTableRead&, float* left, float* right, int numSamples, int count,
                      float norm) noexcept;
// The SuperSaw: a band-limited saw level read like a one-frame table, then
// the 80 Hz high-pass.
void renderSawWide (UnisonKernelState&, const UnisonTableRead&, float* left, float* right, int numSamples, int count,
                    float norm) noexcept;

} // namespace plumora
