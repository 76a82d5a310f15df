#pragma once

#include <cstdint>
#include <cstring>

namespace plumora
{

// tanh averaged over the straight line from one input sample to the next:
// (log cosh u1 - log cosh u0) / (u1 - u0), the first-order antiderivative
// form of the curve. A hard tanh sampled at points makes harmonics far above
// Nyquist that fold back; averaged over each step it makes them far weaker,
// at the price of half a sample's delay and a slight droop near Nyquist
// (the curve's linear part becomes (x0 + x1) / 2).
//
// The plain quotient cancels catastrophically when u1 is near u0. Here,
// for steps up to 1, it is log1p(r) / d with d = u1 - u0 and
// 1 + r = cosh u1 / cosh u0 = cosh d + tanh u0 sinh d, written without any
// division by d, so a tiny step, a standing input or silence gives tanh u0
// itself: no NaN, no jump. Longer steps take the quotient, which is
// accurate there. All branch-free, so the loops over it vectorise.
namespace averagedTanh
{
constexpr float kLn2 = 0.693147180559945f;
// Beyond this |u| tanh is 1 in float and log cosh u is |u| - ln 2.
constexpr float kSaturated = 40.0f;

inline float asFloat (std::uint32_t bits) noexcept
{
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

inline std::uint32_t bitsOf (float f) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &f, sizeof bits);
    return bits;
}

// e^x - 1 for x in [-2 kSaturated, 0], within a few float ulps (relative,
// so small arguments keep their precision).
inline float expm1Negative (float x) noexcept
{
    const float k = static_cast<float> (static_cast<int> (x * 1.44269504088896f - 0.5f)); // round down half
    const float r = (x - k * 0.693145751953125f) - k * 1.428606765330187e-6f;          // |r| <= ln2 / 2
    const float p = r + r * r * (0.5f + r * (1.0f / 6.0f + r * (1.0f / 24.0f + r * (1.0f / 120.0f + r * (1.0f / 720.0f + r * (1.0f / 5040.0f))))));
    const float scale = asFloat (static_cast<std::uint32_t> (static_cast<int> (k) + 127) << 23);
    return scale * p + (scale - 1.0f);
}

// Natural logarithm of a positive, finite, normal x.
inline float logPositive (float x) noexcept
{
    const std::uint32_t bits = bitsOf (x);
    float exponent = static_cast<float> (static_cast<int> (bits >> 23) - 127);
    float m = asFloat ((bits & 0x007fffffu) | 0x3f800000u); // [1, 2)
    const bool high = m > 1.41421356f;
    m = high ? 0.5f * m : m;
    exponent = high ? exponent + 1.0f : exponent;
    const float s = (m - 1.0f) / (m + 1.0f);
    const float s2 = s * s;
    const float logM = 2.0f * s * (1.0f + s2 * (1.0f / 3.0f + s2 * (1.0f / 5.0f + s2 * (1.0f / 7.0f + s2 * (1.0f / 9.0f)))));
    return exponent * 0.693145751953125f + (exponent * 1.428606765330187e-6f + logM);
}

// tanh u and log cosh u of one sample, from one exponential.
struct Point
{
    float u, tanh, logCosh;
};

inline Point pointAt (float input) noexcept
{
    // Arguments this small are 0 (tanh u = u far below any level that
    // counts), so no step between two of them is a denormal.
    const float inputMagnitude = input < 0.0f ? -input : input;
    const float u = inputMagnitude < 1.0e-20f ? 0.0f : input;
    const float magnitude = u < 0.0f ? -u : u;
    const float clamped = magnitude < kSaturated ? magnitude : kSaturated;
    const float em = expm1Negative (-2.0f * clamped); // e^-2|u| - 1, in (-1, 0]
    const float t = -em / (2.0f + em);
    // log cosh u = |u| - ln 2 + log (1 + e^-2|u|)
    return { u, u < 0.0f ? -t : t, magnitude - kLn2 + logPositive (2.0f + em) };
}

// The mean of tanh between two points.
inline float mean (const Point& from, const Point& to) noexcept
{
    const float d = to.u - from.u;
    const bool shortStep = (d < 0.0f ? -d : d) <= 1.0f;

    // Short step: r / d = tanh u0 sinh(d)/d + (d/2) (sinh(d/2)/(d/2))^2.
    const float ds = shortStep ? d : 0.0f;
    const float d2 = ds * ds;
    const float sinhRatio = 1.0f + d2 * (1.0f / 6.0f + d2 * (1.0f / 120.0f + d2 * (1.0f / 5040.0f + d2 * (1.0f / 362880.0f))));
    const float h2 = 0.25f * d2;
    const float halfRatio = 1.0f + h2 * (1.0f / 6.0f + h2 * (1.0f / 120.0f + h2 * (1.0f / 5040.0f)));
    const float q = from.tanh * sinhRatio + 0.5f * ds * halfRatio * halfRatio;
    // log1p(r) / r as log(w) / (w - 1), exact for the rounded w = 1 + r.
    const float w = 1.0f + q * ds;
    const float wMinusOne = w - 1.0f;
    const bool atOne = wMinusOne == 0.0f;
    const float log1pRatio = atOne ? 1.0f : logPositive (w) / (atOne ? 1.0f : wMinusOne);
    const float shortMean = q * log1pRatio;

    const float longMean = (to.logCosh - from.logCosh) / (shortStep ? 1.0f : d);
    return shortStep ? shortMean : longMean;
}
} // namespace averagedTanh

} // namespace plumora
