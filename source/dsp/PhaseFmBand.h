#pragma once

#include "HalfbandIir.h"

#include <array>

namespace plumora
{

// How wide a phase-modulated carrier's spectrum reaches, and what it takes
// to render it without folding back into the band.
//
// Harmonic k of a carrier at fc, read at phase + depth * m(t), sweeps
// k (fc +- depth m'(t)); for a modulator at fm its sidebands sit fm apart
// and die off quickly past the sweep, as Bessel functions past their order.
// Rendered at rate R, what lies above R folds to R - f, so everything up to
// R - (the output's Nyquist) is removed again on the way down.
struct PhaseFmSpectrum
{
    double carrierHz = 0.0;
    int carrierHarmonics = 1;    // highest that matters in what the carrier reads
    int carrierCore = 1;         // the fewest that still hold half its power
    double modulatorHz = 0.0;
    double modulationIndex = 0.0; // peak phase swing of harmonic 1, radians
};

struct PhaseFmBand
{
    int oversampling = 1;     // the pair's rate over the voice's
    int carrierHarmonics = 0; // fewer harmonics for the carrier, when above 0
};

// Sidebands (in modulator periods) that hold a partial swung by index
// radians, down to about -90 dB of the strongest.
double sidebandReach (double index) noexcept;

// Highest frequency the pair's spectrum reaches with the carrier holding
// harmonics 1..harmonics.
double phaseFmReach (const PhaseFmSpectrum&, int harmonics) noexcept;

// The least oversampling (a power of two up to maxOversampling) that holds
// the carrier's full spectrum; where even the most cannot, the carrier
// loses its upper harmonics until it fits, but keeps its core: a carrier
// thinned to less would fall silent.
PhaseFmBand planPhaseFmBand (const PhaseFmSpectrum&, double voiceRate, double outputNyquist, int maxOversampling) noexcept;

// Back from the pair's rate to the voice's: a cascade of half-band stages,
// of which log2(factor) run. Each stage folds what lies above its
// new Nyquist back down, and a modulated spectrum is still strong there, so
// every stage takes the 119 dB design.
class PhaseFmDecimator
{
public:
    static constexpr int kMaxStages = 4; // 16 times the voice's rate

    void reset() noexcept;
    // factor * numSamples in, numSamples out per channel, in place.
    void process (float* left, float* right, int numSamples, int factor) noexcept;

private:
    std::array<StereoHalfbandDecimator<5>, kMaxStages> stages;
    int stagesRunning = 0;
};

} // namespace plumora
