#pragma once

#include <vector>

namespace plumora::test
{

// How loud the strongest non-harmonic component of a held note is: a
// Blackman-Harris spectrum of x, the loudest bin below maxHz that lies more
// than guardHz from every harmonic of fundamentalHz, in dB relative to the
// strongest harmonic. Partials folded back from above Nyquist land between the
// harmonics, so this reads a note's aliasing.
double aliasingDecibels (const std::vector<float>& x, double sampleRate, double fundamentalHz, double maxHz = 16000.0,
                         double guardHz = 8.0);

// For sounds whose partials are no single harmonic series (sidebands at a
// modulator ratio that is not whole, two slots a tempered fifth apart): the
// partials are a f0 + b f1, each harmonic a of f0 with |b| <= orders +
// swing * a (swing: how many sidebands each step up f0's harmonics adds, for
// phase modulation by f1), and each harmonic b of f1 with |a| <= orders. A partial above Nyquist
// folds back to a known place; this reads the loudest component of x within
// two bins of such a place and more than guardHz from every partial below
// Nyquist, in dB relative to x's strongest component, or -240 where every
// such place lies on a partial (nothing can be told apart).
struct PartialLattice
{
    double f0 = 0.0;
    double f1 = 0.0; // 0 for a harmonic series
    int orders = 8;
    double swing = 0.0;
};
double latticeAliasingDecibels (const std::vector<float>& x, double sampleRate, const PartialLattice&,
                                double maxHz = 16000.0, double guardHz = 8.0);

// Level of harmonic n of fundamentalHz in x (dB relative to full scale sine),
// from the same windowed spectrum.
std::vector<double> harmonicLevels (const std::vector<float>& x, double sampleRate, double fundamentalHz, int count);

} // namespace plumora::test
