#include "MultibandSaturator.h"

#include "BiquadPair.h"
#include "DspGuards.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace plumora
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kLowestCrossover = 20.0;
// A crossover at or above Nyquist would make the biquads unstable.
constexpr double kHighestCrossoverRatio = 0.45;
// The bands' curves are averaged between samples at any drive: the lift
// and the knee bend a band's curve in corners, which fold back even at a
// light drive (a drive of 0.12 on a bright note at E7: -46 dB at four
// times the rate). The share ramps in over the first drives, so turning a
// band's drive up from 0 makes no step.
constexpr float kAveragingFromDrive = 0.0f, kFullAveragingDrive = 0.02f;
constexpr int kSlice = SaturatorBandCurve::kLongestSlice;

// Two identical Butterworth sections: a 4th-order Linkwitz-Riley filter.
inline float twice (BiquadState (&states)[2], const BiquadCoefficients& c, float x) noexcept
{
    return states[1].process (c, states[0].process (c, x));
}
} // namespace

bool MultibandSaturator::ChannelState::isFinite() const noexcept
{
    for (const auto* pair : { lowLowPass, lowHighPass, highLowPass, highHighPass })
        if (! (pair[0].isFinite() && pair[1].isFinite()))
            return false;
    return lowBandAllPass.isFinite() && std::isfinite (lastDry) && std::isfinite (lastChainDry);
}

float MultibandSaturator::averagingShare() const noexcept
{
    // The drive of the hardest band that is on sets one share for all, so
    // every band, and the dry sound, share one delay.
    float hardest = 0.0f;
    for (const float drive : { settings.lowDrive, settings.midDrive, settings.highDrive })
    {
        const float w = clampSetting (drive, 0.0f, 1.0f, 0.0f);
        hardest = std::max (hardest, SaturatorBandCurve::make (w, 1.0f).active ? w : 0.0f);
    }
    return std::clamp ((hardest - kAveragingFromDrive) / (kFullAveragingDrive - kAveragingFromDrive), 0.0f, 1.0f);
}

void MultibandSaturator::alignWithWet (float* left, float* right, int numSamples) noexcept
{
    const float share = settings.bypass ? 0.0f : averagingShare();
    float* channelSamples[] = { left, right };
    for (int c = 0; c < 2; ++c)
    {
        float* samples = channelSamples[c];
        if (samples == nullptr)
            continue;
        float& last = channels[c].lastChainDry;
        for (int i = 0; i < numSamples; ++i)
        {
            const float x = samples[i];
            if (share > 0.0f)
                samples[i] = x + share * 0.5f * (last - x);
            last = x;
        }
    }
}

MultibandSaturator::MultibandSaturator() noexcept
{
    updateCrossover (low);
    updateCrossover (high);
}

void MultibandSaturator::prepare (double newSampleRate) noexcept
{
    sampleRate = acceptSampleRate (newSampleRate, sampleRate);
    updateCrossover (low);
    updateCrossover (high);
    reset();
}

void MultibandSaturator::reset() noexcept
{
    channels[0] = channels[1] = {};
}

void MultibandSaturator::setLowCrossover (float hz) noexcept
{
    if (hz != low.frequency)
    {
        low.frequency = hz;
        updateCrossover (low);
    }
}

void MultibandSaturator::setHighCrossover (float hz) noexcept
{
    if (hz != high.frequency)
    {
        high.frequency = hz;
        updateCrossover (high);
    }
}

void MultibandSaturator::updateCrossover (Crossover& crossover) const noexcept
{
    const double highest = kHighestCrossoverRatio * sampleRate;
    const double frequency = std::isnan (crossover.frequency) ? kLowestCrossover
                                                              : std::clamp (static_cast<double> (crossover.frequency), kLowestCrossover, highest);
    const double w0 = 2.0 * kPi * frequency / sampleRate;
    const double c = std::cos (w0);
    const double alpha = std::sin (w0) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;
    const double a1 = -2.0 * c / a0;
    const double a2 = (1.0 - alpha) / a0;

    const double lowPassOuter = (1.0 - c) / 2.0 / a0;
    crossover.lowPass = { lowPassOuter, (1.0 - c) / a0, lowPassOuter, a1, a2 };

    const double highPassOuter = (1.0 + c) / 2.0 / a0;
    crossover.highPass = { highPassOuter, -(1.0 + c) / a0, highPassOuter, a1, a2 };

    crossover.allPass = { a2, a1, 1.0, a1, a2 };
}

