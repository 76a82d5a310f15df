#pragma once

#include "AveragedTanh.h"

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
        averagedTanh::Point point {}; // in the piece of band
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

    // The pieces for |band| >= 0: piece k starts at edges[k] (edges[0] = 0),
    // z = slopes[k] |band| + offsets[k].
    static constexpr int kPieces = 4;
    float edges[kPieces] {}, slopes[kPieces] {}, offsets[kPieces] {};

    int pieceOf (float band) const noexcept; // -3..3; 0 holds both signs near zero
    float argumentIn (int piece, float band) const noexcept; // the tanh's argument there

private:
    float meanAcross (float from, float to) const noexcept;
    float meanOverEdges (float from, float to, int fromPiece, int toPiece, const averagedTanh::Point& fromPoint,
                         const averagedTanh::Point& toPoint) const noexcept;
};

} // namespace plumora
