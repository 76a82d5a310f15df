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

// Level of harmonic n of fundamentalHz in x (dB relative to full scale sine),
// from the same windowed spectrum.
std::vector<double> harmonicLevels (const std::vector<float>& x, double sampleRate, double fundamentalHz, int count);

} // namespace plumora::test
