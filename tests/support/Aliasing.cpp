/*
 * Measures aliasing and harmonic levels in rendered audio from one windowed amplitude spectrum.
 * blackmanHarrisAmplitudes turns samples into per-bin amplitudes, peakNear reads the largest
 * amplitude in a frequency span, and toDecibels converts with a floor. aliasingDecibels compares
 * the loudest bin lying between harmonics of one fundamental against the strongest harmonic.
 * latticeAliasingDecibels predicts where partials of a two-frequency lattice fold back and reads
 * only those places that are clear of every unfolded partial. Each public function recomputes the
 * spectrum itself, with bin width sampleRate / x.size().
 */
#include "Aliasing.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>

namespace plumora::test
{
namespace
{
constexpr double kTwoPi = 6.283185307179586;

// Amplitude spectrum of x under a 7-term Blackman-Harris window (sidelobes
// near -180 dB, main lobe +-7 bins), scaled so a full-scale sine peaks at 1.
// The common 4-term window's -92 dB sidelobes would hide what is measured.
std::vector<double> blackmanHarrisAmplitudes (const std::vector<float>& x)
{
    const int n = static_cast<int> (x.size());
    std::vector<double> windowed (static_cast<std::size_t> (n));
    double windowSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        // The phase runs over i / n rather than i / (n - 1). This is the periodic form of the
        // window, which suits an FFT of length n.
        const double t = kTwoPi * i / n;
        const double w = 0.27105140069342 - 0.43329793923448 * std::cos (t) + 0.21812299954311 * std::cos (2 * t)
                         - 0.06592544638803 * std::cos (3 * t) + 0.01081174209837 * std::cos (4 * t)
                         - 0.00077658482522 * std::cos (5 * t) + 0.00001388721735 * std::cos (6 * t);
        windowed[static_cast<std::size_t> (i)] = w * x[static_cast<std::size_t> (i)];
        // windowSum is the window's gain at DC. Dividing by it and doubling the result gives a
        // full-scale sine an amplitude of 1 at its peak bin.
        windowSum += w;
    }

    // A real-to-complex transform of n samples yields n / 2 + 1 bins, from DC to Nyquist. For
    // example, n = 48000 at 48 kHz gives 24001 bins of 1 Hz each.
    const int bins = n / 2 + 1;
    std::vector<fftw_complex> spectrum (static_cast<std::size_t> (bins));
    // FFTW_ESTIMATE picks a plan without timing trial transforms, which keeps planning cheap for a
    // plan that is used once and destroyed straight after.
    const auto plan = fftw_plan_dft_r2c_1d (n, windowed.data(), spectrum.data(), FFTW_ESTIMATE);
    fftw_execute (plan);
    fftw_destroy_plan (plan);

    std::vector<double> amplitudes (static_cast<std::size_t> (bins));
    for (int k = 0; k < bins; ++k)
        amplitudes[static_cast<std::size_t> (k)] = 2.0 * std::hypot (spectrum[static_cast<std::size_t> (k)][0], spectrum[static_cast<std::size_t> (k)][1]) / windowSum;
    return amplitudes;
}

double peakNear (const std::vector<double>& amplitudes, double binHz, double hz, double widthHz)
{
    // The span is widened outward to whole bins and clamped to the spectrum. For example, binHz 1,
    // hz 1000 and width 2 read bins 998 to 1002.
    const int low = std::max (0, static_cast<int> (std::floor ((hz - widthHz) / binHz)));
    const int high = std::min (static_cast<int> (amplitudes.size()) - 1, static_cast<int> (std::ceil ((hz + widthHz) / binHz)));
    double peak = 0.0;
    for (int k = low; k <= high; ++k)
        peak = std::max (peak, amplitudes[static_cast<std::size_t> (k)]);
    return peak;
}

// The 1e-12 floor turns silence into -240 dB instead of log10(0). The same -240 is returned when
// there is nothing to measure.
double toDecibels (double amplitude) { return 20.0 * std::log10 (std::max (amplitude, 1e-12)); }
} // namespace

