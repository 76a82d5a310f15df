// The voice's filter and its saturating stages, which run at twice the
// voice's rate so the harmonics they make above Nyquist never fold back.
#include "Voice.h"

#include "VoiceParameterValues.h"
#include "dsp/VectorClones.h"

#include <algorithm>
#include <cmath>

namespace plumora
{
namespace
{
constexpr float kFilterEnvelopeOctaves = 4.0f;
using namespace voice;
} // namespace

bool Voice::startsHighEnoughToAverage (float frequencyHz) noexcept
{
    // From B4 up; NaN is not.
    constexpr float kFromHz = 490.0f;
    return frequencyHz >= kFromHz;
}

void Voice::chooseShapingRate (const VoiceParameters& p) noexcept
{
    constexpr float kStrong = 0.3f;
    shapesAtFourTimes = averagesEveryCurve && rateFactor == 1 && value (p, ParamID::osc_warmth) >= kStrong
                        && value (p, ParamID::filt_drive) >= kStrong;
    bloomSaturator.prepare ((shapesAtFourTimes ? 4.0 : 2.0) * sampleRate);
    innerShapingRegion.reset();
    shapingRateChosen = true;
}

void Voice::configureFilter (const VoiceParameters& p) noexcept
{
    const int type = std::clamp (whole (p, ParamID::filt_type), 0, 8);
    const bool active = type != 0 && value (p, ParamID::filt_bypass) <= 0.5f;

    float cutoff = value (p, ParamID::filt_cutoff);
    const float envelopeAmount = value (p, ParamID::filt_env_amount);
    if (active && std::abs (envelopeAmount) > kSilentLevel)
        cutoff = std::clamp (cutoff * std::exp2 (envelopeAmount * amplitudeEnvelope.getValue() * kFilterEnvelopeOctaves), 20.0f, 20000.0f);

    MultimodeFilter::Settings settings;
    settings.mode = static_cast<FilterMode> (type > 0 ? type - 1 : 0);
    // Full key tracking around middle C, following the key's tuned pitch.
    settings.cutoff = cutoff * octaves (tunedKey.keyTrackSemitones);
    settings.resonance = value (p, ParamID::filt_reso);
    settings.drive = value (p, ParamID::filt_drive);
    settings.vowel = value (p, ParamID::filt_formant_vowel);
    settings.bypass = ! active;
    filterLeft.settings = settings;
    filterRight.settings = settings;
}

PLUMORA_FMA_CLONES PLUMORA_FLATTEN void Voice::runSaturation (int numSamples, const VoiceParameters& p) noexcept
{
    // Warmth, bloom and the filter's input drive have no memory between
    // them and the filter, so they share one region at twice the rate (for
    // some high notes four times). It always runs (bloom reaches every
    // note), so its delay never changes within a note.
    if (! shapingRateChosen)
        chooseShapingRate (p);
    const float warmth = value (p, ParamID::osc_warmth);
    const auto inputShape = filterLeft.inputShape();
    filterLeft.settings.inputShapedOutside = filterRight.settings.inputShapedOutside = true;
    const float driveShare = inputShape.drive > 0.0f ? (averagesEveryCurve ? 1.0f : AveragedTanhShaper::shareFor (filterLeft.settings.drive)) : 0.0f;
    const TanhCurve driveCurve { 0.0f, 1.0f, inputShape.drive * inputShape.gain, inputShape.drive * inputShape.offset };
    if (driveShare <= 0.0f)
        shapingRegion.shaper.idle();
    // Warmth is averaged on high notes only: on lower ones its plain curve
    // at twice the rate folds nothing that can be heard.
    const WarmthCurve warmthShape (warmth);
    const bool averagedWarmth = warmthShape.isActive() && averagesEveryCurve;
    const TanhCurve warmthCurve { 1.0f - warmthShape.amount, warmthShape.amount * warmthShape.normaliser, warmthShape.drive, 0.0f };
    if (! averagedWarmth)
        warmthShaper.idle();
    const auto shape = [&] (float* lanes, int steps) {
        if (averagedWarmth)
        {
            warmthShaper.capture (lanes, steps);
            warmthShaper.blend (lanes, steps, warmthCurve, 1.0f);
        }
        else
        {
            // Memoryless stages see the lanes as one buffer.
            WarmthSaturator::process (lanes, lanes + 2 * steps, 2 * steps, warmth);
        }
        bloomSaturator.processLanes (lanes, steps, bloom);
        if (! inputShape.changesInput())
            return;
        if (driveShare > 0.0f)
            shapingRegion.shaper.capture (lanes, steps);
        if (driveShare < 1.0f)
            inputShape.apply (lanes, 4 * steps);
        if (driveShare > 0.0f)
            shapingRegion.shaper.blend (lanes, steps, driveCurve, driveShare);
    };
    shapingRegion.process (mixLeft.data(), mixRight.data(), numSamples, [&] (float* lanes, int steps) {
        if (shapesAtFourTimes)
            withLanesAsChannels (lanes, steps, [&] (float* left, float* right, int count) { innerShapingRegion.process (left, right, count, shape); });
        else
            shape (lanes, steps);
    });

    distortion.settings = { value (p, ParamID::dist_drive), value (p, ParamID::dist_mix), value (p, ParamID::dist_bypass) > 0.5f };
    distortionRegionOn = distortionRegionOn || distortion.isActive();
    runFilter (numSamples);

    if (distortionRegionOn)
    {
        const auto shape = distortion.curve();
        const float share = distortion.isActive() ? (averagesEveryCurve ? 1.0f : AveragedTanhShaper::shareFor (distortion.settings.drive)) : 0.0f;
        const TanhCurve curve { 1.0f - shape.mix, shape.mix * shape.inverseD, shape.d, 0.0f };
        auto& shaper = distortionRegion.shaper;
        if (share <= 0.0f)
            shaper.idle();
        distortionRegion.process (mixLeft.data(), mixRight.data(), numSamples, [&] (float* lanes, int steps) {
            if (share > 0.0f)
                shaper.capture (lanes, steps);
            if (share < 1.0f)
                distortion.process (lanes, 4 * steps);
            if (share > 0.0f)
                shaper.blend (lanes, steps, curve, share);
        });
    }
}

void Voice::runFilter (int numSamples) noexcept
{
    if (rateFactor == 1)
    {
        MultimodeFilter::processPair (filterLeft, filterRight, mixLeft.data(), mixRight.data(), numSamples);
        return;
    }
    filterRegionOn = filterRegionOn || ! filterLeft.settings.bypass;
    if (! filterRegionOn)
        return;
    // The slots are done with their scratch buffers by now.
    const int slow = numSamples / rateFactor;
    float* slowLeft = oscLeft.data();
    float* slowRight = oscRight.data();
    filterDecimator.process (mixLeft.data(), mixRight.data(), slowLeft, slowRight, slow);
    MultimodeFilter::processPair (filterLeft, filterRight, slowLeft, slowRight, slow);
    if (distortionRegionOn && averagesEveryCurve)
        filterImageStop.process (slowLeft, slowRight, slow);
    filterUpsamplers[0].process (slowLeft, mixLeft.data(), slow);
    filterUpsamplers[1].process (slowRight, mixRight.data(), slow);
}

} // namespace plumora
