/*
 * Configures and renders the engine setups that the aliasing tests measure. Each render builds a
 * fresh SynthEngine at 48 kHz with 512-sample blocks, sets the quality, and applies
 * setDrySingleVoice; stage renders then apply setStage on top. renderSettled holds one note and
 * keeps the left-channel samples after a settling time. measureAliasing and stageAliasing pass
 * that audio to aliasingDecibels with the note's frequency, and stageHarmonics passes it to
 * harmonicLevels. Call order matters: setStage runs after setDrySingleVoice and overrides its
 * warmth and bloom.
 */
#include "AliasingProbe.h"

#include "Aliasing.h"
#include "dsp/FactoryWavetables.h"
#include "engine/SynthEngine.h"

#include <cmath>

namespace plumora::test
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr double kSettleSeconds = 0.6; // past the shortest bloom time (0.5 s)

void setDrySingleVoice (SynthEngine& engine, const AliasingSound& sound)
{
    // These are applied in list order. The drive blocks below override filt_type and dist_bypass
    // only when the sound asks for drive. Bloom uses rate 0.5 when grown, and 30 otherwise.
    for (const auto& [id, value] : std::initializer_list<std::pair<ParamID, float>> {
             { ParamID::osc1_unison, 1 }, { ParamID::osc1_drift_amt, 0 }, { ParamID::osc2_drift_amt, 0 },
             { ParamID::osc2_unison, 1 }, { ParamID::osc2_level, 0 }, { ParamID::osc1_level, 1 }, { ParamID::sub_level, 0 },
             { ParamID::noise_level, 0 }, { ParamID::pick_attack, 0 }, { ParamID::filt_type, 0 },
             { ParamID::dist_bypass, 1 }, { ParamID::autofilter_bypass, 1 }, { ParamID::chorus_bypass, 1 },
             { ParamID::mbsat_bypass, 1 }, { ParamID::delay_bypass, 1 }, { ParamID::reverb_bypass, 1 },
             { ParamID::eq_bypass, 1 }, { ParamID::amp_attack, 0.001f }, { ParamID::amp_sustain, 1 },
             { ParamID::note_bloom_rate, sound.bloomGrown ? 0.5f : 30.0f }, { ParamID::osc_warmth, sound.warmth } })
        engine.setParameter (id, value);
    if (sound.filterDrive > 0.0f)
        for (const auto& [id, value] : { std::pair { ParamID::filt_type, 1.0f }, std::pair { ParamID::filt_cutoff, 20000.0f },
                                         std::pair { ParamID::filt_drive, sound.filterDrive } })
            engine.setParameter (id, value);
    if (sound.distortionDrive > 0.0f)
        for (const auto& [id, value] : { std::pair { ParamID::dist_bypass, 0.0f }, std::pair { ParamID::dist_drive, sound.distortionDrive },
                                         std::pair { ParamID::dist_mix, 1.0f } })
            engine.setParameter (id, value);
    if (sound.multibandDrive > 0.0f)
    {
        for (const auto id : { ParamID::mbsat_low_drive, ParamID::mbsat_mid_drive, ParamID::mbsat_high_drive })
            engine.setParameter (id, sound.multibandDrive);
        engine.setParameter (ParamID::mbsat_mix, 1.0f);
        engine.setParameter (ParamID::mbsat_bypass, 0.0f);
    }

    switch (sound.kind)
    {
        case AliasingSound::SuperSaw:
            engine.setParameter (ParamID::osc1_mode, 1);
            break;
        case AliasingSound::PhaseFm:
        {
            // An empty table name falls back to a sine carrier. The modulator in slot 2 is always
            // a sine.
            const std::string carrier = sound.table.empty() ? "factory:sine" : sound.table;
            engine.setWavetable (0, makeFactoryWavetable (carrier), carrier);
            engine.setWavetable (1, makeFactoryWavetable ("factory:sine"), "factory:sine");
            engine.setParameter (ParamID::fm_mode, 1);
            engine.setParameter (ParamID::fm_depth, sound.fmDepth);
            // The ratio as whole octaves, whole semitones and the cents left
            // over, so it is exact and the sidebands land on harmonics.
            const double octaves = std::floor (std::log2 (static_cast<double> (sound.modulatorRatio)));
            const double cents = 1200.0 * (std::log2 (static_cast<double> (sound.modulatorRatio)) - octaves);
            const double semitones = std::round (cents / 100.0);
            engine.setParameter (ParamID::osc2_octave, static_cast<float> (octaves));
            engine.setParameter (ParamID::osc2_semi, static_cast<float> (semitones));
            engine.setParameter (ParamID::osc2_tune, static_cast<float> (cents - 100.0 * semitones));
            break;
        }
        case AliasingSound::Table:
            // A built table takes precedence over the named factory table; the name is still
            // passed with it.
            engine.setWavetable (0, sound.built != nullptr ? sound.built : makeFactoryWavetable (sound.table), sound.table);
            break;
        case AliasingSound::SquareSub:
            // Slot 1 is silenced so only the sub sounds. fundamentalOf halves the frequency to
            // match.
            engine.setParameter (ParamID::osc1_level, 0);
            engine.setParameter (ParamID::sub_level, 1);
            engine.setParameter (ParamID::sub_shape, 1);
            break;
    }
}
} // namespace

