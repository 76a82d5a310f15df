/*
 * Designs elliptic half-band all-pass coefficients in closed form and downsamples a stereo signal
 * by two with them. The coefficients are designed once, when the program loads, and stored as
 * float lanes, one vector per section. StereoHalfbandDecimator lays out each output's inputs as
 * four lanes: the even and odd samples of left and right. It runs them through its chain and sums
 * each channel's pair of lanes. Filter state and the last odd input of each channel carry over
 * between process calls, so consecutive blocks join without a seam.
 */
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
    // Five or more sections get the narrower transition of 0.035, fewer get 0.04.
    return Sections >= 5 ? 0.035 : 0.04;
}

// The elliptic half-band design in closed form: from the transition width
// (as a fraction of the doubled rate, each side of a quarter of it) the
// modulus k and nome q, then each all-pass coefficient from two quickly
// converging theta-function series.
std::vector<double> designCoefficients (int count, double transition)
{
    // For a transition of 0.04 the angle is 0.23 pi, so k ends up about 0.88 squared, roughly
    // 0.78.
    double k = std::tan ((1.0 - 2.0 * transition) * kPi / 4.0);
    k *= k;
    const double root = std::pow (1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - root) / (1.0 + root);
    const double e4 = e * e * e * e;
    // Series in e for the nome q; e is small for a narrow transition, so the terms up to e^13
    // suffice.
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));

    const int order = 2 * count + 1;
    std::vector<double> coefficients;
    for (int c = 1; c <= count; ++c)
    {
        double numerator = 0.0, denominator = 0.0;
        // Both sums weight their terms by powers of q; with a small q, thirty terms are far more
        // than convergence needs.
        for (int i = 0; i < 30; ++i)
            numerator += (i % 2 == 0 ? 1.0 : -1.0) * std::pow (q, i * (i + 1)) * std::sin ((2 * i + 1) * c * kPi / order);
        for (int i = 1; i < 30; ++i)
            denominator += (i % 2 == 1 ? -1.0 : 1.0) * std::pow (q, i * i) * std::cos (2 * i * c * kPi / order);
        const double w = numerator * std::pow (q, 0.25) / (denominator + 0.5);
        const double w2 = w * w;
        const double x = std::sqrt ((1.0 - w2 * k) * (1.0 - w2 / k)) / (1.0 + w2);
        // Each all-pass coefficient comes from x as (1 - x) / (1 + x).
        coefficients.push_back ((1.0 - x) / (1.0 + x));
    }
    return coefficients;
}
} // namespace

template <int Sections>
std::array<double, 2 * HalfbandIirDesign<Sections>::kSize> HalfbandIirDesign<Sections>::coefficients()
{
    // designCoefficients is asked for 2 * Sections coefficients; entries 2j and 2j + 1 belong to
    // section j.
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
        // Lanes 0 and 2 (the even inputs of left and right) take coefficient 2j, lanes 1 and 3
        // (the odd inputs) take 2j + 1.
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
void StereoHalfbandDecimator<Sections>::process (const float* left, const float* right, float* outLeft, float* outRight,
                                                  int numSamples) noexcept
{
    // Chain 0 takes the even inputs, chain 1 the odd input before each.
    const auto& design = HalfbandIirDesign<Sections>::get();
    // The state works in locals through the loop and is written back once at the end.
    auto state = chain;
    // Each even sample is paired with the odd sample that came before it; the first one in a block
    // is the last odd sample of the previous call.
    float oddLeft = previousOddLeft, oddRight = previousOddRight;
    for (int n = 0; n < numSamples; ++n)
    {
        alignas (16) const float in[4] { left[2 * n], oddLeft, right[2 * n], oddRight };
        oddLeft = left[2 * n + 1];
        oddRight = right[2 * n + 1];
        float l, r;
        state.step (design, Float4::load (in)).pairSums (l, r);
        // The two chains' outputs are summed per channel and halved: the average of the two
        // all-pass paths.
        outLeft[n] = 0.5f * l;
        outRight[n] = 0.5f * r;
    }
    chain = state;
    previousOddLeft = oddLeft;
    previousOddRight = oddRight;
}

// Explicit instantiations; of the decimator, only the five-section form is built here.
template struct HalfbandIirDesign<3>;
template struct HalfbandIirDesign<5>;
template class StereoHalfbandDecimator<5>;

} // namespace plumora
