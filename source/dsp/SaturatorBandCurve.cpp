#include "SaturatorBandCurve.h"

#include "DspGuards.h"
#include "FastMath.h"
#include "VectorClones.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plumora
{
namespace
{
constexpr float kMinimumDrive = 0.0001f;
constexpr float kLiftEdge = SaturatorBandCurve::kLiftEdge;
constexpr float kKnee = SaturatorBandCurve::kKnee;
} // namespace

SaturatorBandCurve SaturatorBandCurve::make (float drive, float mix) noexcept
{
    SaturatorBandCurve curve;
    const float w = clampSetting (drive, 0.0f, 1.0f, 0.0f);
    curve.active = w >= kMinimumDrive;
    curve.gain = 15.0f * w + 1.0f;
    curve.smallSignalBoost = 3.0f * w + 1.0f;
    curve.inverseBoost = 1.0f / curve.smallSignalBoost;
    curve.normalise = 1.0f / fastTanh (curve.gain);
    curve.mix = clampSetting (mix, 0.0f, 1.0f, 1.0f);

    // The lift fades over [edge, edge + 2 lift]; the knee sits where the
    // lifted level reaches 0.5, within the fade or after it.
    const float h = curve.smallSignalBoost, lift = (h - 1.0f) * kLiftEdge;
    const float fadeEnd = kLiftEdge + 2.0f * lift;
    const float fadeOffset = lift + 0.5f * kLiftEdge; // lifted = |b| / 2 + fadeOffset within the fade
    const float kneeInFade = 2.0f * (kKnee - fadeOffset);
    const bool kneeWithinFade = kneeInFade <= fadeEnd;
    curve.edges[0] = 0.0f;
    curve.slopes[0] = h;
    curve.offsets[0] = 0.0f;
    curve.edges[1] = kLiftEdge;
    curve.slopes[1] = 0.5f;
    curve.offsets[1] = fadeOffset;
    if (kneeWithinFade)
    {
        curve.edges[2] = kneeInFade;
        curve.slopes[2] = 0.5f * curve.inverseBoost;
        curve.offsets[2] = (fadeOffset - kKnee) * curve.inverseBoost + kKnee;
        curve.edges[3] = fadeEnd;
    }
    else
    {
        curve.edges[2] = fadeEnd;
        curve.slopes[2] = 1.0f;
        curve.offsets[2] = 0.0f;
        curve.edges[3] = kKnee;
    }
    curve.slopes[3] = curve.inverseBoost;
    curve.offsets[3] = kKnee - kKnee * curve.inverseBoost;
    return curve;
}

SaturatorBandCurve::Memory SaturatorBandCurve::startAt (float band) const noexcept
{
    const int piece = pieceOf (band);
    return { band, averagedTanh::flushTiny (argumentIn (piece, band)), piece };
}

float SaturatorBandCurve::meanAcross (float from, float to) const noexcept
{
    // Each piece's stretch of the step, weighted by its length: a sum of
    // accurate means, never a difference of large antiderivatives.
    const float low = std::min (from, to), high = std::max (from, to);
    double sum = 0.0;
    for (int piece = -(kPieces - 1); piece <= kPieces - 1; ++piece)
    {
        const auto k = static_cast<std::size_t> (piece < 0 ? -piece : piece);
        const bool last = k + 1 == static_cast<std::size_t> (kPieces);
        // The stretch of the band this piece covers; piece 0 spans both signs.
        float start, end;
        if (piece == 0)
        {
            start = -edges[1];
            end = edges[1];
        }
        else if (piece > 0)
        {
            start = edges[k];
            end = last ? std::numeric_limits<float>::max() : edges[k + 1];
        }
        else
        {
            start = last ? -std::numeric_limits<float>::max() : -edges[k + 1];
            end = -edges[k];
        }
        const float a = std::max (low, start), b = std::min (high, end);
        if (b > a)
            sum += static_cast<double> (b - a)
                   * averagedTanh::mean (averagedTanh::flushTiny (argumentIn (piece, a)), averagedTanh::flushTiny (argumentIn (piece, b)));
    }
    return static_cast<float> (sum / (static_cast<double> (high) - static_cast<double> (low)));
}

namespace
{
// A plain loop over plain arrays, so it vectorises.
void argumentsIn (const SaturatorBandCurve& curve, const float* __restrict b, int* __restrict piece, float* __restrict u, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        piece[i] = curve.pieceOf (b[i]);
        u[i] = averagedTanh::flushTiny (curve.argumentIn (piece[i], b[i]));
    }
}

// The averaged values (b: the slice after its last sample), blended with the plain curve.
void blendInto (const SaturatorBandCurve& curve, const float* __restrict b, const float* __restrict y, float* __restrict out, int count,
                float share) noexcept
{
    const float wet = curve.normalise * curve.mix, dry = 1.0f - curve.mix;
    for (int i = 0; i < count; ++i)
    {
        // (Without a dry share an infinite band must not make 0 * inf.)
        const float averagedValue = wet * y[i] + (dry > 0.0f ? dry * 0.5f * (b[i] + b[i + 1]) : 0.0f);
        const float plain = curve.shaped (b[i + 1]);
        out[i] = share < 1.0f ? plain + share * (averagedValue - plain) : averagedValue;
    }
}
} // namespace