std::vector<AliasingSound> aliasingSounds()
{
    // Fields are filled by aggregate order (name, kind, table, warmth, bloomGrown). The second
    // sound uses warmth 0 with the bloom not grown.
    std::vector<AliasingSound> sounds { { "SuperSaw", AliasingSound::SuperSaw, {}, 0.15f },
                                        { "SuperSaw, warmth 0, bloom starting", AliasingSound::SuperSaw, {}, 0.0f, false } };
    // One Table sound is added per factory table name, each at the default warmth.
    for (const auto& name : factoryWavetableNames())
        sounds.push_back ({ name, AliasingSound::Table, name, 0.15f });
    const auto fm = [] (std::string name, std::string carrier, float ratio, float depth)
    { return AliasingSound { std::move (name), AliasingSound::PhaseFm, std::move (carrier), 0.15f, true, nullptr, ratio, depth }; };
    sounds.push_back (fm ("Phase FM, saw carrier, modulator x1, depth 0.25", "factory:saw", 1.0f, 0.25f));
    sounds.push_back (fm ("Phase FM, fm_bell carrier, modulator x3, depth 0.06", "factory:fm_bell", 3.0f, 0.06f));
    sounds.push_back (fm ("Phase FM, sine on sine, depth 0.5", "factory:sine", 1.0f, 0.5f));
    sounds.push_back (fm ("Phase FM, saw carrier, modulator x8, depth 0.5", "factory:saw", 8.0f, 0.5f));
    sounds.push_back (fm ("Phase FM, ppg_digital carrier, modulator x5, depth 0.5", "factory:ppg_digital", 5.0f, 0.5f));
    sounds.push_back (fm ("Phase FM, sine on sine, modulator x8, depth 0.5", "factory:sine", 8.0f, 0.5f));
    sounds.push_back ({ "Square sub (an octave below)", AliasingSound::SquareSub, {}, 0.15f });
    return sounds;
}

const std::vector<int>& aliasingNotes()
{
    static const std::vector<int> notes { 64, 76, 88, 100, 108 };
    return notes;
}

std::string noteName (int note)
{
    static const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // Octave numbering puts MIDI 60 at C4. For example, 64 gives "E" + "4".
    return names[note % 12] + std::to_string (note / 12 - 1);
}