#if PLUMORA_BIQUAD_PAIRS
void MultibandSaturator::splitPairs (const float* left, const float* right, float* dryLeft, float* lowLeft, float* midLeft,
                                     float* highLeft, float* dryRight, float* lowRight, float* midRight, float* highRight,
                                     int count) noexcept
{
    // The two channels' sections side by side, as splitInto runs each.
    auto& l = channels[0];
    auto& r = channels[1];
    BiquadPair lowLowPass[] { BiquadPair::of (l.lowLowPass[0], r.lowLowPass[0]), BiquadPair::of (l.lowLowPass[1], r.lowLowPass[1]) };
    BiquadPair lowHighPass[] { BiquadPair::of (l.lowHighPass[0], r.lowHighPass[0]), BiquadPair::of (l.lowHighPass[1], r.lowHighPass[1]) };
    BiquadPair highLowPass[] { BiquadPair::of (l.highLowPass[0], r.highLowPass[0]), BiquadPair::of (l.highLowPass[1], r.highLowPass[1]) };
    BiquadPair highHighPass[] { BiquadPair::of (l.highHighPass[0], r.highHighPass[0]),
                                BiquadPair::of (l.highHighPass[1], r.highHighPass[1]) };
    BiquadPair lowBandAllPass = BiquadPair::of (l.lowBandAllPass, r.lowBandAllPass);
    const auto lowLow = BiquadPairCoefficients::of (low.lowPass), lowHigh = BiquadPairCoefficients::of (low.highPass);
    const auto highLow = BiquadPairCoefficients::of (high.lowPass), highHigh = BiquadPairCoefficients::of (high.highPass);
    const auto allPass = BiquadPairCoefficients::of (high.allPass);
    const auto twice = [] (BiquadPair (&pairs)[2], const BiquadPairCoefficients& c, __m128d x) noexcept {
        return pairs[1].process (c, pairs[0].process (c, x));
    };
    for (int i = 0; i < count; ++i)
    {
        dryLeft[i] = left[i];
        dryRight[i] = right[i];
        const __m128d x = pairOf (left[i], right[i]);
        splitPair (lowBandAllPass.process (allPass, twice (lowLowPass, lowLow, x)), lowLeft[i], lowRight[i]);
        const __m128d upper = twice (lowHighPass, lowHigh, x);
        splitPair (twice (highLowPass, highLow, upper), midLeft[i], midRight[i]);
        splitPair (twice (highHighPass, highHigh, upper), highLeft[i], highRight[i]);
    }
    for (int k = 0; k < 2; ++k)
    {
        lowLowPass[k].storeTo (l.lowLowPass[k], r.lowLowPass[k]);
        lowHighPass[k].storeTo (l.lowHighPass[k], r.lowHighPass[k]);
        highLowPass[k].storeTo (l.highLowPass[k], r.highLowPass[k]);
        highHighPass[k].storeTo (l.highHighPass[k], r.highHighPass[k]);
    }
    lowBandAllPass.storeTo (l.lowBandAllPass, r.lowBandAllPass);
}
#endif

