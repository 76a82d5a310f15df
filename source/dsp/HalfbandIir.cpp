#include "HalfbandIir.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plumora
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

template <int Sections>
constexpr double transitionOf() noexcept
{
    return Sections >= 5 ? 0.035 : 0.04;
}

// The elliptic half-band design in closed form: from the transition width
// (as a fraction of the doubled rate, each side of a quarter of it) the
// modulus k and nome q, then each all-pass coefficient from two quickly
// converging theta-function series.
std::vector<double> designCoefficients (int count, double transition)
{
    double k = std::tan ((1.0 - 2.0 * transition) * kPi / 4.0);
    k *= k;
    const double root = std::pow (1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - root) / (1.0 + root);
    const double e4 = e * e * e * e;
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));

    const int order = 2 * count + 1;
    std::vector<double> coefficients;
    for (int c = 1; c <= count; ++c)
    {
        double numerator = 0.0, denominator = 0.0;
        for (int i = 0; i < 30; ++i)
            numerator += (i % 2 == 0 ? 1.0 : -1.0) * std::pow (q, i * (i + 1)) * std::sin ((2 * i + 1) * c * kPi / order);
        for (int i = 1; i < 30; ++i)
            denominator += (i % 2 == 1 ? -1.0 : 1.0) * std::pow (q, i * i) * std::cos (2 * i * c * kPi / order);
        const double w = numerator * std::pow (q, 0.25) / (denominator + 0.5);
        const double w2 = w * w;
        const double x = std::sqrt ((1.0 - w2 * k) * (1.0 - w2 / k)) / (1.0 + w2);
        coefficients.push_back ((1.0 - x) / (1.0 + x));
    }
    return coefficients;
}
} // namespace

template <int Sections>
std::array<double, 2 * HalfbandIirDesign<Sections>::kSize> HalfbandIirDesign<Sections>::coefficients()
{
    const auto designed = designCoefficients (2 * Sections, transitionOf<Sections>());
    std::array<double, 2 * kSize> result {};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = designed[i];
    return result;
}

namespace
{
template <int Sections>
HalfbandIirDesign<Sections> makeDesign()
{
    HalfbandIirDesign<Sections> d;
    const auto c = HalfbandIirDesign<Sections>::coefficients();
    for (int j = 0; j < Sections; ++j)
    {
        alignas (16) const float pattern[4] { static_cast<float> (c[static_cast<std::size_t> (2 * j)]),
                                              static_cast<float> (c[static_cast<std::size_t> (2 * j + 1)]),
                                              static_cast<float> (c[static_cast<std::size_t> (2 * j)]),
                                              static_cast<float> (c[static_cast<std::size_t> (2 * j + 1)]) };
        d.lanes[static_cast<std::size_t> (j)] = Float4::load (pattern);
    }
    return d;
}

// Built as the program loads (designing allocates): never on the audio thread.
const HalfbandIirDesign<3> threeSections = makeDesign<3>();
const HalfbandIirDesign<5> fiveSections = makeDesign<5>();
} // namespace

template <>
const HalfbandIirDesign<3>& HalfbandIirDesign<3>::get() noexcept
{
    return threeSections;
}

template <>
const HalfbandIirDesign<5>& HalfbandIirDesign<5>::get() noexcept
{
    return fiveSections;
}

template <int Sections>
void StereoHalfbandState<Sections>::run (float* lanes, int steps) noexcept
{
    const auto& design = HalfbandIirDesign<Sections>::get();
    Float4 a[Sections], x1[Sections], y1[Sections];
    for (int j = 0; j < Sections; ++j)
    {
        a[j] = design.lanes[static_cast<std::size_t> (j)];
        x1[j] = lastIn[static_cast<std::size_t> (j)];
        y1[j] = lastOut[static_cast<std::size_t> (j)];
    }
    for (int n = 0; n < steps; ++n)
    {
        Float4 v = Float4::load (lanes + 4 * n);
        for (int j = 0; j < Sections; ++j)
        {
            // y = a x + x1 - a y1: only the last product waits on y1.
            const Float4 y = a[j] * v + x1[j] - a[j] * y1[j];
            x1[j] = v;
            y1[j] = y;
            v = y;
        }
        v.store (lanes + 4 * n);
    }
    for (int j = 0; j < Sections; ++j)
    {
        lastIn[static_cast<std::size_t> (j)] = x1[j];
        lastOut[static_cast<std::size_t> (j)] = y1[j];
    }
}

template <int Sections>
void StereoHalfbandDecimator<Sections>::process (const float* left, const float* right, float* outLeft, float* outRight,
                                                  int numSamples) noexcept
{
    constexpr int kMax = StereoHalfbandState<Sections>::kMaxBlock;
    alignas (16) float lanes[4 * kMax];
    for (int start = 0; start < numSamples; start += kMax)
    {
        const int count = std::min (kMax, numSamples - start);
        const float* l = left + 2 * start;
        const float* r = right + 2 * start;
        // Chain 0 takes the even inputs, chain 1 the odd input before each.
        lanes[0] = l[0];
        lanes[1] = previousOddLeft;
        lanes[2] = r[0];
        lanes[3] = previousOddRight;
        for (int n = 1; n < count; ++n)
        {
            lanes[4 * n] = l[2 * n];
            lanes[4 * n + 1] = l[2 * n - 1];
            lanes[4 * n + 2] = r[2 * n];
            lanes[4 * n + 3] = r[2 * n - 1];
        }
        previousOddLeft = l[2 * count - 1];
        previousOddRight = r[2 * count - 1];
        this->run (lanes, count);
        for (int n = 0; n < count; ++n)
        {
            outLeft[start + n] = 0.5f * (lanes[4 * n] + lanes[4 * n + 1]);
            outRight[start + n] = 0.5f * (lanes[4 * n + 2] + lanes[4 * n + 3]);
        }
    }
}

template struct HalfbandIirDesign<3>;
template struct HalfbandIirDesign<5>;
template class StereoHalfbandState<5>;
template class StereoHalfbandDecimator<5>;

} // namespace plumora
