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

inline averagedTanh::Point pointOf (float x, float gain, float offset) noexcept
{
    const float argument = gain * x + offset;
    return averagedTanh::pointAt (argument < -kLargestArgument ? -kLargestArgument : (argument > kLargestArgument ? kLargestArgument : argument));
}

// Plain loops over plain arrays, so they vectorise.
inline void pointsOf (const float* __restrict x, float* __restrict u, float* __restrict t, float* __restrict logCosh, int count,
                      float gain, float offset) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const auto p = pointOf (x[i], gain, offset);
        u[i] = p.u;
        t[i] = p.tanh;
        logCosh[i] = p.logCosh;
    }
}

inline void meansOf (const float* __restrict u, const float* __restrict t, const float* __restrict logCosh, float* __restrict y,
                     int count, float wet) noexcept
{
    for (int i = 0; i < count; ++i)
        y[i] = wet * averagedTanh::mean ({ u[i], t[i], logCosh[i] }, { u[i + 1], t[i + 1], logCosh[i + 1] });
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

PLUMORA_VECTOR_CLONES void AveragedTanhShaper::blendChannel (Channel& channel, const float* input, float* lanes, int steps,
                                                             TanhCurve curve, float share) noexcept
{
    constexpr int kMax = 2 * TwiceRateRegion::kMaxSteps;
    const int count = 2 * steps;
    if (count <= 0)
        return;
    // One channel in time order, after the last sample of the call before.
    float x[kMax + 1], u[kMax + 1], t[kMax + 1], logCosh[kMax + 1];
    // The last sample's point under this call's curve, which the drive may
    // have moved since.
    x[0] = channel.lastInput;
    for (int n = 0; n < steps; ++n)
    {
        x[2 * n + 1] = input[4 * n];
        x[2 * n + 2] = input[4 * n + 1];
    }
    pointsOf (x, u, t, logCosh, count + 1, curve.gain, curve.offset);
    float y[kMax];
    meansOf (u, t, logCosh, y, count, curve.wet);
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
