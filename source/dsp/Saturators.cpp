/*
 * Two saturators for the voice: warmth shapes each channel with a memoryless curve, skipped at
 * tiny amounts, while bloom shapes interleaved doubled-rate lanes, DC-blocks the shaped signal per
 * channel and blends it with the input. Bloom needs prepare for its blocker coefficient; its last
 * shaped input and output per channel carry across processLanes calls until reset clears them.
 */
#include "Saturators.h"

#include "FastMath.h"
#include "VectorClones.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace plumora
{
namespace
{
constexpr double kDcBlockerHz = 5.0;
constexpr double kTwoPi = 6.283185307179586;
} // namespace

PLUMORA_VECTOR_CLONES void WarmthSaturator::process (float* left, float* right, int numSamples, float warmth) noexcept
{
    const WarmthCurve curve (warmth);
    if (! curve.isActive())
        return;

    for (float* channel : { left, right })
        for (int s = 0; s < numSamples; ++s)
            channel[s] = curve (channel[s]);
}

void BloomSaturator::prepare (double sampleRate) noexcept
{
    // At 44100 Hz the coefficient is 1 - 2π·5/44100 ≈ 0.99929; a non-positive rate keeps the
    // previous coefficient.
    if (sampleRate > 0.0)
        dcCoefficient = static_cast<float> (1.0 - kTwoPi * kDcBlockerHz / sampleRate);
}

void BloomSaturator::reset() noexcept
{
    leftState = {};
    rightState = {};
}

PLUMORA_FMA_CLONES void BloomSaturator::processLanes (float* lanes, int steps, float bloom) noexcept
{
    constexpr int kChunk = 64;
    const BloomShape curve (bloom);
    // makeUp undoes the shaper's full-scale peak of 1 + 0.6 bloom: at bloom 1, amount is 0.3 and
    // makeUp is 1/1.6 = 0.625.
    const Float4 amount = Float4::fill (0.3f * bloom), makeUp = Float4::fill (1.0f / (0.6f * bloom + 1.0f));
    const float r = dcCoefficient;
    // Per lane, the earlier sample of a pair reaches back one sample to the previous output and
    // the later one two, hence R and R squared.
    alignas (16) const float powers[4] { r, r * r, r, r * r };
    const Float4 coefficient = Float4::fill (r), coefficientPowers = Float4::load (powers);

    Float4 previousShaped = Float4::pairs (leftState.lastIn, rightState.lastIn);
    Float4 previousOut = Float4::pairs (leftState.lastOut, rightState.lastOut);
    alignas (16) float shaped[4 * kChunk];
    // Chunks of 64 steps bound the stack buffer to 256 floats; lanes holds 4 * steps floats.
    for (int start = 0; start < steps; start += kChunk)
    {
        const int count = std::min (kChunk, steps - start);
        float* block = lanes + 4 * start;
        for (int i = 0; i < 4 * count; ++i)
            shaped[i] = curve (block[i]);

        // The DC blocker y = u - u1 + R y1 over each step's two samples:
        // y0 = d0 + R y_before, y1 = d1 + R d0 + R^2 y_before.
        for (int n = 0; n < count; ++n)
        {
            const Float4 u = Float4::load (shaped + 4 * n);
            const Float4 d = u - Float4::earlierInPair (u, previousShaped);
            const Float4 y = d + coefficient * Float4::firstMovedUp (d) + coefficientPowers * Float4::secondBroadcast (previousOut);
            previousShaped = u;
            previousOut = y;
            const Float4 x = Float4::load (block + 4 * n);
            (x + amount * (makeUp * y - x)).store (block + 4 * n);
        }
    }

    // Each channel's newest sample is lane 1 (left) and lane 3 (right).
    alignas (16) float lastShaped[4], lastOut[4];
    previousShaped.store (lastShaped);
    previousOut.store (lastOut);
    leftState = { lastShaped[1], lastOut[1] };
    rightState = { lastShaped[3], lastOut[3] };
}

} // namespace plumora
