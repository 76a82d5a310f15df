#pragma once

#include "AveragedTanh.h"
#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace plumora
{

// One band's curve of the multiband saturator, fixed for a block: quiet
// signals lifted by a boost that fades out above the lift's edge, a knee
// that compresses above 0.5, then tanh(gain z) / tanh(gain), mixed with the
// band by the band's mix.
//
// shapeSlice() (and averaged(), one sample) give the same curve averaged
// over the step from the band's previous sample (see AveragedTanh.h). Lift and knee make z a piecewise
// straight function of the band, odd, in seven pieces; within one piece the
// tanh's argument is a straight function of the band, so the average there
// is the averaged tanh itself, and a step across pieces sums each piece's
// share of it.
struct SaturatorBandCurve
{
    // What the averaged curve keeps of a band between calls.
    struct Memory
    {
        float band = 0.0f;
        float argument = 0.0f; // the tanh's, in the piece of band
        int piece = 0;
    };

    static SaturatorBandCurve make (float drive, float mix) noexcept;

    float operator() (float band) const noexcept;
    float shaped (float band) const noexcept; // the curve when active
    float averaged (Memory&, float band) const noexcept;
    // A slice of band samples in place: the plain curve blended with the
    // averaged one by share (above 0).
    static constexpr int kLongestSlice = 64;
    void shapeSlice (Memory&, float* band, int count, float share) const noexcept;
    // The averaged curve's memory started at a band sample (no step yet).
    Memory startAt (float band) const noexcept;

    bool active = false;
    float gain = 1.0f, smallSignalBoost = 1.0f, inverseBoost = 1.0f, normalise = 1.0f, mix = 1.0f;

    static constexpr float kLiftEdge = 0.1f; // band level below which the small-signal boost applies in full
    static constexpr float kKnee = 0.5f;
    // tanh is flat long before this; the bound keeps huge bands finite.
    static constexpr float kLargestArgument = 1.0e4f;

    // The pieces for |band| >= 0: piece k starts at edges[k] (edges[0] = 0),
    // z = slopes[k] |band| + offsets[k].
    static constexpr int kPieces = 4;
    float edges[kPieces] {}, slopes[kPieces] {}, offsets[kPieces] {};

    // Inline (here) so the loops over them vectorise in any build.
    int pieceOf (float band) const noexcept; // -3..3; 0 holds both signs near zero
    float argumentIn (int piece, float band) const noexcept; // the tanh's argument there

private:
    float meanAcross (float from, float to) const noexcept;
    float meanOverEdges (float from, float to, int fromPiece, int toPiece, float fromArgument, float toArgument) const noexcept;
};

inline float SaturatorBandCurve::operator() (float band) const noexcept
{
    return active ? shaped (band) : band;
}

inline float SaturatorBandCurve::shaped (float band) const noexcept
{
    // Written as selects: with real signals these tests flip unpredictably.
    // Quiet band signals are lifted by the boost; above the lift's edge the
    // lift's gain fades out at half the signal's rate, so the curve is
    // continuous and keeps rising, and loud signals meet it unlifted.
    const float size = std::abs (band);
    const float lift = (smallSignalBoost - 1.0f) * kLiftEdge;
    const float fadingLift = std::max (0.0f, lift - 0.5f * (size - kLiftEdge));
    const float lifted = size < kLiftEdge ? size * smallSignalBoost : size + fadingLift;
    const float kneed = lifted > kKnee ? (lifted - kKnee) * inverseBoost + kKnee : lifted;
    const float z = std::copysign (kneed, band);

    const float shaped = fastTanh (gain * z) * normalise;
    return shaped * mix + (1.0f - mix) * band;
}

inline int SaturatorBandCurve::pieceOf (float band) const noexcept
{
    const float size = band < 0.0f ? -band : band;
    const int k = (size >= edges[1] ? 1 : 0) + (size >= edges[2] ? 1 : 0) + (size >= edges[3] ? 1 : 0);
    return band < 0.0f ? -k : k;
}

inline float SaturatorBandCurve::argumentIn (int piece, float band) const noexcept
{
    // Odd: the negative pieces mirror the positive ones. Selects, not an
    // index, so the loops over it vectorise.
    const bool negative = piece < 0;
    const int k = negative ? -piece : piece;
    const bool from1 = k >= 1, from2 = k >= 2, from3 = k >= 3;
    const float slope = from3 ? slopes[3] : (from2 ? slopes[2] : (from1 ? slopes[1] : slopes[0]));
    const float offset = from3 ? offsets[3] : (from2 ? offsets[2] : (from1 ? offsets[1] : offsets[0]));
    return averagedTanh::bounded (gain * (slope * band + (negative ? -offset : offset)), kLargestArgument);
}

} // namespace plumora
