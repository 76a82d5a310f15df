#pragma once

#include "Float4.h"

#include <array>
#include <cstddef>

namespace plumora
{

// A half-band low-pass as two chains of first-order all-pass sections in z^2
// (the polyphase elliptic design): for the same stop-band far steeper and
// cheaper than a linear-phase filter, with its phase bending only near the
// band edge, where it removes what a stage at twice the rate creates.
//
// Designs (fs2 is the doubled rate):
//   Sections 3, transition 0.04: flat (1e-8) to 0.21 fs2, -74 dB from 0.29 fs2
//   Sections 5, transition 0.035: flat (1e-12) to 0.215 fs2, -119 dB from 0.285 fs2
// The coefficients come from the design's closed form (elliptic nome series)
// when the program loads, so no audio thread ever computes them.
template <int Sections>
struct HalfbandIirDesign
{
    static constexpr std::size_t kSize = static_cast<std::size_t> (Sections); // per chain
    // Lane pattern [chain 0, chain 1, chain 0, chain 1] per section, so one
    // four-lane step runs both chains of both channels.
    std::array<Float4, kSize> lanes;

    static const HalfbandIirDesign& get() noexcept;
    // The two chains' coefficients, for tests: even indices chain 0.
    static std::array<double, 2 * kSize> coefficients();
};

// The two all-pass chains of one design for both channels at once: each
// four-lane step holds [left chain 0, left chain 1, right chain 0, right
// chain 1]. State per section: the last input and output of each lane.
template <int Sections>
struct HalfbandChain
{
    Float4 lastIn[HalfbandIirDesign<Sections>::kSize] {}, lastOut[HalfbandIirDesign<Sections>::kSize] {};

    Float4 step (const HalfbandIirDesign<Sections>& design, Float4 v) noexcept
    {
        for (int j = 0; j < Sections; ++j)
        {
            // y = a x + x1 - a y1: only the last product waits on y1.
            const Float4 a = design.lanes[static_cast<std::size_t> (j)];
            const Float4 y = a * v + lastIn[j] - a * lastOut[j];
            lastIn[j] = v;
            lastOut[j] = y;
            v = y;
        }
        return v;
    }
};

// Back from twice the rate to the output rate, both channels in one pass.
template <int Sections>
class StereoHalfbandDecimator
{
public:
    void reset() noexcept
    {
        chain = {};
        previousOddLeft = previousOddRight = 0.0f;
    }
    // 2 * numSamples in, numSamples out per channel; output may be the input.
    void process (const float* left, const float* right, float* outLeft, float* outRight, int numSamples) noexcept;

private:
    HalfbandChain<Sections> chain;
    float previousOddLeft = 0.0f, previousOddRight = 0.0f;
};

// Up to twice the rate, one channel: each sample in becomes two out, the
// band passed flat and its mirror image above the input's Nyquist stopped.
// For a source computed at the output rate inside a voice that runs at
// twice it (the plucked string), so it sounds the same in either quality.
template <int Sections>
class HalfbandInterpolator
{
public:
    void reset() noexcept { chain = {}; }
    // numSamples in, 2 * numSamples out; out must not overlap in.
    void process (const float* in, float* out, int numSamples) noexcept
    {
        // Both chains take the sample; chain 0 gives the earlier output.
        const auto& design = HalfbandIirDesign<Sections>::get();
        alignas (16) float lanes[4];
        for (int n = 0; n < numSamples; ++n)
        {
            chain.step (design, Float4::pairs (in[n], 0.0f)).store (lanes);
            out[2 * n] = lanes[0];
            out[2 * n + 1] = lanes[1];
        }
    }

private:
    HalfbandChain<Sections> chain;
};

} // namespace plumora
