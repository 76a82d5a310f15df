#pragma once

#include "Biquad.h"

// Two channels through the same biquad at once, one in each half of an SSE2
// register of doubles: the same operations as BiquadState::process in the
// same order, so each channel's samples come out as they would alone, with
// half the instructions for the pair.
#if defined(__SSE2__) || defined(_M_X64)
 #define PLUMORA_BIQUAD_PAIRS 1
 #include <emmintrin.h>

namespace plumora
{
struct BiquadPairCoefficients
{
    __m128d b0, b1, b2, a1, a2;

    static BiquadPairCoefficients of (const BiquadCoefficients& c) noexcept
    {
        return { _mm_set1_pd (c.b0), _mm_set1_pd (c.b1), _mm_set1_pd (c.b2), _mm_set1_pd (c.a1), _mm_set1_pd (c.a2) };
    }
};

struct BiquadPair
{
    __m128d s1, s2; // left channel's in the low half

    static BiquadPair of (const BiquadState& left, const BiquadState& right) noexcept
    {
        return { _mm_set_pd (right.s1, left.s1), _mm_set_pd (right.s2, left.s2) };
    }

    void storeTo (BiquadState& left, BiquadState& right) const noexcept
    {
        _mm_storel_pd (&left.s1, s1);
        _mm_storeh_pd (&right.s1, s1);
        _mm_storel_pd (&left.s2, s2);
        _mm_storeh_pd (&right.s2, s2);
    }

    // BiquadState::process on both channels; the output, as there, rounded
    // to float (and widened again for the next section).
    __m128d process (const BiquadPairCoefficients& c, __m128d x) noexcept
    {
        const __m128d y = _mm_add_pd (_mm_mul_pd (c.b0, x), s1);
        s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (c.b1, x), _mm_mul_pd (c.a1, y)), s2);
        s2 = _mm_sub_pd (_mm_mul_pd (c.b2, x), _mm_mul_pd (c.a2, y));
        // Both states zeroed where their sizes add up below the threshold
        // (a NaN is kept, as the scalar test keeps it).
        const __m128d sign = _mm_set1_pd (-0.0);
        const __m128d size = _mm_add_pd (_mm_andnot_pd (sign, s1), _mm_andnot_pd (sign, s2));
        const __m128d keep = _mm_cmpnlt_pd (size, _mm_set1_pd (static_cast<double> (kTinyState)));
        s1 = _mm_and_pd (s1, keep);
        s2 = _mm_and_pd (s2, keep);
        return _mm_cvtps_pd (_mm_cvtpd_ps (y));
    }
};

inline __m128d pairOf (float left, float right) noexcept
{
    return _mm_set_pd (static_cast<double> (right), static_cast<double> (left));
}

inline void splitPair (__m128d pair, float& left, float& right) noexcept
{
    const __m128 narrow = _mm_cvtpd_ps (pair);
    left = _mm_cvtss_f32 (narrow);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (narrow, narrow, 1));
}
} // namespace plumora
#else
 #define PLUMORA_BIQUAD_PAIRS 0
#endif
