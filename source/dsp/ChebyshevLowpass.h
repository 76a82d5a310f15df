#pragma once

#include "Biquad.h"

#include <array>

namespace plumora
{

// A steep low-pass for the top of the band: Chebyshev type II of order 10
// (five biquads per channel), flat through the passband and at least
// kStopDecibels down from the stop edge on. A dense spectrum that fills
// the band to the top (phase FM) keeps out of the part of it the voice's
// doubled-rate saturation would fold back.
class ChebyshevLowpass
{
public:
    static constexpr int kSections = 5;
    static constexpr double kStopDecibels = 48.0;

    // Closed-form design; no allocation, safe on any thread.
    void design (double stopEdgeHz, double sampleRate) noexcept;
    void reset() noexcept;
    void process (float* left, float* right, int numSamples) noexcept;

    // Gain at frequencyHz (linear), for tests.
    double magnitudeAt (double frequencyHz, double sampleRate) const noexcept;

private:
    std::array<BiquadCoefficients, kSections> sections {};
    std::array<BiquadState, kSections> leftStates {}, rightStates {};
};

} // namespace plumora
