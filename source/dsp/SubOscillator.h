#pragma once

namespace plumora
{

class BandLimitedSaw;

// A sine or square one octave below the first oscillator slot, added to
// both channels of the voice mix. The square is band-limited as the
// SuperSaw's saw is: the difference of two band-limited saws half a cycle
// apart, holding every harmonic up to the band limit and none above.
class SubOscillator
{
public:
    // bandLimitHz: the highest harmonic the square may hold (the voice's
    // tables keep to the output's band whatever the voice's own rate).
    void prepare (double bandLimitHz) noexcept;
    void reset() noexcept { phase = 0.0f; }

    // Adds numSamples of the sub (shape < 0.5 sine, else square) times level.
    void addTo (float* left, float* right, int numSamples, double frequencyHz, double sampleRate, float shape, float level) noexcept;

    float currentPhase() const noexcept { return phase; }

private:
    float phase = 0.0f;
    double bandLimitHz = 20000.0;
    const BandLimitedSaw* saw = nullptr; // made by prepare, never on the audio thread
};

} // namespace plumora
