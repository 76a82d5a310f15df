/*
 * Renders one note of the pool from its start to its silence. start clears every stage that
 * carries history and then calls takeOver, which sets the key, envelopes, glide and LFO restart; a
 * mono take-over calls takeOver alone, so oscillators and stages run on. Each block the caller
 * runs updateLfos, reads modSources, then calls render, which either runs renderAtVoiceRate
 * directly or at twice the output rate and decimates the result. renderAtVoiceRate advances
 * envelopes and bloom, then fills the shared mix buffers from the slots (separately or as an FM
 * pair), sub, noise and pick, runs filter, saturation and DC blocking, and adds the enveloped
 * result into the caller's buffers. The scratch buffers oscLeft, oscRight, mixLeft and mixRight
 * are reused by several steps within one block, so the order of those steps matters.
 */
#include "Voice.h"

#include "VoiceParameterValues.h"

#include <algorithm>
#include <cmath>

namespace plumora
{
namespace
{
// Glide times at or below this count as no glide: advanceGlide returns the key's pitch at once.
constexpr float kGlideOffTime = 0.0001f;
// The FM depth handed to the pair is this times fm_depth, so an fm_depth of 0.5 gives 2.0.
constexpr float kFmDepthCycles = 4.0f;
// Applied only when fm_feedback exceeds kSilentLevel; a feedback of 0.5 becomes 1.0, anything
// quieter becomes exactly 0.
constexpr float kFmFeedbackDepth = 2.0f;

using namespace voice;

// The six parameter ids of one LFO; kLfoIds is indexed by the LFO's position in lfos, one entry
// for each of the four.
struct LfoIds { ParamID rate, depth, shape, mode, delay, fade; };
constexpr LfoIds kLfoIds[4] = {
    { ParamID::lfo1_rate, ParamID::lfo1_depth, ParamID::lfo1_shape, ParamID::lfo1_mode, ParamID::lfo1_delay_ms, ParamID::lfo1_fade_ms },
    { ParamID::lfo2_rate, ParamID::lfo2_depth, ParamID::lfo2_shape, ParamID::lfo2_mode, ParamID::lfo2_delay_ms, ParamID::lfo2_fade_ms },
    { ParamID::lfo3_rate, ParamID::lfo3_depth, ParamID::lfo3_shape, ParamID::lfo3_mode, ParamID::lfo3_delay_ms, ParamID::lfo3_fade_ms },
    { ParamID::lfo4_rate, ParamID::lfo4_depth, ParamID::lfo4_shape, ParamID::lfo4_mode, ParamID::lfo4_delay_ms, ParamID::lfo4_fade_ms },
};
} // namespace

// Lets one rendering path serve both slots by looking up each slot's parameters through these ids.
// The initializers below are positional, so their order must follow the field order here.
struct OscillatorSlotIds
{
    ParamID position, tune, octave, semi, unison, detune, driftAmount, driftRate, level, pan, width, mode, superSawMix;
    ParamID ksDamping, ksBrightness, ksPickPosition, ksStretch, ksPickDirection;
};

namespace
{
// A swapped entry here would silently read another parameter for that field.
constexpr OscillatorSlotIds kSlot1Ids {
    ParamID::osc1_wt_pos, ParamID::osc1_tune, ParamID::osc1_octave, ParamID::osc1_semi, ParamID::osc1_unison,
    ParamID::osc1_detune, ParamID::osc1_drift_amt, ParamID::osc1_drift_rate, ParamID::osc1_level, ParamID::osc1_pan,
    ParamID::osc1_stereo_width, ParamID::osc1_mode, ParamID::osc1_ss_mix,
    ParamID::osc1_ks_damping, ParamID::osc1_ks_brightness, ParamID::osc1_ks_pick_pos, ParamID::osc1_ks_stretch, ParamID::osc1_ks_pick_dir,
};
constexpr OscillatorSlotIds kSlot2Ids {
    ParamID::osc2_wt_pos, ParamID::osc2_tune, ParamID::osc2_octave, ParamID::osc2_semi, ParamID::osc2_unison,
    ParamID::osc2_detune, ParamID::osc2_drift_amt, ParamID::osc2_drift_rate, ParamID::osc2_level, ParamID::osc2_pan,
    ParamID::osc2_stereo_width, ParamID::osc2_mode, ParamID::osc2_ss_mix,
    ParamID::osc2_ks_damping, ParamID::osc2_ks_brightness, ParamID::osc2_ks_pick_pos, ParamID::osc2_ks_stretch, ParamID::osc2_ks_pick_dir,
};

// A slot mode of 2 plays the Karplus-Strong string in renderSlot.
constexpr int kKarplusStrongMode = 2;

// Slot frequency: octave and semitone steps are whole (halves away from zero).
float slotFrequency (const VoiceParameters& p, const OscillatorSlotIds& ids, float voiceFrequency) noexcept
{
    // Example: at 220 Hz with octave 1.4 (rounds to 1, ×2), tune 100 cents (×2^(1/12)) and semi
    // -0.5 (rounds to -1, ×2^(-1/12)), the slot plays 440 Hz.
    return voiceFrequency * std::exp2 (std::round (value (p, ids.octave)))
           * std::exp2 (value (p, ids.tune) / 1200.0f) * octaves (std::round (value (p, ids.semi)));
}

// Rebuilt every block from the current parameters, so modulation reaches the oscillator at block
// rate.
OscillatorSettings oscillatorSettings (const VoiceParameters& p, const OscillatorSlotIds& ids, float frequency, const Wavetable* table) noexcept
{
    OscillatorSettings s;
    s.frequencyHz = frequency;
    s.position = value (p, ids.position);
    s.table = table;
    // whole truncates toward zero, so 3.9 voices become 3.
    s.unison = whole (p, ids.unison);
    s.detuneCents = value (p, ids.detune);
    s.driftCents = value (p, ids.driftAmount);
    s.driftRateHz = value (p, ids.driftRate);
    s.stereoWidth = value (p, ids.width);
    // A string slot inside an FM pair plays its table instead.
    s.mode = whole (p, ids.mode) == OscillatorSettings::SuperSaw ? OscillatorSettings::SuperSaw : OscillatorSettings::Wavetable;
    s.superSawMix = value (p, ids.superSawMix);
    return s;
}

// Positional: the order follows KsParameters' fields; the pick direction is rounded to a whole
// number.
KsParameters stringParameters (const VoiceParameters& p, const OscillatorSlotIds& ids) noexcept
{
    return { value (p, ids.ksDamping), value (p, ids.ksBrightness), value (p, ids.ksPickPosition), value (p, ids.ksStretch),
             static_cast<int> (std::round (value (p, ids.ksPickDirection))) };
}
} // namespace

float midiNoteToFrequency (float note) noexcept
{
    // Note 81 gives 880 Hz and note 57 gives 220 Hz; fractional notes give pitches between.
    return 440.0f * std::exp2 ((note - 69.0f) / 12.0f);
}

TunedKey equalTemperedKey (int note) noexcept
{
    // The second field is the key's distance from note 60 in semitones: 60 gives 0, 72 gives 12.
    return { midiNoteToFrequency (static_cast<float> (note)), static_cast<float> (note - 60) };
}

void Voice::start (int note, float velocity, int channel, std::uint32_t& randomState, float glideSourceHz) noexcept
{
    start (note, equalTemperedKey (note), velocity, channel, randomState, glideSourceHz);
}

void Voice::takeOver (int note, float velocity, int channel, float glideSourceHz) noexcept
{
    takeOver (note, equalTemperedKey (note), velocity, channel, glideSourceHz);
}

// Everything with memory is reset before takeOver, so a stolen voice carries nothing of its old
// note into the new one.
void Voice::start (int note, TunedKey key, float velocity, int channel, std::uint32_t& randomState, float glideSourceHz) noexcept
{
    // What a take-over keeps running starts afresh for a new note.
    samplesSinceStart = 0;
    bloom = 0.0f;
    bloomSaturator.reset();
    // The doubled-rate stages start empty, so no trace of a stolen note
    // comes through their filters.
    shapingRegion.reset();
    distortionRegion.reset();
    outputDecimator.reset();
    distortionRegionOn = false;
    // Decided from the new key here and not in takeOver, so a legato take-over keeps the choice
    // for the whole note.
    averagesEveryCurve = startsHighEnoughToAverage (key.frequencyHz);
    warmthShaper.reset();
    shapingRateChosen = false;
    filterDecimator.reset();
    for (auto& upsampler : filterUpsamplers)
        upsampler.reset();
    filterImageStop.reset();
    filterRegionOn = false;
    fmFeedbackHistory = {};
    fmPair.reset();
    startOscillatorPair (slot1, slot2, randomState);
    dcLeft.reset();
    dcRight.reset();
    slot1Level = slot2Level = {}; // a new note starts at the levels it finds
    sub.reset();

    takeOver (note, key, velocity, channel, glideSourceHz);
}

void Voice::takeOver (int note, TunedKey key, float velocity, int channel, float glideSourceHz) noexcept
{
    currentNote = note;
    tunedKey = key;
    currentChannel = channel;
    currentVelocity = velocity;
    currentState = Attack;
    // With no glide source the default Glide has progress 1, which advanceGlide treats as already
    // arrived.
    currentGlide = glideSourceHz > 0.0f ? Glide { glideSourceHz, 0.0f } : Glide {};
    expression = {};

    for (auto* envelope : { &amplitudeEnvelope, &modEnvelope1, &modEnvelope2 })
        envelope->noteOn();
    pick.start (sampleRate);

    // A legato (gliding) start keeps the per-voice LFOs running.
    if (glideSourceHz <= 0.0f)
    {
        // Consumed by the next updateLfos, which passes it to each active LFO's trigger and then
        // clears it.
        restartLfos = true;
        lfoOutputs = {};
    }
    firstBlock = true; // and a plucked string takes a new pluck
}

void Voice::release() noexcept
{
    // An idle voice has no envelope to release and must not be put back into Release.
    if (currentState == Idle)
        return;

    // The voice stays in Release until renderAtVoiceRate sees the amplitude envelope go idle.
    currentState = Release;
    for (auto* envelope : { &amplitudeEnvelope, &modEnvelope1, &modEnvelope2 })
        envelope->noteOff();
}

// Silences at once with no release tail. Oscillators, filters and doubled-rate stages keep their
// state until the next start resets them.
void Voice::kill() noexcept
{
    currentState = Idle;
    for (auto* envelope : { &amplitudeEnvelope, &modEnvelope1, &modEnvelope2 })
        envelope->reset();
    modEnvelopeOutputs = {};
    expression = {};
    samplesSinceStart = 0;
    bloom = 0.0f;
    bloomSaturator.reset();
    fmFeedbackHistory = {};
    currentGlide = {};
    string1.reset();
    string2.reset();
    // With firstBlock false, no string is plucked until a new start or take-over.
    firstBlock = false;
}

void Voice::updateLfos (int numSamples, const VoiceParameters& p) noexcept
{
    for (std::size_t i = 0; i < lfos.size(); ++i)
    {
        const auto& ids = kLfoIds[i];
        // A mode above 0.5 switches the LFO on; an off LFO is neither triggered nor advanced and
        // contributes 0.
        if (value (p, ids.mode) > 0.5f)
        {
            lfos[i].trigger (value (p, ids.delay), value (p, ids.fade), restartLfos);
            // The shape index is held to 0..5 whatever the parameter holds.
            lfoOutputs[i] = lfos[i].advance (value (p, ids.rate), std::clamp (whole (p, ids.shape), 0, 5), numSamples);
        }
        else
        {
            lfoOutputs[i] = 0.0f;
        }
    }
    // Cleared only after all four LFOs have seen it, so each restarts together.
    restartLfos = false;
}

VoiceModSources Voice::modSources() const noexcept
{
    float repetitionBloom = 0.0f;
    if (repetitionCounts != nullptr)
    {
        // The count for this note's pitch class; pitchClassOf maps negative notes into 0..11 too.
        const int count = (*repetitionCounts)[static_cast<std::size_t> (pitchClassOf (currentNote))];
        // A count of 2 gives 0.25, 4 gives 0.5, and 16 or more clamps at 1; counts of 0 or 1 give
        // no bloom.
        if (count > 1)
            repetitionBloom = std::clamp (std::log2 (static_cast<float> (count)) * 0.25f, 0.0f, 1.0f);
    }

    return { modEnvelopeOutputs[0], modEnvelopeOutputs[1], currentVelocity,
             expression.polyPressure, expression.mpePressure, expression.mpeSlide, expression.mpePitch,
             bloom, repetitionBloom, lfoOutputs };
}

float Voice::advanceGlide (int numSamples, float glideTime) noexcept
{
    const float target = noteFrequency();
    // Also returns the target when no glide source was set or the glide has finished.
    if (currentGlide.progress >= 1.0f || glideTime <= kGlideOffTime || currentGlide.fromHz <= 0.0f)
        return target;

    // Linear in octaves, advanced once per block; the first block already moves.
    currentGlide.progress = std::min (1.0f, currentGlide.progress + static_cast<float> (numSamples / (sampleRate * glideTime)));
    const float from = std::log2 (currentGlide.fromHz);
    // Interpolating in log2 makes the glide even in pitch: from 220 Hz to 440 Hz at progress 0.5
    // this gives about 311 Hz.
    return std::exp2 (from + (std::log2 (target) - from) * currentGlide.progress);
}

void Voice::addToMix (const float* left, const float* right, int numSamples, const PannedLevel& level) noexcept
{
    for (int s = 0; s < numSamples; ++s)
    {
        // The PannedLevel supplies a per-sample gain for each side, so level and pan changes ramp
        // across the block.
        mixLeft[static_cast<std::size_t> (s)] += left[s] * level.leftGain (s);
        mixRight[static_cast<std::size_t> (s)] += right[s] * level.rightGain (s);
    }
}

namespace
{
// Heads the slot's level for this block; false while it stays silent, when
// the slot need not render at all.
bool headLevel (PannedLevel& level, const VoiceParameters& p, const OscillatorSlotIds& ids, int numSamples) noexcept
{
    return level.begin (value (p, ids.level), value (p, ids.pan), numSamples);
}
} // namespace

void Voice::renderSlot (const OscillatorSlotIds& ids, UnisonOscillator& oscillator, KarplusStrongString& string, PannedLevel& level,
                        int numSamples, const VoiceParameters& p, float frequency, const Wavetable* table) noexcept
{
    // A silent slot renders nothing, so its oscillator or string does not advance during that
    // block.
    if (! headLevel (level, p, ids, numSamples))
        return;

    if (whole (p, ids.mode) == kKarplusStrongMode)
    {
        const auto parameters = stringParameters (p, ids);
        // The pluck happens only in the first rendered block after a start or take-over.
        if (firstBlock)
            string.excite (stringRandomState, frequency, currentVelocity, parameters);
        // At twice the rate, numSamples counts voice-rate samples, so the string renders half as
        // many at the output rate into oscRight and is brought up into oscLeft. Each string has
        // its own interpolator, so their filter histories never mix.
        if (rateFactor == 2)
        {
            string.render (oscRight.data(), numSamples / 2, parameters);
            stringUpsamplers[&string == &string1 ? 0 : 1].process (oscRight.data(), oscLeft.data(), numSamples / 2);
        }
        else
        {
            string.render (oscLeft.data(), numSamples, parameters);
        }
        // The string is mono: the same buffer feeds both sides, and only the level's pan separates
        // them.
        addToMix (oscLeft.data(), oscLeft.data(), numSamples, level);
        return;
    }

    oscillator.render (oscLeft.data(), oscRight.data(), numSamples, oscillatorSettings (p, ids, frequency, table));
    addToMix (oscLeft.data(), oscRight.data(), numSamples, level);
}

void Voice::renderFmPair (int numSamples, const VoiceParameters& p, float frequency, const Wavetable* table1, const Wavetable* table2) noexcept
{
    const float feedback = value (p, ParamID::fm_feedback);
    PhaseFmRenderer::Pair pair {
        slot1, slot2,
        oscillatorSettings (p, kSlot1Ids, slotFrequency (p, kSlot1Ids, frequency), table1),
        oscillatorSettings (p, kSlot2Ids, slotFrequency (p, kSlot2Ids, frequency), table2),
        headLevel (slot1Level, p, kSlot1Ids, numSamples) ? &slot1Level : nullptr,
        headLevel (slot2Level, p, kSlot2Ids, numSamples) ? &slot2Level : nullptr,
        kFmDepthCycles * value (p, ParamID::fm_depth),
        feedback > kSilentLevel ? kFmFeedbackDepth * feedback : 0.0f,
        fmFeedbackHistory,
    };
    // The pair adds straight into the mix buffers rather than through addToMix.
    fmPair.render (pair, mixLeft.data(), mixRight.data(), numSamples);
}

void Voice::renderSlots (int numSamples, const VoiceParameters& p, float frequency, const Wavetable* table1, const Wavetable* table2) noexcept
{
    // An fm_mode of 1 renders both slots as one FM pair; any other value renders them separately.
    if (whole (p, ParamID::fm_mode) == 1)
    {
        renderFmPair (numSamples, p, frequency, table1, table2);
        return;
    }
    // Called in every block that renders the slots separately, before either of them renders.
    fmPair.restoreSlotRates (slot1, slot2);
    renderSlot (kSlot1Ids, slot1, string1, slot1Level, numSamples, p, slotFrequency (p, kSlot1Ids, frequency), table1);
    renderSlot (kSlot2Ids, slot2, string2, slot2Level, numSamples, p, slotFrequency (p, kSlot2Ids, frequency), table2);
}

void Voice::render (float* left, float* right, int numSamples, const VoiceParameters& p,
                    const Wavetable* table1, const Wavetable* table2) noexcept
{
    // An idle voice and an empty block add nothing.
    if (currentState == Idle || numSamples <= 0)
        return;
    // prepare sized the scratch to twice blockSize, so at most blockSize output samples are
    // rendered, which still fit at twice the rate; a longer block renders only its first blockSize
    // samples.
    numSamples = std::min (numSamples, static_cast<int> (mixLeft.size()) / 2);
    if (rateFactor == 1)
    {
        renderAtVoiceRate (left, right, numSamples, p, table1, table2);
        return;
    }

    const int fast = rateFactor * numSamples;
    // Zeroed because renderAtVoiceRate adds into its output rather than overwriting it.
    std::fill_n (voiceLeft.begin(), fast, 0.0f);
    std::fill_n (voiceRight.begin(), fast, 0.0f);
    renderAtVoiceRate (voiceLeft.data(), voiceRight.data(), fast, p, table1, table2);
    // Back to the output rate in place: the decimated block fits the front.
    outputDecimator.process (voiceLeft.data(), voiceRight.data(), voiceLeft.data(), voiceRight.data(), numSamples);
    // The voice adds into the caller's buffers, so many voices can share one output.
    for (int s = 0; s < numSamples; ++s)
    {
        left[s] += voiceLeft[static_cast<std::size_t> (s)];
        right[s] += voiceRight[static_cast<std::size_t> (s)];
    }
}

void Voice::renderAtVoiceRate (float* left, float* right, int numSamples, const VoiceParameters& p, const Wavetable* table1,
                               const Wavetable* table2) noexcept
{
    // Set each block, so envelope changes reach a sounding note.
    amplitudeEnvelope.setParameters (value (p, ParamID::amp_attack), value (p, ParamID::amp_decay),
                                     value (p, ParamID::amp_sustain), value (p, ParamID::amp_release));
    modEnvelope1.setParameters (value (p, ParamID::modenv1_attack), value (p, ParamID::modenv1_decay),
                                value (p, ParamID::modenv1_sustain), value (p, ParamID::modenv1_release));
    modEnvelope2.setParameters (value (p, ParamID::modenv2_attack), value (p, ParamID::modenv2_decay),
                                value (p, ParamID::modenv2_sustain), value (p, ParamID::modenv2_release));
    // One mod-envelope value per block, used by modSources.
    modEnvelopeOutputs[0] = modEnvelope1.advance (numSamples);
    modEnvelopeOutputs[1] = modEnvelope2.advance (numSamples);

    samplesSinceStart += static_cast<std::uint64_t> (numSamples);
    // Both counts are at the voice's rate, so the bloom time is the same in either quality.
    // Example: a rate of 2 at 48 kHz is 96000 samples, and after 48000 samples bloom is 0.5; a
    // rate of 0 or below gives 1 at once.
    const double bloomSamples = sampleRate * value (p, ParamID::note_bloom_rate);
    const double bloomRatio = bloomSamples > 0.0 ? static_cast<double> (samplesSinceStart) / bloomSamples : 1.0;
    bloom = bloomRatio < 1.0 ? static_cast<float> (bloomRatio) : 1.0f;

    // A held note whose envelope has settled at a sustain of 0 adds nothing:
    // its sources and stages wait where they are until the sustain rises.
    if (amplitudeEnvelope.isHeldSilent())
    {
        // Returning here also leaves the glide and firstBlock untouched, so a pending pluck waits
        // for the first block that renders.
        currentState = Sustain;
        return;
    }

    // Cleared because the slots, sub, noise and pick all add into it.
    std::fill_n (mixLeft.begin(), numSamples, 0.0f);
    std::fill_n (mixRight.begin(), numSamples, 0.0f);

    playedFrequency = advanceGlide (numSamples, value (p, ParamID::glide_time));
    renderSlots (numSamples, p, playedFrequency, table1, table2);
    // Cleared only after the slots have rendered, so each string is plucked once per note.
    firstBlock = false;

    const float subLevel = value (p, ParamID::sub_level);
    if (subLevel > kSilentLevel)
    {
        // Follows slot 1's octave and tune but not its semitone, one octave down: at 440 Hz with
        // octave 0 and tune 0 the sub plays 220 Hz.
        const double subFrequency = playedFrequency * std::exp2 (std::round (value (p, ParamID::osc1_octave)))
                                    * std::exp2 (value (p, ParamID::osc1_tune) / 1200.0f) * 0.5;
        sub.addTo (mixLeft.data(), mixRight.data(), numSamples, subFrequency, sampleRate, value (p, ParamID::sub_shape), subLevel);
    }

    addNoiseAndPick (noise, pick, oscLeft.data(), mixLeft.data(), mixRight.data(), numSamples, sampleRate, outputRate,
                     value (p, ParamID::noise_level), value (p, ParamID::noise_cutoff),
                     static_cast<int> (std::lround (value (p, ParamID::noise_filter_mode))), value (p, ParamID::pick_attack));

    // The filter is configured before runSaturation, which runs the stages that use it.
    configureFilter (p);
    runSaturation (numSamples, p);
    // The offset drive, warmth and phase FM make ends here, before the
    // envelope, so the voice still ends in silence.
    DcBlocker::processPair (dcLeft, dcRight, mixLeft.data(), mixRight.data(), numSamples);

    // The slots are done with the scratch buffer by now.
    float* gains = oscLeft.data();
    // Gain is the envelope times the velocity, linear in both: velocity 0.5 halves the voice.
    amplitudeEnvelope.render (gains, numSamples);
    for (int s = 0; s < numSamples; ++s)
    {
        const float gain = gains[s] * currentVelocity;
        left[s] += gain * mixLeft[static_cast<std::size_t> (s)];
        right[s] += gain * mixRight[static_cast<std::size_t> (s)];
    }

    // An idle envelope ends the voice, so later calls to render return at once.
    if (amplitudeEnvelope.isIdle())
        currentState = Idle;
    else if (amplitudeEnvelope.getStage() == AdsrEnvelope::Sustain)
        currentState = Sustain;
}

} // namespace plumora
