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
    static constexpr int kSections = Sections; // per chain
    static constexpr std::size_t kSize = static_cast<std::size_t> (Sections);
    // Lane pattern [chain 0, chain 1, chain 0, chain 1] per section, so one
    // four-lane step runs both chains of both channels.
    std::array<Float4, kSize> lanes;

    static const HalfbandIirDesign& get() noexcept;
    // The two chains' coefficients, for tests: even indices chain 0.
    static std::array<double, 2 * kSize> coefficients();
};

// Both channels through the same filter in one pass; the lanes are [left
// chain 0, left chain 1, right chain 0, right chain 1]. State per section:
// the last input and output of each lane.
template <int Sections>
class StereoHalfbandState
{
public:
    static constexpr int kMaxBlock = 64; // longer blocks go in pieces

protected:
    void resetState() noexcept
    {
        lastIn.fill (Float4::fill (0.0f));
        lastOut.fill (Float4::fill (0.0f));
    }

    // Runs the sections over a block of four-lane steps in place; the
    // states stay in registers for the block.
    void run (float* lanes, int steps) noexcept;

    std::array<Float4, HalfbandIirDesign<Sections>::kSize> lastIn {}, lastOut {};
};

template <int Sections>
class StereoHalfbandDecimator : StereoHalfbandState<Sections>
{
public:
    void reset() noexcept
    {
        this->resetState();
        previousOddLeft = previousOddRight = 0.0f;
    }
    // 2 * numSamples in, numSamples out per channel; output may be the input.
    void process (const float* left, const float* right, float* outLeft, float* outRight, int numSamples) noexcept;

private:
    float previousOddLeft = 0.0f, previousOddRight = 0.0f;
};

} // namespace plumora