void MultibandSaturator::process (float* left, float* right, int numSamples) noexcept
{
    if (settings.bypass)
        return;

    const auto lowCurve = SaturatorBandCurve::make (settings.lowDrive, settings.lowMix);
    const auto midCurve = SaturatorBandCurve::make (settings.midDrive, settings.midMix);
    const auto highCurve = SaturatorBandCurve::make (settings.highDrive, settings.highMix);
    const float mix = clampSetting (settings.mix, 0.0f, 1.0f, 0.0f);
    const float share = averagingShare();

    auto& l = channels[0];
    auto& r = channels[1];
    if (share > 0.0f)
        for (auto* state : { &l, &r })
        {
            // The last samples' points under this block's curves.
            state->low = lowCurve.startAt (state->low.band);
            state->mid = midCurve.startAt (state->mid.band);
            state->high = highCurve.startAt (state->high.band);
        }

    // The crossovers fill each band's slice, then each band's curve runs
    // over its slice as a plain loop. A band's curve is averaged over the
    // step from its last sample by the share; a band left as it is, and the
    // dry sound, are averaged the same way (their curve's linear part), so
    // all stay in step.
    const auto shapeSlice = [share] (const SaturatorBandCurve& curve, SaturatorBandCurve::Memory& memory, float* band, int count) noexcept
    {
        if (share > 0.0f)
            curve.shapeSlice (memory, band, count, share);
        else
        {
            memory.band = band[count - 1];
            for (int i = 0; i < count; ++i)
                band[i] = curve (band[i]);
        }
    };
    struct Slice
    {
        float dry[kSlice], low[kSlice], mid[kSlice], high[kSlice];
    };
    const auto splitInto = [&] (ChannelState& state, float x, Slice& slice, int i) noexcept
    {
        // The mid and high bands share the high crossover's phase shift;
        // without it on the low band the sum dips where the bands overlap.
        slice.dry[i] = x;
        slice.low[i] = state.lowBandAllPass.process (high.allPass, twice (state.lowLowPass, low.lowPass, x));
        const float upper = twice (state.lowHighPass, low.highPass, x);
        slice.mid[i] = twice (state.highLowPass, high.lowPass, upper);
        slice.high[i] = twice (state.highHighPass, high.highPass, upper);
    };
    const auto shapeAndSum = [&] (ChannelState& state, Slice& slice, float* out, int count) noexcept
    {
        shapeSlice (lowCurve, state.low, slice.low, count);
        shapeSlice (midCurve, state.mid, slice.mid, count);
        shapeSlice (highCurve, state.high, slice.high, count);
        for (int i = 0; i < count; ++i)
        {
            const float x = slice.dry[i];
            const float dry = share > 0.0f ? x + share * 0.5f * (state.lastDry - x) : x;
            state.lastDry = x;
            out[i] = (slice.low[i] + slice.mid[i] + slice.high[i]) * mix + (1.0f - mix) * dry;
        }
    };

    for (int start = 0; start < numSamples; start += kSlice)
    {
        const int count = std::min (kSlice, numSamples - start);
        if (left != nullptr && right != nullptr)
        {
            // Both channels in one pass: their filter recursions are
            // independent, so the processor overlaps them.
            Slice sliceLeft, sliceRight;
#if PLUMORA_BIQUAD_PAIRS
            splitPairs (left + start, right + start, sliceLeft.dry, sliceLeft.low, sliceLeft.mid, sliceLeft.high, sliceRight.dry,
                        sliceRight.low, sliceRight.mid, sliceRight.high, count);
#else
            for (int i = 0; i < count; ++i)
            {
                splitInto (l, left[start + i], sliceLeft, i);
                splitInto (r, right[start + i], sliceRight, i);
            }
#endif
            shapeAndSum (l, sliceLeft, left + start, count);
            shapeAndSum (r, sliceRight, right + start, count);
        }
        else if (left != nullptr || right != nullptr)
        {
            float* samples = (left != nullptr ? left : right) + start;
            auto& state = left != nullptr ? l : r;
            Slice slice;
            for (int i = 0; i < count; ++i)
                splitInto (state, samples[i], slice, i);
            shapeAndSum (state, slice, samples, count);
        }
    }

    // One non-finite input sample would otherwise silence the saturator for good.
    for (auto* state : { &l, &r })
        if (! state->isFinite())
            *state = {};
}

} // namespace plumora
