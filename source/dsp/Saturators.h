#pragma once

#include "FastMath.h"
#include "Float4.h"

namespace plumora
{

// The warmth curve for one amount: x + w (tanh(a x) / tanh(a) - x), a = 3w + 1.
struct WarmthCurve
{
    explicit WarmthCurve (float warmth) noexcept
        : amount (warmth), drive (3.0f * warmth + 1.0f), normaliser (1.0f / fastTanh (3.0f * warmth + 1.0f)) {}

    bool isActive() const noexcept { return amount >= 0.0001f; }

    float operator() (float x) const noexcept { return x + amount * (fastTanh (drive * x) * normaliser - x); }

    float amount, drive, normaliser;
};

// The bloom's shaper before its DC blocker: tanh x with an even-harmonic term.
struct BloomShape
{
    explicit BloomShape (float bloom) noexcept : evenDrive (0.6f * bloom) {}

    float operator() (float x) const noexcept
    {
        const float t = fastTanh (x);
        return evenDrive * t * t + t;
    }

    float evenDrive;
};

// Gentle tanh colouring of the voice mix: at warmth 1 the signal becomes
// tanh(4x)/tanh(4), which keeps full scale at +-1. Below 0.0001 it is skipped.
struct WarmthSaturator
{
    static void process (float* left, float* right, int numSamples, float warmth) noexcept;
};

// Adds even harmonics as a note blooms (progress 0..1 since the note start),
// with a 5 Hz DC blocker per channel that the voice clears at every note.
// It runs inside the voice's doubled-rate region, on its lanes: steps of
// [left, left later, right, right later] (see TwiceRateRegion).
class BloomSaturator
{
public:
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;
    void processLanes (float* lanes, int steps, float bloom) noexcept;

private:
    // The DC blocker's last input and output.
    struct Channel
    {
        float lastIn = 0.0f, lastOut = 0.0f;
    };

    float dcCoefficient = 0.995f;
    Channel leftState, rightState;
};

} // namespace plumora
