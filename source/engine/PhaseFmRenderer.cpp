#include "PhaseFmRenderer.h"

#include <algorithm>
#include <cmath>

namespace plumora
{
namespace
{
// Each copy reaches the modulator (the mean of its two channels) at most
// at the equal-power centre gain; N copies are scaled by 1/sqrt(N).
constexpr double kCentreGain = 0.70710678;
// Feedback steepens the modulator: a slope s becomes s / (1 - d s) while
// d s stays below 1; past that it turns saw-like, steeper by about this much.
constexpr double kSteepestFeedbackGain = 4.0;
// The doubled-rate saturation after the oscillators folds the products of
// a spectrum that stays dense up to the top of the band (-56 dB at E7 for
// a saw carrier at depth 0.5 with the pair cut at 0.86); 0.8 of the
// output's Nyquist (19.2 kHz at 48 kHz) leaves them far enough below.
constexpr double kTopOfBand = 0.8;
// The low-pass is flat to about 0.6 of the output's Nyquist: below that it
// only costs time, so it runs while the pair's spread reaches past it,
// joining at 0.6 and leaving below 0.5 so a spread hovering there does not
// toggle it every block.
constexpr double kTopBandJoins = 0.6;
constexpr double kTopBandLeaves = 0.5;
// Copies rendered at the pair's rate per voice sample, across both slots:
// wide unison gets less oversampling, so a voice never costs more than two
// full 16-copy slots.
constexpr int kFastCopyBudget = 32;
} // namespace

void PhaseFmRenderer::allocate (int maxFastSamples)
{
    for (auto* scratch : { &carrierLeft, &carrierRight, &modulatorLeft, &modulatorRight, &modulator })
        scratch->assign (static_cast<std::size_t> (std::max (maxFastSamples, 1)), 0.0f);
}

void PhaseFmRenderer::setRates (double newVoiceRate, double outputRate, int most) noexcept
{
    voiceRate = newVoiceRate;
    outputNyquist = 0.5 * outputRate;
    mostOversampling = std::clamp (most, 1, kMostOversampling);
    slotFactor = 1; // the voice has just prepared the slots at its own rate
    topBand.design (kTopOfBand * outputNyquist, voiceRate);
    reset();
}

void PhaseFmRenderer::reset() noexcept
{
    decimator.reset();
    topBand.reset();
    topBandRunning = false;
}

void PhaseFmRenderer::setSlotRates (UnisonOscillator& carrier, UnisonOscillator& modulator, int factor) noexcept
{
    if (factor == slotFactor)
        return;
    slotFactor = factor;
    carrier.prepare (factor * voiceRate, outputNyquist);
    modulator.prepare (factor * voiceRate, outputNyquist);
}

void PhaseFmRenderer::restoreSlotRates (UnisonOscillator& slot1, UnisonOscillator& slot2) noexcept
{
    setSlotRates (slot1, slot2, 1);
}

namespace
{
PhaseFmSpectrum spectrumOf (const PhaseFmRenderer::Pair& pair) noexcept
{
    const auto carrier = pair.carrier.reach (pair.carrierSettings);
    const auto modulator = pair.modulator.reach (pair.modulatorSettings);
    const double copies = std::clamp (pair.modulatorSettings.unison, 1, UnisonOscillator::kMaxVoices);
    double slope = modulator.peakSlope * kCentreGain * std::sqrt (copies);
    if (pair.feedbackDepth > 0.0f)
        slope /= std::max (1.0 / kSteepestFeedbackGain, 1.0 - pair.feedbackDepth * slope);
    return { pair.carrierSettings.frequencyHz, std::max (carrier.highestHarmonic, 1), std::max (carrier.coreHarmonics, 1),
             pair.modulatorSettings.frequencyHz, std::abs (pair.depthCycles) * slope };
}

// Where even the most oversampling cannot hold the carrier's core, the
// swing is held back to what fits: the sound stops growing brighter there
// instead of folding back.
double swingThatFits (PhaseFmSpectrum spectrum, const PhaseFmBand& band, double voiceRate, double outputNyquist) noexcept
{
    const int kept = band.carrierHarmonics > 0 ? band.carrierHarmonics : spectrum.carrierHarmonics;
    const double limit = band.oversampling * voiceRate - outputNyquist;
    const double index = spectrum.modulationIndex;
    if (phaseFmReach (spectrum, kept) <= limit)
        return 1.0;
    double fits = 0.0, tooWide = 1.0;
    for (int step = 0; step < 20; ++step)
    {
        const double middle = 0.5 * (fits + tooWide);
        spectrum.modulationIndex = index * middle;
        (phaseFmReach (spectrum, kept) <= limit ? fits : tooWide) = middle;
    }
    return fits;
}
} // namespace

int PhaseFmRenderer::mostFor (const Pair& pair) const noexcept
{
    const int copies = std::clamp (pair.carrierSettings.unison, 1, UnisonOscillator::kMaxVoices)
                       + std::clamp (pair.modulatorSettings.unison, 1, UnisonOscillator::kMaxVoices);
    int most = 1;
    while (most < mostOversampling && 2 * most * copies <= kFastCopyBudget)
        most *= 2;
    return most;
}

PhaseFmBand PhaseFmRenderer::bandFor (const Pair& pair) const noexcept
{
    if (pair.carrierLevel == nullptr)
        return {};
    return planPhaseFmBand (spectrumOf (pair), voiceRate, outputNyquist, mostFor (pair));
}

void PhaseFmRenderer::keepOutOfTopBand (double reach, float* left, float* right, int numSamples) noexcept
{
    const bool wanted = reach > (topBandRunning ? kTopBandLeaves : kTopBandJoins) * outputNyquist;
    if (wanted == topBandRunning)
    {
        if (topBandRunning)
            topBand.process (left, right, numSamples);
        return;
    }

    // Joining or leaving: a crossfade over the block between the signal as
    // it is and low-passed, so the filter's phase never steps.
    if (wanted)
        topBand.reset();
    std::copy_n (left, numSamples, modulatorLeft.begin());
    std::copy_n (right, numSamples, modulatorRight.begin());
    topBand.process (modulatorLeft.data(), modulatorRight.data(), numSamples);
    for (int s = 0; s < numSamples; ++s)
    {
        const auto i = static_cast<std::size_t> (s);
        const float towards = static_cast<float> (s + 1) / static_cast<float> (numSamples);
        const float filtered = wanted ? towards : 1.0f - towards;
        left[s] += filtered * (modulatorLeft[i] - left[s]);
        right[s] += filtered * (modulatorRight[i] - right[s]);
    }
    topBandRunning = wanted;
}

void PhaseFmRenderer::render (Pair& pair, float* mixLeft, float* mixRight, int numSamples) noexcept
{
    const auto spectrum = spectrumOf (pair);
    const auto band = pair.carrierLevel != nullptr ? planPhaseFmBand (spectrum, voiceRate, outputNyquist, mostFor (pair)) : PhaseFmBand {};
    const int factor = band.oversampling;
    const double swing = pair.carrierLevel != nullptr ? swingThatFits (spectrum, band, voiceRate, outputNyquist) : 1.0;
    numSamples = std::min (numSamples, static_cast<int> (modulator.size()) / factor);
    setSlotRates (pair.carrier, pair.modulator, factor);
    const int fast = factor * numSamples;

    // The modulator always renders: it drives the carrier even when silent itself.
    if (pair.feedbackDepth > 0.0f)
        pair.modulator.renderWithFeedback (modulatorLeft.data(), modulatorRight.data(), fast, pair.modulatorSettings,
                                           pair.feedbackHistory[0], pair.feedbackHistory[1], pair.feedbackDepth);
    else
        pair.modulator.render (modulatorLeft.data(), modulatorRight.data(), fast, pair.modulatorSettings);
    for (int s = 0; s < fast; ++s)
        modulator[static_cast<std::size_t> (s)] = (modulatorLeft[static_cast<std::size_t> (s)] + modulatorRight[static_cast<std::size_t> (s)]) * 0.5f;

    if (pair.carrierLevel != nullptr)
    {
        auto settings = pair.carrierSettings;
        settings.maxHarmonics = band.carrierHarmonics;
        pair.carrier.renderModulated (carrierLeft.data(), carrierRight.data(), fast, settings, modulator.data(),
                                      static_cast<float> (pair.depthCycles * swing));
    }
    else
    {
        std::fill_n (carrierLeft.begin(), fast, 0.0f);
        std::fill_n (carrierRight.begin(), fast, 0.0f);
    }

    // Both slots at their levels (each level's ramp held across the fast
    // samples of one voice sample), summed before the way down.
    for (int s = 0; s < fast; ++s)
    {
        const auto i = static_cast<std::size_t> (s);
        const int at = s / factor;
        float left = 0.0f, right = 0.0f;
        if (pair.carrierLevel != nullptr)
        {
            left += carrierLeft[i] * pair.carrierLevel->leftGain (at);
            right += carrierRight[i] * pair.carrierLevel->rightGain (at);
        }
        if (pair.modulatorLevel != nullptr)
        {
            left += modulatorLeft[i] * pair.modulatorLevel->leftGain (at);
            right += modulatorRight[i] * pair.modulatorLevel->rightGain (at);
        }
        carrierLeft[i] = left;
        carrierRight[i] = right;
    }
    decimator.process (carrierLeft.data(), carrierRight.data(), numSamples, factor);
    // Only what the modulation adds above the carrier's own band (which
    // keeps to the output's, like any slot's) needs keeping out of the top:
    // at depth 0 the pair sounds as the slots do with FM off.
    double spreadBeyondCarrier = 0.0;
    if (pair.carrierLevel != nullptr)
    {
        auto swung = spectrum;
        swung.modulationIndex *= swing;
        const int kept = band.carrierHarmonics > 0 ? band.carrierHarmonics : swung.carrierHarmonics;
        const double reach = phaseFmReach (swung, kept);
        if (reach > kept * swung.carrierHz)
            spreadBeyondCarrier = reach;
    }
    keepOutOfTopBand (spreadBeyondCarrier, carrierLeft.data(), carrierRight.data(), numSamples);
    for (int s = 0; s < numSamples; ++s)
    {
        mixLeft[s] += carrierLeft[static_cast<std::size_t> (s)];
        mixRight[s] += carrierRight[static_cast<std::size_t> (s)];
    }
}

} // namespace plumora