namespace
{
void setStage (SynthEngine& engine, SaturatingStage stage)
{
    // Each stage plays on a sine with warmth 0 and the bloom barely started, so only the selected
    // stage adds harmonics.
    engine.setWavetable (0, makeFactoryWavetable ("factory:sine"), "factory:sine");
    engine.setParameter (ParamID::osc_warmth, 0.0f);
    engine.setParameter (ParamID::note_bloom_rate, 30.0f); // barely starts in the measured time
    switch (stage)
    {
        case SaturatingStage::Warmth:
            engine.setParameter (ParamID::osc_warmth, 1.0f);
            break;
        case SaturatingStage::Bloom:
            engine.setParameter (ParamID::note_bloom_rate, 0.5f);
            break;
        case SaturatingStage::FilterDrive:
            engine.setParameter (ParamID::filt_type, 1.0f);
            engine.setParameter (ParamID::filt_cutoff, 20000.0f);
            engine.setParameter (ParamID::filt_drive, 1.0f);
            break;
        case SaturatingStage::Distortion:
            engine.setParameter (ParamID::dist_bypass, 0.0f);
            engine.setParameter (ParamID::dist_drive, 1.0f);
            engine.setParameter (ParamID::dist_mix, 1.0f);
            break;
        case SaturatingStage::MultibandSaturator:
            for (const auto id : { ParamID::mbsat_low_drive, ParamID::mbsat_mid_drive, ParamID::mbsat_high_drive, ParamID::mbsat_mix })
                engine.setParameter (id, 1.0f);
            engine.setParameter (ParamID::mbsat_bypass, 0.0f);
            break;
    }
}

std::vector<float> renderSettled (SynthEngine& engine, int note, double seconds)
{
    engine.noteOn (1, note, 1.0f);
    std::vector<float> left (kBlock), right (kBlock), kept;
    float* channels[] = { left.data(), right.data() };
    // For example, settle is 0.6 × 48000 = 28800 samples, and one second adds 48000 for a total of
    // 76800, which is 150 blocks. Settling ends partway through block 57, so samples are filtered
    // by index rather than by block.
    const auto settle = static_cast<long> (kSettleSeconds * kRate);
    const auto total = settle + static_cast<long> (seconds * kRate);
    for (long done = 0; done < total; done += kBlock)
    {
        engine.render (channels, 2, kBlock);
        for (int s = 0; s < kBlock; ++s)
            if (done + s >= settle && done + s < total)
                kept.push_back (left[static_cast<std::size_t> (s)]);
    }
    return kept;
}
} // namespace

const char* stageName (SaturatingStage stage)
{
    switch (stage)
    {
        case SaturatingStage::Warmth: return "warmth";
        case SaturatingStage::Bloom: return "bloom";
        case SaturatingStage::FilterDrive: return "filter drive";
        case SaturatingStage::Distortion: return "distortion";
        case SaturatingStage::MultibandSaturator: return "multiband saturator";
    }
    // This is reached only for values outside the listed enumerators.
    return "";
}

namespace
{
// Equal temperament with MIDI 69 at 440 Hz. For example, note 43 gives about 98.0 Hz.
double frequencyOf (int note) { return 440.0 * std::exp2 ((note - 69) / 12.0); }

std::vector<float> renderStage (SaturatingStage stage, int note, RenderQuality quality)
{
    SynthEngine engine;
    engine.prepare (kRate, kBlock);
    engine.setQuality (quality);
    // The base sound is a plain sine table with warmth 0 and the bloom not grown; setStage then
    // enables one stage.
    setDrySingleVoice (engine, { "sine", AliasingSound::Table, "factory:sine", 0.0f, false });
    setStage (engine, stage);
    return renderSettled (engine, note, 1.0);
}
} // namespace

std::vector<double> stageHarmonics (SaturatingStage stage, RenderQuality quality, int count)
{
    // Note 43 is G2, about 98 Hz, so nine harmonics reach only about 880 Hz.
    constexpr int kNote = 43;
    return harmonicLevels (renderStage (stage, kNote, quality), kRate, frequencyOf (kNote), count);
}

double stageAliasing (SaturatingStage stage, int note, RenderQuality quality)
{
    return aliasingDecibels (renderStage (stage, note, quality), kRate, frequencyOf (note));
}

std::vector<float> renderHeldNote (const AliasingSound& sound, int note, RenderQuality quality, double seconds)
{
    SynthEngine engine;
    engine.prepare (kRate, kBlock);
    engine.setQuality (quality);
    setDrySingleVoice (engine, sound);
    return renderSettled (engine, note, seconds);
}

double fundamentalOf (const AliasingSound& sound, int note)
{
    const double frequency = 440.0 * std::exp2 ((note - 69) / 12.0);
    // The square sub plays an octave below, so its harmonics are multiples of half the note
    // frequency.
    return sound.kind == AliasingSound::SquareSub ? 0.5 * frequency : frequency;
}

double measureAliasing (const AliasingSound& sound, int note, RenderQuality quality)
{
    return aliasingDecibels (renderHeldNote (sound, note, quality), kRate, fundamentalOf (sound, note));
}

} // namespace plumora::test
