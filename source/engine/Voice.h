#pragma once

#include "ParameterSlots.h"
#include "RenderQuality.h"
#include "Tuning.h"
#include "VoiceModSources.h"
#include "dsp/AdsrEnvelope.h"
#include "dsp/AveragedTanhShaper.h"
#include "dsp/Distortion.h"
#include "dsp/KarplusStrongString.h"
#include "dsp/DcBlocker.h"
#include "dsp/HalfbandIir.h"
#include "dsp/PannedLevel.h"
#include "dsp/Lfo.h"
#include "dsp/MultimodeFilter.h"
#include "dsp/NoiseSource.h"
#include "dsp/Saturators.h"
#include "dsp/SubOscillator.h"
#include "dsp/ChebyshevLowpass.h"
#include "dsp/TwiceRateRegion.h"
#include "dsp/UnisonOscillator.h"
#include "PhaseFmRenderer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace plumora
{

struct OscillatorSlotIds; // the parameters of one oscillator slot

// 440 Hz at note 69, twelve notes an octave.
float midiNoteToFrequency (float note) noexcept;
// The key as 12-TET at A4 = 440 Hz plays it.
TunedKey equalTemperedKey (int note) noexcept;

// One note of the pool: its life cycle (start, release, kill), its envelopes,
// per-note expression, glide and per-voice LFOs, and its signal chain:
// oscillator slots, sub, noise and pick, warmth and bloom, filter,
// distortion and the amplitude envelope.
class Voice
{
public:
    enum State : std::int32_t { Idle = 0, Attack = 1, Sustain = 2, Release = 3 };

    // Sizes every buffer (for either quality); the only place a voice allocates.
    void prepare (double sampleRate, int blockSize);
    // Normal runs the voice at the output rate, High at twice it. Takes
    // effect at once (call it before start, not while the voice sounds);
    // allocates nothing.
    void setQuality (RenderQuality) noexcept;
    RenderQuality quality() const noexcept { return rateFactor == 2 ? RenderQuality::High : RenderQuality::Normal; }
    // Read access to the engine's note-on counts per pitch class.
    void setRepetitionCounts (const std::array<std::uint8_t, 12>* counts) noexcept { repetitionCounts = counts; }

    // The key's pitch comes from the tuning; without one, 12-TET at A4 = 440 Hz.
    void start (int note, float velocity, int channel, std::uint32_t& randomState, float glideSourceHz) noexcept;
    void start (int note, TunedKey key, float velocity, int channel, std::uint32_t& randomState, float glideSourceHz) noexcept;
    // A new note on a sounding voice (mono): the envelopes start again, the
    // pitch moves (gliding from glideSourceHz when > 0), and the oscillators,
    // sub, levels and note bloom run on, so the waveform does not jump.
    void takeOver (int note, float velocity, int channel, float glideSourceHz) noexcept;
    void takeOver (int note, TunedKey key, float velocity, int channel, float glideSourceHz) noexcept;
    void release() noexcept;
    void kill() noexcept;

    // Block pipeline: LFOs, then sources, then (after per-voice modulation of
    // the parameters) the render, which adds into left and right.
    void updateLfos (int numSamples, const VoiceParameters& parameters) noexcept;
    VoiceModSources modSources() const noexcept;
    void render (float* left, float* right, int numSamples, const VoiceParameters& parameters,
                 const Wavetable* table1, const Wavetable* table2) noexcept;

    State state() const noexcept { return currentState; }
    bool isIdle() const noexcept { return currentState == Idle; }
    bool isHeld() const noexcept { return currentState == Attack || currentState == Sustain; }
    int note() const noexcept { return currentNote; }
    int channel() const noexcept { return currentChannel; }
    float velocity() const noexcept { return currentVelocity; }
    float amplitudeLevel() const noexcept { return amplitudeEnvelope.getValue(); }
    // The tuned pitch of the voice's key (glide not included).
    float noteFrequency() const noexcept { return tunedKey.frequencyHz; }
    float noteBloom() const noexcept { return bloom; }

    struct Glide { float fromHz = 0.0f; float progress = 1.0f; };
    Glide glide() const noexcept { return currentGlide; }
    // The frequency the oscillators played in the last block (glide included).
    float currentFrequency() const noexcept { return playedFrequency; }

    // Per-note expression, written by the engine's MIDI entry points.
    struct Expression { float polyPressure = 0, mpePressure = 0, mpeSlide = 0, mpePitch = 0; };
    Expression expression;

private:
    float advanceGlide (int numSamples, float glideTime) noexcept;
    void renderSlots (int numSamples, const VoiceParameters&, float frequency, const Wavetable* table1, const Wavetable* table2) noexcept;
    void renderSlot (const OscillatorSlotIds&, UnisonOscillator&, KarplusStrongString&, PannedLevel& level, int numSamples,
                     const VoiceParameters&, float frequency, const Wavetable* table) noexcept;
    void renderFmPair (int numSamples, const VoiceParameters&, float frequency, const Wavetable* table1, const Wavetable* table2) noexcept;
    void addToMix (const float* left, const float* right, int numSamples, const PannedLevel& level) noexcept;
    void renderAtVoiceRate (float* left, float* right, int numSamples, const VoiceParameters&, const Wavetable* table1,
                            const Wavetable* table2) noexcept;
    void prepareAudioRate (double voiceRate) noexcept;
    void configureFilter (const VoiceParameters&) noexcept;
    void runSaturation (int numSamples, const VoiceParameters&) noexcept;

    State currentState = Idle;
    int currentNote = 60;
    TunedKey tunedKey = equalTemperedKey (60);
    int currentChannel = 1;
    float currentVelocity = 0.0f;
    double outputRate = 44100.0;
    int rateFactor = 1;              // the voice's rate over the output rate
    double sampleRate = 44100.0;     // the voice's own rate

    AdsrEnvelope amplitudeEnvelope, modEnvelope1, modEnvelope2;
    std::array<float, 2> modEnvelopeOutputs {};
    std::array<Lfo, 4> lfos;
    std::array<float, 4> lfoOutputs {};
    bool restartLfos = false;

    std::uint64_t samplesSinceStart = 0;
    float bloom = 0.0f;
    const std::array<std::uint8_t, 12>* repetitionCounts = nullptr;

    UnisonOscillator slot1, slot2;
    PannedLevel slot1Level, slot2Level;
    DcBlocker dcLeft, dcRight;
    // The strings play at the output rate in either quality (their loss per
    // period, pluck and pitch range are set in samples); at twice the rate
    // they are brought up to the voice's rate.
    KarplusStrongString string1, string2;
    std::array<HalfbandInterpolator<5>, 2> stringUpsamplers;
    std::uint32_t stringRandomState = 0xC0DEC0DE;
    NoiseSource noise;
    PickTransient pick;
    SubOscillator sub;
    std::array<float, 2> fmFeedbackHistory {};
    PhaseFmRenderer fmPair;
    BloomSaturator bloomSaturator;
    MultimodeFilter filterLeft, filterRight;
    Distortion distortion;
    Glide currentGlide;
    float playedFrequency = 0.0f;
    bool firstBlock = false;

    // The saturating stages run at twice the voice's rate: warmth, bloom and
    // the filter's drive before the filter, the distortion after it. Once
    // the distortion has run in a note its region stays on to the note's
    // end, so its small delay never comes and goes mid-note. The filter's
    // drive and the distortion are averaged between samples as their drive
    // rises (AveragedTanhShaper).
    DrivenTwiceRateRegion shapingRegion, distortionRegion;
    bool distortionRegionOn = false;
    // A high note's few loud partials sit near Nyquist, where even a light
    // drive or the warmth folds them back audibly; a low note's partials
    // there are faint. So a note that starts high takes the averaged curves
    // at any drive and for the warmth too, a lower one as the drive sets.
    // Kept to the note's end, legato included, so no stage switches mid-note.
    bool averagesEveryCurve = false;
    static bool startsHighEnoughToAverage (float frequencyHz) noexcept;
    AveragedTanhShaper warmthShaper; // in the shaping region, before the bloom
    // Where such a note has both a strong warmth and a strong filter drive,
    // its warmth, bloom and drive run at four times the output rate, as in
    // High: the two curves one after the other, even averaged, fold back at
    // twice it. Chosen in the note's first block, kept to its end.
    bool shapingRateChosen = false, shapesAtFourTimes = false;
    void chooseShapingRate (const VoiceParameters&) noexcept;
    TwiceRateRegion innerShapingRegion;
    // High quality: back from twice the output rate.
    StereoHalfbandDecimator<5> outputDecimator;
    // The filter runs at the output rate in either quality, so High shapes
    // the sound as Normal does: at twice the rate its response would follow
    // the analog prototype further up, where the output-rate filter's falls
    // toward Nyquist (a 24 dB low-pass up to 3 dB brighter at 8 kHz). In
    // High it sits between a half-band decimator and interpolators; once
    // on in a note they stay on, as the distortion's region does.
    void runFilter (int numSamples) noexcept;
    StereoHalfbandDecimator<5> filterDecimator;
    std::array<HalfbandInterpolator<5>, 2> filterUpsamplers;
    bool filterRegionOn = false;
    // On its way back up, what the filter leaves between 21 kHz and the
    // output's Nyquist would pass the interpolators' edge as images just
    // above it, which the distortion mixes down onto the notes (a saw at
    // E7 into a distortion of 0.5: -78 dB, -108 with this). Only high
    // notes have loud partials there; it runs for them once the
    // distortion has, at the output rate: flat to 21 kHz, 48 dB down
    // from 22.
    static constexpr double kFilterImageStopEdge = 22.0 / 48.0; // of the output rate
    ChebyshevLowpass filterImageStop;

    std::vector<float> oscLeft, oscRight, mixLeft, mixRight, voiceLeft, voiceRight;
};


// 0 to 11 for any note number, negative ones included.
constexpr int pitchClassOf (int note) noexcept { return ((note % 12) + 12) % 12; }

} // namespace plumora
