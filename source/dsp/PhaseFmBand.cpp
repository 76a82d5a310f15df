#include "PhaseFmBand.h"

#include <algorithm>
#include <cmath>

namespace plumora
{

double sidebandReach (double index) noexcept
{
    if (! (index > 0.0))
        return 0.0;
    // Past order n = index the Bessel functions fall like the Airy function,
    // over a width that grows as the cube root of the index; a small swing
    // still keeps its first sideband or two.
    return index + 4.0 * std::cbrt (index) + 3.0 * std::min (1.0, 10.0 * index);
}

double phaseFmReach (const PhaseFmSpectrum& pair, int harmonics) noexcept
{
    const double k = static_cast<double> (std::max (harmonics, 1));
    return k * pair.carrierHz + std::abs (pair.modulatorHz) * sidebandReach (k * std::abs (pair.modulationIndex));
}

PhaseFmBand planPhaseFmBand (const PhaseFmSpectrum& pair, double voiceRate, double outputNyquist, int maxOversampling) noexcept
{
    const int most = std::clamp (maxOversampling, 1, 1 << PhaseFmDecimator::kMaxStages);
    const auto fits = [&] (int harmonics, int factor) { return phaseFmReach (pair, harmonics) <= factor * voiceRate - outputNyquist; };

    int factor = 1;
    while (factor < most && ! fits (pair.carrierHarmonics, factor))
        factor *= 2;
    if (fits (pair.carrierHarmonics, factor))
        return { factor, 0 };

    // Whole powers of two, as the table's levels hold them.
    int harmonics = 1;
    while (harmonics < pair.carrierHarmonics && (harmonics < pair.carrierCore || fits (harmonics * 2, factor)))
        harmonics *= 2;
    return { factor, harmonics < pair.carrierHarmonics ? harmonics : 0 };
}

void PhaseFmDecimator::reset() noexcept
{
    for (auto& stage : stages)
        stage.reset();
    stagesRunning = 0;
}

void PhaseFmDecimator::process (float* left, float* right, int numSamples, int factor) noexcept
{
    int count = 0;
    while (count < kMaxStages && (2 << count) <= factor)
        ++count;
    // A stage that joins starts empty; the ones below it keep their state.
    for (int s = stagesRunning; s < count; ++s)
        stages[static_cast<std::size_t> (s)].reset();
    stagesRunning = count;
    if (numSamples <= 0)
        return;

    // Stage s halves from 2^(s+1) to 2^s times the voice's rate.
    for (int s = count - 1; s >= 0; --s)
        stages[static_cast<std::size_t> (s)].process (left, right, left, right, numSamples << s);
}

} // namespace plumora
