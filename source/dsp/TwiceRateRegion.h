#pragma once

#include "HalfbandIir.h"

namespace plumora
{

// Runs a stereo chain of saturating stages at twice the rate: the harmonics
// they create above the band's Nyquist are filtered out before the signal
// comes back, instead of folding onto the notes. The half-band filters pass
// the band flat up to 0.42 of its rate (20 kHz at 48 kHz), stop from 0.58 by
// 75 dB, and delay it by about a sample and a half.
//
// The stages see the doubled-rate signal as "lanes": each input sample
// becomes four floats [left, left later, right, right later], so both
// channels travel through the filters in one vector. Memoryless stages may
// treat the lanes as one plain buffer; stages with memory read them in
// steps of four (see BloomSaturator::processLanes).
class TwiceRateRegion
{
public:
    static constexpr int kSections = 3;
    static constexpr int kMaxSteps = 64; // input samples per call of the stages

    void reset() noexcept
    {
        up = down = {};
        previous = Float4::fill (0.0f);
    }

    // stages (float* lanes, int steps) processes 4 * steps floats in place.
    template <class Stages>
    void process (float* left, float* right, int numSamples, Stages&& stages) noexcept
    {
        alignas (16) float lanes[4 * kMaxSteps];
        for (int start = 0; start < numSamples; start += kMaxSteps)
        {
            const int steps = numSamples - start < kMaxSteps ? numSamples - start : kMaxSteps;
            upsample (left + start, right + start, lanes, steps);
            stages (lanes, steps);
            decimate (lanes, left + start, right + start, steps);
        }
    }

private:
    using Chain = HalfbandChain<kSections>;

    void upsample (const float* left, const float* right, float* lanes, int steps) noexcept
    {
        // Both chains take the sample; chain 0 gives the earlier output.
        const auto& design = HalfbandIirDesign<kSections>::get();
        Chain chain = up;
        for (int n = 0; n < steps; ++n)
            chain.step (design, Float4::pairs (left[n], right[n])).store (lanes + 4 * n);
        up = chain;
    }

    void decimate (const float* lanes, float* left, float* right, int steps) noexcept
    {
        // Chain 0 takes each step's earlier sample, chain 1 the later one of
        // the step before.
        const auto& design = HalfbandIirDesign<kSections>::get();
        Chain chain = down;
        Float4 before = previous;
        for (int n = 0; n < steps; ++n)
        {
            const Float4 doubled = Float4::load (lanes + 4 * n);
            float l, r;
            chain.step (design, Float4::evenOddOf (doubled, before)).pairSums (l, r);
            before = doubled;
            left[n] = 0.5f * l;
            right[n] = 0.5f * r;
        }
        down = chain;
        previous = before;
    }

    Chain up, down;
    Float4 previous {}; // the last step's lanes, for its later samples
};

// A region's lanes as two plain channels at its rate, for stages that take
// channels (a region within a region, say).
template <class Process>
void withLanesAsChannels (float* lanes, int steps, Process&& process) noexcept
{
    float left[2 * TwiceRateRegion::kMaxSteps], right[2 * TwiceRateRegion::kMaxSteps];
    for (int n = 0; n < steps; ++n)
    {
        left[2 * n] = lanes[4 * n];
        left[2 * n + 1] = lanes[4 * n + 1];
        right[2 * n] = lanes[4 * n + 2];
        right[2 * n + 1] = lanes[4 * n + 3];
    }
    process (left, right, 2 * steps);
    for (int n = 0; n < steps; ++n)
    {
        lanes[4 * n] = left[2 * n];
        lanes[4 * n + 1] = left[2 * n + 1];
        lanes[4 * n + 2] = right[2 * n];
        lanes[4 * n + 3] = right[2 * n + 1];
    }
}

} // namespace plumora
