/*
 * Renders one oscillator slot as up to kMaxVoices detuned, panned copies of a wavetable frame or
 * of a band-limited saw level. For each block, renderBlock rebuilds the detune, pan and gain
 * layout only when the settings change. It then sets each copy's phase increment from the
 * frequency, detune and slow drift, picks a mip level, and passes the arrays through
 * UnisonKernelState to the kernels, running eight lanes wide when allowed and no phase offset is
 * used. The last table position is kept between blocks so the frame position ramps across each
 * block. Drift advances after rendering, so the next block's increments use it. resetForNote must
 * come before a note's first block.
 */
#include "UnisonOscillator.h"

#include "Float4.h"
#include "WavetableReader.h"
#include "Xorshift32.h"

#include <algorithm>
#include <cmath>

namespace plumora
{
namespace
{
constexpr float kPi = 3.14159265358979f;
constexpr float kSuperSawCentreCut = 0.55f;
constexpr float kSuperSawMaxSpreadCents = 60.0f;
// A note's drift starts at 0 and fades in to its wander over this time, so
// the pitch never steps when the first drift value arrives.
constexpr double kDriftFadeInSeconds = 0.5;
constexpr float kSuperSawHighPassOmega = 502.65485f; // 2 pi 80 Hz
// At the output rate the SuperSaw stays below 0.86 of Nyquist: the voice's
// doubled-rate saturation tells harmonics from their mirror images above
// Nyquist only up to there. (With the voice at twice the rate there is room.)
constexpr double kSuperSawHeadroomAtOutputRate = 0.86;
// Nothing above hearing: at high host rates the saw stops here, where the
// cubic read of its table keeps the table's mirror images far down.
constexpr double kSuperSawHighestHz = 22000.0;

#include "UnisonKernel.inc"
} // namespace

void UnisonOscillator::prepare (double newSampleRate, double newBandLimitHz) noexcept
{
    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;
    // The band limit is capped at Nyquist, and a non-positive value means Nyquist: at 48 kHz,
    // 30000 becomes 24000.
    bandLimitHz = newBandLimitHz > 0.0 ? std::min (newBandLimitHz, 0.5 * sampleRate) : 0.5 * sampleRate;
}

void UnisonOscillator::setWideKernels (bool enabled) noexcept
{
    // Wide kernels run only when they are requested and the CPU has them.
    wideKernels = enabled && cpuHasWideKernels();
}

void UnisonOscillator::resetForNote (std::uint32_t& randomState) noexcept
{
    phase.fill (0.0f);
    detune.fill (0.0f);
    pan.fill (0.0f);
    drift.fill (0.0f);
    // Marking every copy's drift as already taken makes the first updateIncrements take none, so
    // the note's first block plays with zero drift.
    driftReady = kMaxVoices;
    driftDepth = 0.0f;
    driftFade = 0.0f;
    for (auto& p : driftPhase)
        p = nextRandomFraction (randomState);
    layout.count = 0;
    firstBlock = true;
    mixedSerial = 0;
}

void UnisonOscillator::randomisePhases (std::uint32_t& randomState) noexcept
{
    for (auto& p : phase)
    {
        p = nextRandomFraction (randomState);
        if (p >= 1.0f) // a draw just below 2^32 rounds up to 1 in single precision
            p = 0.0f;
    }
}

void startOscillatorPair (UnisonOscillator& slot1, UnisonOscillator& slot2, std::uint32_t& randomState) noexcept
{
    // Both slots are reset before either slot's phases are randomised, so the random state is
    // always consumed in the same order.
    slot1.resetForNote (randomState);
    slot2.resetForNote (randomState);
    slot1.randomisePhases (randomState);
    slot2.randomisePhases (randomState);
}

void UnisonOscillator::updateLayout (const Layout& wanted) noexcept
{
    layout = wanted;
    const int count = wanted.count;

    for (int i = 0; i < kMaxVoices; ++i)
    {
        float offsetCents = 0.0f, panPosition = 0.0f, voiceGain = 1.0f;
        if (i < count && count > 1)
        {
            // e spreads the copies evenly from -1 to 1: count 5 gives -1, -0.5, 0, 0.5, 1. A lone
            // copy keeps e at 0, so it is centred and undetuned.
            const float e = 2.0f * static_cast<float> (i) / static_cast<float> (count - 1) - 1.0f;
            panPosition = e * wanted.width;
            if (wanted.mode == OscillatorSettings::SuperSaw)
                offsetCents = std::copysign (std::pow (std::abs (e), 0.7f), e) * (wanted.superSawMix * kSuperSawMaxSpreadCents);
            else
                offsetCents = e * wanted.detune;
        }
        // The copy at count / 2 is cut by 0.55 times the mix, to 0.45 at full mix. For even
        // counts, this copy sits just right of centre (count 4: e = 1/3).
        if (wanted.mode == OscillatorSettings::SuperSaw && i == count / 2)
            voiceGain = 1.0f - kSuperSawCentreCut * wanted.superSawMix;

        // Equal-power pan: theta runs from 0 (full left) to pi/2 (full right), and the centre
        // gives cos = sin, about 0.707.
        const float theta = (panPosition + 1.0f) * kPi * 0.25f;
        detune[static_cast<std::size_t> (i)] = offsetCents;
        pan[static_cast<std::size_t> (i)] = panPosition;
        // Copies beyond the count keep zero gain: they run in the padding of a group of four.
        gainLeft[static_cast<std::size_t> (i)] = i < count ? voiceGain * std::cos (theta) : 0.0f;
        gainRight[static_cast<std::size_t> (i)] = i < count ? voiceGain * std::sin (theta) : 0.0f;
    }
}

void UnisonOscillator::updateIncrements (double frequencyHz, int count) noexcept
{
    // Past Nyquist there is nothing to hear; clamping keeps every increment below one cycle.
    const double frequency = std::clamp (std::isfinite (frequencyHz) ? frequencyHz : 0.0, 0.0, sampleRate * 0.5);
    const double cyclesPerSample = frequency / sampleRate;
    // Copies that start to play take their drift as the last block left it.
    takeDriftOf (driftReady, count, driftDepth);
    // Copies that have already taken their drift are not taken again until advanceDrift.
    driftReady = std::max (driftReady, count);
    for (int i = 0; i < kMaxVoices; ++i)
        increment[static_cast<std::size_t> (i)] = i < count
            ? static_cast<float> (std::exp2 ((detune[static_cast<std::size_t> (i)] + drift[static_cast<std::size_t> (i)]) / 1200.0) * cyclesPerSample)
            : 0.0f;
}

void UnisonOscillator::takeDriftOf (int from, int to, float depth) noexcept
{
    for (int i = from; i < to; ++i)
        drift[static_cast<std::size_t> (i)] = std::sin (2.0f * kPi * driftPhase[static_cast<std::size_t> (i)]) * depth;
}

void UnisonOscillator::advanceDrift (int numSamples, float rateHz, float amountCents, int count) noexcept
{
    // The step is the drift phase advance for the whole block: 512 samples at 0.5 Hz and 48 kHz
    // give about 0.00533 cycles.
    const float step = static_cast<float> (numSamples * static_cast<double> (rateHz) / sampleRate);
    // driftFade climbs to 1 over half a second: at 48 kHz with 512-sample blocks, that takes about
    // 47 blocks.
    driftFade = std::min (1.0f, driftFade + static_cast<float> (numSamples / (kDriftFadeInSeconds * sampleRate)));
    const float depth = amountCents * driftFade;
    // Every phase moves on; only the playing copies' sines are taken.
    for (int i = 0; i < kMaxVoices; ++i)
    {
        auto& p = driftPhase[static_cast<std::size_t> (i)];
        p += step;
        if (p >= 1.0f)
            p -= std::floor (p);
    }
    takeDriftOf (0, count, depth);
    // The depth is stored so that copies added next block start their drift at the depth this
    // block reached.
    driftReady = count;
    driftDepth = depth;
}

template <class Offset>
void UnisonOscillator::renderBlock (float* left, float* right, int numSamples, const OscillatorSettings& settings, Offset offset) noexcept
{
    if (numSamples <= 0)
        return;

    // unison is clamped to 1..kMaxVoices, and any mode other than SuperSaw renders as a wavetable.
    const int count = std::clamp (settings.unison, 1, kMaxVoices);
    const int mode = settings.mode == OscillatorSettings::SuperSaw ? OscillatorSettings::SuperSaw : OscillatorSettings::Wavetable;
    const Layout wanted { count, settings.detuneCents, settings.stereoWidth, settings.superSawMix, mode };
    // Comparing against the stored layout spares the pow and trigonometry on blocks where nothing
    // changed.
    if (! (wanted == layout))
        updateLayout (wanted);
    updateIncrements (settings.frequencyHz, count);

    const float position = clampedPosition (settings);
    // On a note's first block, the position starts where it is asked to be instead of ramping from
    // a stale value.
    if (firstBlock)
        previousPosition = position;

    // Scaling by 1/sqrt(count) keeps the power of uncorrelated copies near that of one copy: four
    // copies give 0.5.
    const float norm = 1.0f / std::sqrt (static_cast<float> (count));
    // The one-pole high-pass coefficient is omega / (fs + omega): about 0.0104 at 48 kHz.
    UnisonKernelState state { phase.data(), increment.data(), gainLeft.data(), gainRight.data(), highPassLeft, highPassRight,
                              kSuperSawHighPassOmega / (static_cast<float> (sampleRate) + kSuperSawHighPassOmega) };
    // Without phase offsets the kernels run eight lanes wide where the CPU has them.
    const bool wide = ! Offset::kUsed && wideKernels;

    const WavetableLevel* chosenLevel = levelToRead (settings);
    if (mode == OscillatorSettings::SuperSaw)
    {
        // The saw level is read as a single fixed frame, with no position ramp and no crossfade.
        const UnisonTableRead read { *chosenLevel, 0.0f, 0.0f, false };
        if (wide)
            renderSawWide (state, read, left, right, numSamples, count, norm);
        else
            runSaw<Float4> (state, read, offset, left, right, numSamples, count, norm);
    }
    else if (chosenLevel == nullptr)
    {
        // With no table, the outputs are overwritten with silence.
        std::fill_n (left, numSamples, 0.0f);
        std::fill_n (right, numSamples, 0.0f);
    }
    else
    {
        const auto& chosen = *chosenLevel;
        const float lastFrame = static_cast<float> (chosen.numFrames() - 1);
        // The position is ramped in frames: on a 64-frame table moving from 0.2 to 0.3 over 256
        // samples, the start is 12.6 and the step is 6.3/256, about 0.0246.
        const float start = previousPosition * lastFrame;
        const float step = (position - previousPosition) * lastFrame / static_cast<float> (numSamples);
        // The crossfade is skipped only for a one-frame table, or when the position holds exactly
        // on a frame.
        const bool crossfade = chosen.numFrames() > 1 && (step != 0.0f || start != std::floor (start));
        const UnisonTableRead read { chosen, start, step, crossfade,
                                     crossfade && step == 0.0f ? mixedFrameFor (chosen, start) : nullptr };
        if (wide)
            renderTableWide (state, read, left, right, numSamples, count, norm);
        else
            runTable<Float4> (state, read, offset, left, right, numSamples, count, norm);
    }

    previousPosition = position;
    firstBlock = false;
    // Drift advances after rendering, so the next block's increments carry it.
    advanceDrift (numSamples, settings.driftRateHz, settings.driftCents, count);
}

const float* UnisonOscillator::mixedFrameFor (const WavetableLevel& level, float position) noexcept
{
    // The mixed frame is cached by level serial and position, and rebuilt only when either
    // changes.
    if (level.serial() != mixedSerial || position != mixedPosition)
    {
        // The kernels' crossfade, a + (b - a) * weight, on every sample.
        const int a = std::min (static_cast<int> (position), level.numFrames() - 1);
        const int b = std::min (a + 1, level.numFrames() - 1);
        const float weight = position - static_cast<float> (a);
        const float* frameA = level.frame (a) - WavetableLevel::kGuardBefore;
        const float* frameB = level.frame (b) - WavetableLevel::kGuardBefore;
        // The whole stride is mixed, guard samples included, so the kernels' taps past either end
        // read mixed values too.
        for (int i = 0; i < WavetableLevel::kStride; ++i)
            mixedFrame[static_cast<std::size_t> (i)] = frameA[i] + (frameB[i] - frameA[i]) * weight;
        mixedSerial = level.serial();
        mixedPosition = position;
    }
    // The returned pointer is offset past the guard, like level.frame, so the kernels read it the
    // same way.
    return mixedFrame.data() + WavetableLevel::kGuardBefore;
}

float UnisonOscillator::clampedPosition (const OscillatorSettings& settings) const noexcept
{
    // A non-finite position reads as 0, and any other value is clamped to 0..1.
    return std::isfinite (settings.position) ? std::clamp (settings.position, 0.0f, 1.0f) : 0.0f;
}

// Null when the slot has no table to play.
const WavetableLevel* UnisonOscillator::levelToRead (const OscillatorSettings& settings) const noexcept
{
    if (settings.mode == OscillatorSettings::SuperSaw)
    {
        // When the band limit reaches Nyquist, the saw keeps to 0.86 of it: 24 kHz at 48 kHz gives
        // 20640 Hz. A 24 kHz band at a 96 kHz voice rate is capped at 22000.
        const bool atOutputRate = 2.0 * bandLimitHz >= sampleRate;
        const double limit = std::min (atOutputRate ? kSuperSawHeadroomAtOutputRate * bandLimitHz : bandLimitHz, kSuperSawHighestHz);
        return &saw->level (saw->levelFor (settings.frequencyHz, limit));
    }
    // No table, no levels, or an empty first level leaves nothing to play.
    if (settings.table == nullptr || settings.table->levels.empty() || settings.table->levels[0].numFrames() <= 0)
        return nullptr;

    const auto& table = *settings.table;
    const int last = static_cast<int> (table.levels.size()) - 1;
    // The level rule keeps harmonics below half the rate it is given.
    int level = selectMipLevel (settings.frequencyHz, 2.0 * bandLimitHz);
    if (settings.maxHarmonics > 0)
        level = std::max (level, levelHoldingAtMost (settings.maxHarmonics));
    // The index is clamped to the table's last level.
    return &table.levels[static_cast<std::size_t> (std::min (level, last))];
}

WaveformReach UnisonOscillator::reach (const OscillatorSettings& settings) const noexcept
{
    const WavetableLevel* level = levelToRead (settings);
    if (level == nullptr)
        return {};

    // The frames between the last block's position and this one's.
    const float last = static_cast<float> (level->numFrames() - 1);
    const float to = clampedPosition (settings);
    const float from = firstBlock ? to : previousPosition;
    // The lowest frame is rounded down and the highest up: positions 0.2 to 0.3 on 64 frames span
    // frames 12 to 19.
    const int lowest = static_cast<int> (std::min (from, to) * last);
    const int highest = std::min (static_cast<int> (std::ceil (std::max (from, to) * last)), level->numFrames() - 1);
    WaveformReach result;
    // The maxima of highest harmonic, core harmonics and peak slope are taken over every frame the
    // position sweeps.
    for (int f = std::max (lowest, 0); f <= highest; ++f)
    {
        result.highestHarmonic = std::max (result.highestHarmonic, level->highestHarmonic (f));
        result.coreHarmonics = std::max (result.coreHarmonics, level->coreHarmonics (f));
        result.peakSlope = std::max (result.peakSlope, level->peakSlope (f));
    }
    return result;
}

void UnisonOscillator::render (float* left, float* right, int numSamples, const OscillatorSettings& settings) noexcept
{
    renderBlock (left, right, numSamples, settings, NoOffset {});
}

void UnisonOscillator::renderModulated (float* left, float* right, int numSamples, const OscillatorSettings& settings,
                                        const float* modulator, float depth) noexcept
{
    // A null modulator falls back to the plain render.
    if (modulator == nullptr)
        render (left, right, numSamples, settings);
    else
        renderBlock (left, right, numSamples, settings, ModulatorOffset { modulator, depth });
}

void UnisonOscillator::renderWithFeedback (float* left, float* right, int numSamples, const OscillatorSettings& settings,
                                           float& history1, float& history2, float depth) noexcept
{
    // The two history values are passed by reference, so the feedback state carries on into the
    // next block.
    renderBlock (left, right, numSamples, settings, FeedbackOffset { history1, history2, depth });
}

} // namespace plumora