double aliasingDecibels (const std::vector<float>& x, double sampleRate, double fundamentalHz, double maxHz, double guardHz)
{
    // With fewer than 16 samples, or no usable fundamental, the function reports the floor value.
    if (x.size() < 16 || fundamentalHz <= 0.0)
        return -240.0;
    const auto amplitudes = blackmanHarrisAmplitudes (x);
    const double binHz = sampleRate / static_cast<double> (x.size());
    // Against the strongest harmonic: some tables (the vowels) have almost
    // no fundamental at all.
    double strongest = 0.0;
    // Each harmonic below Nyquist is read within two bins of its place, so the main-lobe peak is
    // caught even when the harmonic falls between bins.
    for (double h = fundamentalHz; h < sampleRate / 2; h += fundamentalHz)
        strongest = std::max (strongest, peakNear (amplitudes, binHz, h, 2.0 * binHz));

    double loudest = 0.0;
    // The loop starts at bin 1, skipping DC.
    for (std::size_t k = 1; k < amplitudes.size(); ++k)
    {
        const double hz = static_cast<double> (k) * binHz;
        if (hz >= maxHz)
            break;
        // The nearest harmonic is never below the fundamental. For example, with f = 100 Hz and a
        // bin at 230 Hz, round(2.3) gives 200 Hz; that is 30 Hz away, more than the default 8 Hz
        // guard, so the bin counts.
        const double nearestHarmonic = std::max (1.0, std::round (hz / fundamentalHz)) * fundamentalHz;
        if (std::abs (hz - nearestHarmonic) > guardHz && hz > guardHz)
            loudest = std::max (loudest, amplitudes[k]);
    }
    // The result is negative when aliasing lies below the strongest harmonic. For example, an
    // amplitude of 0.001 against 1 gives -60 dB.
    return toDecibels (loudest) - toDecibels (strongest);
}

double latticeAliasingDecibels (const std::vector<float>& x, double sampleRate, const PartialLattice& lattice,
                                double maxHz, double guardHz)
{
    // Writing the test as ! (f0 > 0) also rejects a NaN f0.
    if (x.size() < 16 || ! (lattice.f0 > 0.0))
        return -240.0;
    const double nyquist = 0.5 * sampleRate;
    // Far enough up for what band-limited sources and doubled-rate stages
    // can reach before the way down.
    const double highest = 8.0 * nyquist;

    std::vector<double> below, folded;
    const auto add = [&] (double p)
    {
        // Negative combinations (b < 0) mirror to their positive frequency.
        p = std::abs (p);
        if (p <= 0.0 || p > highest)
            return;
        // A partial above Nyquist folds to its distance from the nearest multiple of the rate. For
        // example, at 48 kHz, 30000 Hz rounds to one multiple and lands at 18000 Hz.
        if (p < nyquist)
            below.push_back (p);
        else
            folded.push_back (std::abs (p - sampleRate * std::round (p / sampleRate)));
    };
    // Each source's harmonics, with the other's orders around them.
    for (int a = 1; a * lattice.f0 <= highest; ++a)
    {
        // The sideband count grows with the harmonic. For example, orders 8 and swing 0.5 at a = 3
        // give 8 + 2 = 10, so b runs from -10 to 10. With no f1 there are no sidebands.
        const int orders = lattice.f1 > 0.0 ? lattice.orders + static_cast<int> (std::ceil (lattice.swing * a)) : 0;
        for (int b = -orders; b <= orders; ++b)
            add (a * lattice.f0 + b * lattice.f1);
    }
    // This pass can repeat partials from the first pass. That is harmless: below is only searched,
    // and a repeated folded place is simply read twice.
    if (lattice.f1 > 0.0)
        for (int b = 1; b * lattice.f1 <= highest; ++b)
            for (int a = -lattice.orders; a <= lattice.orders; ++a)
                add (a * lattice.f0 + b * lattice.f1);
    // below is sorted so lower_bound can find each folded place's neighbours.
    std::sort (below.begin(), below.end());

    const auto amplitudes = blackmanHarrisAmplitudes (x);
    const double binHz = sampleRate / static_cast<double> (x.size());
    // Unlike aliasingDecibels, the reference here is the strongest bin of all except DC, not a
    // harmonic.
    const double strongest = *std::max_element (amplitudes.begin() + 1, amplitudes.end());
    double loudest = 0.0;
    bool anyApart = false;
    for (const double hz : folded)
    {
        if (hz >= maxHz || hz <= guardHz)
            continue;
        // The place is read two bins either way: those bins too keep clear
        // of every partial's main lobe.
        const double clear = guardHz + 2.0 * binHz;
        const auto after = std::lower_bound (below.begin(), below.end(), hz);
        // Only the nearest partial on each side of hz needs checking, because below is sorted.
        const bool nearAPartial = (after != below.end() && *after - hz <= clear) || (after != below.begin() && hz - *(after - 1) <= clear);
        if (nearAPartial)
            continue;
        anyApart = true;
        loudest = std::max (loudest, peakNear (amplitudes, binHz, hz, 2.0 * binHz));
    }
    // The function returns -240 when every folded place lay too close to a partial to be told
    // apart.
    return anyApart ? toDecibels (loudest) - toDecibels (strongest) : -240.0;
}

std::vector<double> harmonicLevels (const std::vector<float>& x, double sampleRate, double fundamentalHz, int count)
{
    // The amplitudes are normalised to a full-scale sine, so the levels are in dB relative to full
    // scale.
    const auto amplitudes = blackmanHarrisAmplitudes (x);
    const double binHz = sampleRate / static_cast<double> (x.size());
    std::vector<double> levels;
    for (int h = 1; h <= count; ++h)
        levels.push_back (toDecibels (peakNear (amplitudes, binHz, h * fundamentalHz, 2.0 * binHz)));
    return levels;
}

} // namespace plumora::test
