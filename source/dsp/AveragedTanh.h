#pragma once

#include <cmath>
#include <cstddef>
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
// The plain quotient cancels catastrophically when u1 is near u0. With m
// the step's midpoint and h half its length it is exactly
// atanh (tanh m tanh h) / h, and for steps up to kLongStep that is tanh m
// times two short polynomials (tanh h / h in h^2, atanh z / z in z^2): one
// exponential and one division a step, no logarithm, and a standing input,
// silence or a tiny step gives tanh m itself. Longer steps, rare in sound
// (the edges of hard-driven waves), take the quotient, accurate there, and
// the loops over a block pay for it only when the block holds one.
namespace averagedTanh
{
constexpr float kLn2 = 0.693147180559945f;
// Beyond this |u| tanh is 1 in float and log cosh u is |u| - ln 2.
constexpr float kSaturated = 40.0f;
// Steps longer than this take the quotient of log cosh.
constexpr float kLongStep = 1.0f;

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

// Arguments this small are 0 (tanh u = u far below any level that counts),
// so no step between two of them is a denormal. (Selects on the size alone:
// a mask and a compare in a vector loop.)
inline float flushTiny (float u) noexcept
{
    return std::fabs (u) < 1.0e-20f ? 0.0f : u;
}

// u held within +-largest; a NaN passes. Selects on the size, so a vector
// loop makes a few masks where clamping the value itself made chains of
// blends.
inline float bounded (float u, float largest) noexcept
{
    return std::fabs (u) > largest ? std::copysign (largest, u) : u;
}

// An argument bounded and then flushed, both from one size.
inline float boundedArgument (float u, float largest) noexcept
{
    const float size = std::fabs (u);
    const float held = size > largest ? std::copysign (largest, u) : u;
    return size < 1.0e-20f ? 0.0f : held;
}

// tanh u, from one exponential and one division.
inline float tanhOf (float u) noexcept
{
    const float magnitude = u < 0.0f ? -u : u;
    const float em = expm1Negative (-2.0f * (magnitude < kSaturated ? magnitude : kSaturated)); // e^-2|u| - 1
    const float t = -em / (2.0f + em);
    return u < 0.0f ? -t : t;
}

// tanh at the step's midpoint, the first half of shortMean() below.
inline float tanhOfMidpoint (float u0, float u1) noexcept
{
    return tanhOf (0.5f * u0 + 0.5f * u1);
}

// shortMean() from t = tanhOfMidpoint (u0, u1): a block's loops take the two
// halves in two passes, so each pass's chain is short enough for the
// processor to overlap many steps.
inline float shortMeanAround (float t, float u0, float u1) noexcept
{
    // Below 1e-7 the polynomials' arguments change nothing, and zeroing them
    // there keeps their products far from the denormal range.
    const float halfStep = 0.5f * (u1 - u0);
    const float halfSize = halfStep < 0.0f ? -halfStep : halfStep;
    const float h = (halfSize < 1.0e-7f || halfSize > 0.5f * kLongStep) ? 0.0f : halfStep;
    const float h2 = h * h;
    // tanh h / h on h^2 in [0, 1/4] (Chebyshev fit, error 1.2e-9).
    const float tanhRatio =
        1.0f + h2 * (-0.333333328f + h2 * (0.133332258f + h2 * (-0.0539334691f + h2 * (0.0214706830f + h2 * -0.00694294177f))));
    const float tSize = t < 0.0f ? -t : t;
    const float z = (tSize < 1.0e-7f ? 0.0f : t) * h * tanhRatio;
    const float z2 = z * z;
    // atanh z / z on z^2 in [0, tanh^2 1/2] (Chebyshev fit, error 1.5e-9).
    const float atanhRatio =
        1.0f
        + z2
              * (0.333333328f
                 + z2 * (0.200001918f + z2 * (0.142753802f + z2 * (0.113117953f + z2 * (0.0737401459f + z2 * 0.140555755f)))));
    return t * tanhRatio * atanhRatio;
}

// The mean of tanh from u0 to u1 (both through flushTiny) for a step of at
// most kLongStep, within a float rounding or two of the exact mean, relative
// to it; longer steps give a finite value that longMean() must replace.
inline float shortMean (float u0, float u1) noexcept
{
    return shortMeanAround (tanhOfMidpoint (u0, u1), u0, u1);
}

// log cosh u = |u| - ln 2 + log (1 + e^-2|u|).
inline float logCoshOf (float u) noexcept
{
    const float magnitude = u < 0.0f ? -u : u;
    const float clamped = magnitude < kSaturated ? magnitude : kSaturated;
    return magnitude - kLn2 + logPositive (2.0f + expm1Negative (-2.0f * clamped));
}

// The mean of tanh over a step longer than kLongStep.
inline float longMean (float u0, float u1) noexcept
{
    return (logCoshOf (u1) - logCoshOf (u0)) / (u1 - u0);
}

inline bool isLongStep (float u0, float u1) noexcept
{
    const float d = u1 - u0;
    return (d < 0.0f ? -d : d) > kLongStep;
}

// The mean over any one step.
inline float mean (float u0, float u1) noexcept
{
    return isLongStep (u0, u1) ? longMean (u0, u1) : shortMean (u0, u1);
}

// y[i] = the mean from u[i] to u[i + 1] for i < count <= Capacity. Inline,
// so the caller's vector clone covers the loops. Long steps are rare where
// sound is driven (a wave's edges: a few in a hundred), so each step takes
// the short form in vectorised loops and the long ones are gathered and
// taken in a loop of their own. A block of mostly long steps (noise driven
// hard) goes the other way round. Either way each step's value is the same.
template <std::size_t Capacity>
inline void means (const float* __restrict u, float* __restrict y, int count) noexcept
{
    // Which steps are long, one byte each, padded to whole words of eight
    // so the gathering below can skip a word with nothing to gather.
    constexpr int kWord = 8;
    unsigned char isLong[Capacity + kWord];
    int longSteps = 0;
    for (int i = 0; i < count; ++i)
    {
        const bool step = isLongStep (u[i], u[i + 1]);
        isLong[i] = step ? 1 : 0;
        longSteps += step ? 1 : 0;
    }
    const bool mostlyLong = 2 * longSteps > count;
    if (mostlyLong)
    {
        float logCosh[Capacity + 1];
        for (int i = 0; i <= count; ++i)
            logCosh[i] = logCoshOf (u[i]);
        for (int i = 0; i < count; ++i)
            y[i] = (logCosh[i + 1] - logCosh[i]) / (u[i + 1] - u[i]);
    }
    else
    {
        float t[Capacity];
        for (int i = 0; i < count; ++i)
            t[i] = tanhOfMidpoint (u[i], u[i + 1]);
        for (int i = 0; i < count; ++i)
            y[i] = shortMeanAround (t[i], u[i], u[i + 1]);
    }
    if (longSteps == 0 || longSteps == count)
        return;
    // The other form's steps, gathered a word of flags at a time.
    const unsigned char other = mostlyLong ? 0 : 1;
    const int padded = (count + kWord - 1) / kWord * kWord;
    for (int i = count; i < padded; ++i)
        isLong[i] = static_cast<unsigned char> (1 - other);
    const std::uint64_t noneOther = mostlyLong ? 0x0101010101010101ull : 0;
    int at[Capacity];
    int found = 0;
    for (int w = 0; w < padded; w += kWord)
    {
        std::uint64_t word;
        std::memcpy (&word, isLong + w, sizeof word);
        if (word == noneOther)
            continue;
        for (int k = 0; k < kWord; ++k)
        {
            at[found] = w + k;
            found += isLong[w + k] == other ? 1 : 0;
        }
    }
    float from[Capacity], to[Capacity], gathered[Capacity];
    for (int k = 0; k < found; ++k)
    {
        from[k] = u[at[k]];
        to[k] = u[at[k] + 1];
    }
    if (mostlyLong)
        for (int k = 0; k < found; ++k)
            gathered[k] = shortMean (from[k], to[k]);
    else
        for (int k = 0; k < found; ++k)
            gathered[k] = longMean (from[k], to[k]);
    for (int k = 0; k < found; ++k)
        y[at[k]] = gathered[k];
}
} // namespace averagedTanh

} // namespace plumora
