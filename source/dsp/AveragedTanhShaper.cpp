#include "AveragedTanhShaper.h"

#include "VectorClones.h"

#include <algorithm>

namespace plumora
{
namespace
{
// The tanh is flat long before this; the bound keeps an infinite input from
// making infinite antiderivatives.
constexpr float kLargestArgument = 1.0e4f;
// Averaging makes the curve's straight part (x0 + x1) / 2, which droops as
// cos(w / 2): 0.5 dB at 10 kHz at 96 kHz. y - b y1, scaled to unity at DC,
// lifts by 1 + w^2 / 8 for small w with this b (3 - 2 sqrt 2), so the two
// cancel within 0.1 dB up to 12 kHz at twice 48 kHz (0.6 dB at 20 kHz,
// where the half-band filters begin anyway), at any rate.
constexpr float kLift = 0.171572875f, kLiftScale = 1.0f / (1.0f - kLift);

// The tanh's arguments, bounded and with tiny ones flushed. A plain loop
// over plain arrays, so it vectorises.
inline void argumentsOf (const float* __restrict x, float* __restrict u, int count, float gain, float offset) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        u[i] = averagedTanh::boundedArgument (gain * x[i] + offset, kLargestArgument);
    }
}
} // namespace

float AveragedTanhShaper::shareFor (float drive) noexcept
{
    // NaN takes no share.
    const float share = (drive - kShareFromDrive) / (kFullShareDrive - kShareFromDrive);
    return share > 0.0f ? std::min (share, 1.0f) : 0.0f;
}

void AveragedTanhShaper::reset() noexcept
{
    left = right = {};
    primed = true; // from silence: the memory of zeros is right
}

void AveragedTanhShaper::capture (const float* lanes, int steps) noexcept
{
    std::copy_n (lanes, 4 * steps, captured);
    if (! primed && steps > 0)
    {
        // Waking up, the first step averages nothing: the plain curve there.
        left.lastInput = lanes[0];
        right.lastInput = lanes[2];
        left.restarted = right.restarted = true;
        primed = true;
    }
}

void AveragedTanhShaper::blend (float* lanes, int steps, TanhCurve curve, float share) noexcept
{
    // Lane layout per step: left, left later, right, right later.
    blendChannel (left, captured, lanes, steps, curve, share);
    blendChannel (right, captured + 2, lanes + 2, steps, curve, share);
}

PLUMORA_VECTOR_FMA_CLONES PLUMORA_FLATTEN void AveragedTanhShaper::blendChannel (Channel& channel, const float* input, float* lanes, int steps,
                                                             TanhCurve curve, float share) noexcept
{
    constexpr int kMax = 2 * TwiceRateRegion::kMaxSteps;
    const int count = 2 * steps;
    if (count <= 0)
        return;
    // One channel in time order, after the last sample of the call before.
    float x[kMax + 1], u[kMax + 1];
    // The last sample's point under this call's curve, which the drive may
    // have moved since.
    x[0] = channel.lastInput;
    for (int n = 0; n < steps; ++n)
    {
        x[2 * n + 1] = input[4 * n];
        x[2 * n + 2] = input[4 * n + 1];
    }
    argumentsOf (x, u, count + 1, curve.gain, curve.offset);
    float y[kMax];
    averagedTanh::means<kMax> (u, y, count);
    for (int i = 0; i < count; ++i)
        y[i] *= curve.wet;
    // The curve's linear part averages the same way, so a dry share stays
    // in step with the shaped one. (Without a dry share an infinite input
    // must not make 0 * inf.)
    if (curve.dry != 0.0f)
        for (int i = 0; i < count; ++i)
            y[i] += curve.dry * 0.5f * (x[i] + x[i + 1]);
    // The lift against the droop, over the shaped and the dry share alike.
    if (channel.restarted)
        channel.lastAveraged = y[0];
    channel.restarted = false;
    float lifted[kMax];
    lifted[0] = kLiftScale * (y[0] - kLift * channel.lastAveraged);
    for (int i = 1; i < count; ++i)
        lifted[i] = kLiftScale * (y[i] - kLift * y[i - 1]);
    channel.lastAveraged = y[count - 1];

    if (share < 1.0f)
        for (int n = 0; n < steps; ++n)
        {
            lanes[4 * n] += share * (lifted[2 * n] - lanes[4 * n]);
            lanes[4 * n + 1] += share * (lifted[2 * n + 1] - lanes[4 * n + 1]);
        }
    else
        for (int n = 0; n < steps; ++n)
        {
            lanes[4 * n] = lifted[2 * n];
            lanes[4 * n + 1] = lifted[2 * n + 1];
        }
    channel.lastInput = x[count];
}

} // namespace plumora
