// Preparing a voice for a rate and a quality: everything that follows the
// rate is set here, and switching quality never allocates.
#include "Voice.h"

#include <algorithm>

namespace plumora
{
namespace
{
// The FM pair runs at up to 768 kHz for a 48 kHz output in either quality.
constexpr int kMostFmOversamplingNormal = 16;
constexpr int kMostFmOversamplingHigh = 8;
} // namespace

void Voice::prepare (double newSampleRate, int blockSize)
{
    outputRate = newSampleRate;
    // The LFOs run once per output block, whatever the voice's own rate.
    for (auto& lfo : lfos)
        lfo.prepare (outputRate);

    // Sized for twice the rate first, so switching quality never allocates.
    prepareAudioRate (2.0 * outputRate);
    const auto size = static_cast<std::size_t> (2 * std::max (blockSize, 1));
    for (auto* scratch : { &oscLeft, &oscRight, &mixLeft, &mixRight, &voiceLeft, &voiceRight })
        scratch->assign (size, 0.0f);
    // The FM pair's scratch: at most 16 times the output rate in either quality.
    fmPair.allocate (static_cast<int> (size) * kMostFmOversamplingHigh);
    prepareAudioRate (rateFactor * outputRate);
}

void Voice::prepareAudioRate (double voiceRate) noexcept
{
    sampleRate = voiceRate;
    for (auto* envelope : { &amplitudeEnvelope, &modEnvelope1, &modEnvelope2 })
        envelope->prepare (sampleRate);
    // The tables keep to the output's band whatever the voice's rate.
    slot1.prepare (sampleRate, 0.5 * outputRate);
    slot2.prepare (sampleRate, 0.5 * outputRate);
    fmPair.setRates (sampleRate, outputRate, voiceRate > outputRate ? kMostFmOversamplingHigh : kMostFmOversamplingNormal);
    // The square sub stops at 0.6 of the output's Nyquist (14.4 kHz at
    // 48 kHz), in both qualities: the doubled-rate saturation after it
    // (warmth, bloom) folds partials from any higher back into the band
    // (-77 dB at C8 with the SuperSaw's 0.86).
    sub.prepare (std::min (0.3 * outputRate, 16000.0));
    string1.prepare (outputRate);
    string2.prepare (outputRate);
    for (auto& upsampler : stringUpsamplers)
        upsampler.reset();
    filterLeft.prepare (outputRate, outputRate);
    filterRight.prepare (outputRate, outputRate);
    filterDecimator.reset();
    for (auto& upsampler : filterUpsamplers)
        upsampler.reset();
    filterImageStop.design (kFilterImageStopEdge * outputRate, outputRate);
    filterImageStop.reset();
    // The bloom's DC blocker runs inside the doubled-rate stages.
    bloomSaturator.prepare (2.0 * sampleRate);
    dcLeft.prepare (sampleRate);
    dcRight.prepare (sampleRate);
    shapingRegion.reset();
    warmthShaper.reset();
    shapingRateChosen = false;
    distortionRegion.reset();
    outputDecimator.reset();
}

void Voice::setQuality (RenderQuality quality) noexcept
{
    const int factor = quality == RenderQuality::High ? 2 : 1;
    if (factor == rateFactor)
        return;
    rateFactor = factor;
    prepareAudioRate (rateFactor * outputRate);
}

} // namespace plumora
