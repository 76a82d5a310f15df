#pragma once

#include "dsp/ChebyshevLowpass.h"
#include "dsp/PannedLevel.h"
#include "dsp/PhaseFmBand.h"
#include "dsp/UnisonOscillator.h"

#include <array>
#include <vector>

namespace plumora
{

// A voice's phase-FM pair, band-limited by what the modulation does: the
// carrier's spectrum reaches as far as its highest harmonic swept by the
// modulator's steepest slope, so the pair runs at as many times the voice's
// rate as that reach needs (where even the most is not enough, the carrier
// drops upper harmonics down to its core, then the swing is held back to
// what fits), then comes back down through
// half-band stages. A steep low-pass then keeps the pair's dense spectrum
// out of the top of the band, where the saturation that follows would fold
// its mirror images back.
class PhaseFmRenderer
{
public:
    static constexpr int kMostOversampling = 16;

    // Scratch for maxFastSamples at the pair's rate per block.
    void allocate (int maxFastSamples);
    // The voice's rate and the most the pair may run above it; the slots'
    // tables keep to outputRate's band.
    void setRates (double voiceRate, double outputRate, int mostOversampling) noexcept;
    // A new note: the way down starts empty.
    void reset() noexcept;

    struct Pair
    {
        UnisonOscillator& carrier;
        UnisonOscillator& modulator;
        OscillatorSettings carrierSettings, modulatorSettings;
        const PannedLevel* carrierLevel;   // null while the carrier is silent
        const PannedLevel* modulatorLevel; // null while the modulator is only heard through the carrier
        float depthCycles;                 // peak phase offset for a full-scale modulator
        float feedbackDepth;               // the modulator's own, 0 for none
        std::array<float, 2>& feedbackHistory;
    };

    // Adds the pair's numSamples to the mix.
    void render (Pair&, float* mixLeft, float* mixRight, int numSamples) noexcept;

    // The slots back at the voice's rate, for rendering outside the pair.
    void restoreSlotRates (UnisonOscillator& slot1, UnisonOscillator& slot2) noexcept;

    // The pair's rate over the voice's in the last block, for tests.
    int oversampling() const noexcept { return slotFactor; }

    // The band the next block of this pair needs.
    PhaseFmBand bandFor (const Pair&) const noexcept;

private:
    int mostFor (const Pair&) const noexcept;
    void keepOutOfTopBand (double reach, float* left, float* right, int numSamples) noexcept;
    void setSlotRates (UnisonOscillator& carrier, UnisonOscillator& modulator, int factor) noexcept;

    double voiceRate = 44100.0, outputNyquist = 22050.0;
    int mostOversampling = kMostOversampling;
    int slotFactor = 1;
    PhaseFmDecimator decimator;
    ChebyshevLowpass topBand;
    bool topBandRunning = false;
    std::vector<float> carrierLeft, carrierRight, modulatorLeft, modulatorRight, modulator;
};

} // namespace plumora