float SaturatorBandCurve::meanOverEdges (float from, float to, int fromPiece, int toPiece, float fromArgument, float toArgument) const noexcept
{
    if (from == to || ! std::isfinite (from) || ! std::isfinite (to))
        return averagedTanh::tanhOf (toArgument);
    // Into the next piece (the common case): the two stretches either side
    // of the edge, weighted by their lengths. The tanh's argument is the
    // same at the edge in both pieces.
    const bool upward = toPiece == fromPiece + 1, downward = toPiece == fromPiece - 1;
    if (upward || downward)
    {
        const int outer = std::max (std::abs (fromPiece), std::abs (toPiece));
        const int edgeSign = (upward ? fromPiece >= 0 : fromPiece > 0) ? 1 : -1;
        const float edge = static_cast<float> (edgeSign) * edges[static_cast<std::size_t> (outer)];
        const float edgeArgument = averagedTanh::flushTiny (argumentIn (fromPiece, edge));
        const float before = (edge - from) / (to - from);
        return before * averagedTanh::mean (fromArgument, edgeArgument) + (1.0f - before) * averagedTanh::mean (edgeArgument, toArgument);
    }
    return meanAcross (from, to);
}

float SaturatorBandCurve::averaged (Memory& memory, float band) const noexcept
{
    shapeSlice (memory, &band, 1, 1.0f);
    return band;
}

PLUMORA_VECTOR_FMA_CLONES PLUMORA_FLATTEN void SaturatorBandCurve::shapeSlice (Memory& memory, float* band, int count, float share) const noexcept
{
    if (count <= 0)
        return;
    if (! active)
    {
        // The band passes; only its step is averaged, as the curves' are.
        float previous = memory.band;
        memory.band = band[count - 1];
        for (int i = 0; i < count; ++i)
        {
            const float b = band[i];
            band[i] = b + share * 0.5f * (previous - b);
            previous = b;
        }
        return;
    }

    // The slice after the last sample before it, each sample's point in
    // its own piece.
    float b[kLongestSlice + 1], u[kLongestSlice + 1], y[kLongestSlice];
    int piece[kLongestSlice + 1];
    b[0] = memory.band;
    piece[0] = memory.piece;
    u[0] = memory.argument;
    std::copy_n (band, count, b + 1);
    const SaturatorBandCurve curve = *this; // a local copy: no store in the loops can touch it
    argumentsIn (curve, b + 1, piece + 1, u + 1, count);
    averagedTanh::means<kLongestSlice> (u, y, count);
    // Steps that cross into another piece, a few per cycle at most.
    for (int i = 0; i < count; ++i)
        if (piece[i] != piece[i + 1])
            y[i] = meanOverEdges (b[i], b[i + 1], piece[i], piece[i + 1], u[i], u[i + 1]);
    blendInto (curve, b, y, band, count, share);
    memory = { b[count], u[count], piece[count] };
}

} // namespace plumora
