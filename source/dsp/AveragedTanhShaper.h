#pragma once

#include "AveragedTanh.h"
#include "TwiceRateRegion.h"

namespace plumora
{

// A curve y = dry x + wet tanh(gain x + offset), the form of the filter's
// input drive and of the distortion.
struct TanhCurve
{
    float dry = 0.0f, wet = 1.0f, gain = 1.0f, offset = 0.0f;
};

// Runs a tanh stage of a doubled-rate region averaged between samples (see
// AveragedTanh.h), blended with the stage's own sample-by-sample curve by a
// share that follows the drive: up to kShareFromDrive the plain curve folds
// nothing audible back and the sound stays as it was, bit for bit; from
// kFullShareDrive on the averaged curve alone sounds. The share moves with
// the drive, so there is no point where the sound switches.
//
// The averaged curve droops towards Nyquist; a gentle lift after it makes
// up for that, so the stage keeps its top end.
//
// Per region call: capture() the lanes, let the plain curve shape them in
// place (not needed when the share is 1), then blend().
class AveragedTanhShaper
{
public:
    static constexpr float kShareFromDrive = 0.1f, kFullShareDrive = 0.5f;
    // The averaged curve's share for a drive in 0..1.
    static float shareFor (float drive) noexcept;

    void reset() noexcept;
    // While the share is 0 the shaper does not run; the next capture starts
    // its memory from the samples it then sees.
    void idle() noexcept { primed = false; }
    void capture (const float* lanes, int steps) noexcept;
    void blend (float* lanes, int steps, TanhCurve curve, float share) noexcept;

private:
    struct Channel
    {
        float lastInput = 0.0f;
        float lastAveraged = 0.0f; // before the lift against the droop
        bool restarted = false;
    };
    void blendChannel (Channel&, const float* input, float* lanes, int steps, TanhCurve, float share) noexcept;

    alignas (16) float captured[4 * TwiceRateRegion::kMaxSteps] {};
    Channel left, right;
    bool primed = true;
};

// A doubled-rate region with the memory of its averaged tanh stage,
// cleared with it.
class DrivenTwiceRateRegion : public TwiceRateRegion
{
public:
    void reset() noexcept
    {
        TwiceRateRegion::reset();
        shaper.reset();
    }
    AveragedTanhShaper shaper;
};

} // namespace plumora
