#pragma once

// The pitch of a steady tone to a small fraction of a cent: the phase of its
// fundamental in two windows a known time apart tells how far the true
// frequency lies from a guess.

#include <cmath>
#include <complex>
#include <vector>

namespace plumora::test
{

// The Hann-windowed complex amplitude at frequency of x[start, start + length),
// with the phase measured from sample 0, so two windows compare directly.
inline std::complex<double> phasorAt (const std::vector<float>& x, double frequency, double sampleRate, std::size_t start,
                                      std::size_t length)
{
    constexpr double kTwoPi = 6.283185307179586;
    std::complex<double> sum;
    for (std::size_t i = 0; i < length; ++i)
    {
        const double n = static_cast<double> (start + i);
        const double w = 0.5 - 0.5 * std::cos (kTwoPi * (static_cast<double> (i) + 0.5) / static_cast<double> (length));
        sum += w * static_cast<double> (x[start + i]) * std::polar (1.0, -kTwoPi * frequency * n / sampleRate);
    }
    return sum;
}

// The frequency near guessHz of the strongest component there, measured over
// x[start, end): first across a short gap (which tells a guess up to about
// 20 Hz off), then across the whole span for precision.
inline double refinedFrequency (const std::vector<float>& x, double sampleRate, double guessHz, std::size_t start, std::size_t end)
{
    constexpr double kTwoPi = 6.283185307179586;
    const auto window = static_cast<std::size_t> (sampleRate * 0.05);
    double frequency = guessHz;
    for (const std::size_t gap : { static_cast<std::size_t> (sampleRate * 0.02), end - start - window })
    {
        const auto first = phasorAt (x, frequency, sampleRate, start, window);
        const auto second = phasorAt (x, frequency, sampleRate, start + gap, window);
        frequency += std::arg (second / first) / (kTwoPi * static_cast<double> (gap) / sampleRate);
    }
    // A phase turns whole cycles alike: make sure a strong component really
    // sits at the answer (a tone's fundamental holds a good share of its
    // level), else report no pitch.
    double power = 0.0;
    for (std::size_t i = start; i < start + window; ++i)
        power += static_cast<double> (x[i]) * x[i];
    const double level = std::sqrt (power / static_cast<double> (window));
    const double found = 2.0 * std::abs (phasorAt (x, frequency, sampleRate, start, window)) / (0.5 * static_cast<double> (window));
    return found > 0.3 * level ? frequency : 0.0;
}

inline double centsOff (double measuredHz, double wantedHz) { return 1200.0 * std::log2 (measuredHz / wantedHz); }

} // namespace plumora::test
