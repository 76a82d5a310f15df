#include "ChebyshevLowpass.h"

#include "BiquadPair.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace plumora
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr int kOrder = 2 * ChebyshevLowpass::kSections;
} // namespace

void ChebyshevLowpass::design (double stopEdgeHz, double sampleRate) noexcept
{
    if (! (sampleRate > 0.0))
        return;
    const double edge = std::clamp (stopEdgeHz, 1.0, 0.49 * sampleRate);
    // Analog prototype with its stop edge where the bilinear transform maps it.
    const double k = 2.0 * sampleRate;
    const double stop = k * std::tan (kPi * edge / sampleRate);
    const double epsilon = 1.0 / std::sqrt (std::pow (10.0, kStopDecibels / 10.0) - 1.0);
    const double mu = std::asinh (1.0 / epsilon) / kOrder;

    for (int i = 0; i < kSections; ++i)
    {
        // Type II: the poles are the reciprocals of the type I ones, the
        // zeros sit on the axis above the stop edge.
        const double theta = kPi * (2.0 * i + 1.0) / (2.0 * kOrder);
        const std::complex<double> typeOne (-std::sinh (mu) * std::sin (theta), std::cosh (mu) * std::cos (theta));
        const std::complex<double> pole = stop / typeOne;
        const double zeroSquared = std::pow (stop / std::cos (theta), 2.0);
        const double poleSum = -2.0 * pole.real(), poleSquared = std::norm (pole);

        // (s^2 + zeroSquared) / (s^2 + poleSum s + poleSquared), unity at DC,
        // through s = k (1 - 1/z) / (1 + 1/z).
        const double a0 = k * k + poleSum * k + poleSquared;
        const double dc = poleSquared / zeroSquared;
        auto& c = sections[static_cast<std::size_t> (i)];
        c.b0 = dc * (k * k + zeroSquared) / a0;
        c.b1 = dc * 2.0 * (zeroSquared - k * k) / a0;
        c.b2 = c.b0;
        c.a1 = 2.0 * (poleSquared - k * k) / a0;
        c.a2 = (k * k - poleSum * k + poleSquared) / a0;
    }
}

void ChebyshevLowpass::reset() noexcept
{
    leftStates = {};
    rightStates = {};
}

void ChebyshevLowpass::process (float* left, float* right, int numSamples) noexcept
{
#if PLUMORA_BIQUAD_PAIRS
    // Both channels through each section at once, sample for sample as the
    // one-channel sections below make them.
    std::array<BiquadPair, kSections> pairs;
    std::array<BiquadPairCoefficients, kSections> coefficients;
    for (std::size_t i = 0; i < pairs.size(); ++i)
    {
        pairs[i] = BiquadPair::of (leftStates[i], rightStates[i]);
        coefficients[i] = BiquadPairCoefficients::of (sections[i]);
    }
    for (int s = 0; s < numSamples; ++s)
    {
        __m128d x = pairOf (left[s], right[s]);
        for (std::size_t i = 0; i < pairs.size(); ++i)
            x = pairs[i].process (coefficients[i], x);
        splitPair (x, left[s], right[s]);
    }
    for (std::size_t i = 0; i < pairs.size(); ++i)
        pairs[i].storeTo (leftStates[i], rightStates[i]);
#else
    for (int s = 0; s < numSamples; ++s)
    {
        float l = left[s], r = right[s];
        for (int i = 0; i < kSections; ++i)
        {
            const auto& c = sections[static_cast<std::size_t> (i)];
            l = leftStates[static_cast<std::size_t> (i)].process (c, l);
            r = rightStates[static_cast<std::size_t> (i)].process (c, r);
        }
        left[s] = l;
        right[s] = r;
    }
#endif
}

double ChebyshevLowpass::magnitudeAt (double frequencyHz, double sampleRate) const noexcept
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * kPi * frequencyHz / sampleRate);
    std::complex<double> h = 1.0;
    for (const auto& c : sections)
        h *= (c.b0 + c.b1 * z1 + c.b2 * z1 * z1) / (1.0 + c.a1 * z1 + c.a2 * z1 * z1);
    return std::abs (h);
}

} // namespace plumora
