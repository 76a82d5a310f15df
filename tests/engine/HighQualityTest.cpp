// High renders the sound Normal renders, at twice the voice's rate: limits
// and loop lengths are set in the output's terms, so the two differ only
// where Normal's partials folded back. Measured on the real engine: one
// voice, effects bypassed, third-octave bands from the note's fundamental
// to 10 kHz.

#include "dsp/FactoryWavetables.h"
#include "engine/SynthEngine.h"
#include "support/EngineRender.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <utility>

using namespace plumora;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct Sound
{
    const char* name;
    std::function<void (SynthEngine&)> set;
    int note;
    double seconds; // from the note's start
    bool decays;    // its level 50 ms in is compared too
};

std::vector<float> play (const Sound& sound, RenderQuality quality)
{
    SynthEngine engine;
    engine.prepare (kRate, kBlock);
    engine.setQuality (quality);
    for (const auto& [id, value] : std::initializer_list<std::pair<ParamID, float>> {
             { ParamID::osc1_unison, 1 }, { ParamID::osc1_drift_amt, 0 }, { ParamID::osc2_level, 0 }, { ParamID::osc1_level, 1 },
             { ParamID::sub_level, 0 }, { ParamID::noise_level, 0 }, { ParamID::pick_attack, 0 }, { ParamID::dist_bypass, 1 },
             { ParamID::autofilter_bypass, 1 }, { ParamID::chorus_bypass, 1 }, { ParamID::mbsat_bypass, 1 },
             { ParamID::delay_bypass, 1 }, { ParamID::reverb_bypass, 1 }, { ParamID::eq_bypass, 1 },
             { ParamID::amp_attack, 0.001f }, { ParamID::amp_sustain, 1 }, { ParamID::filt_type, 0 } })
        engine.setParameter (id, value);
    sound.set (engine);
    engine.noteOn (1, sound.note, 1.0f);
    return test::renderLeft (engine, sound.seconds, kRate, kBlock);
}

double fundamentalOf (int note) { return 440.0 * std::exp2 ((note - 69) / 12.0); }

} // namespace

// Before: a band-pass at 4 kHz played at E7 was 7 dB louder in High (its
// key-tracked cutoff passed Normal's ceiling), the plucked string at C8
// rang 45 dB longer at 50 ms (its loop lost less per period at twice the
// rate), and the noise was 3 dB quieter in every band (white noise at twice
// the rate spreads the same power over twice the band).
TEST (HighQuality, RendersTheSameSoundAsNormal)
{
    const auto string = [] (SynthEngine& e) { e.setParameter (ParamID::osc1_mode, 2); };
    const Sound sounds[] = {
        { "band-pass at 4 kHz, E7", [] (SynthEngine& e)
          {
              e.setWavetable (0, makeFactoryWavetable ("factory:saw"), "factory:saw");
              e.setParameter (ParamID::filt_type, 5);
              e.setParameter (ParamID::filt_cutoff, 4000.0f);
              e.setParameter (ParamID::filt_reso, 0.5f);
          }, 100, 0.5, false },
        { "plucked string, C6", string, 84, 0.3, true },
        { "noise alone, low-passed at 6 kHz", [] (SynthEngine& e)
          {
              e.setParameter (ParamID::osc1_level, 0.0f);
              e.setParameter (ParamID::noise_level, 0.5f);
              e.setParameter (ParamID::noise_cutoff, 6000.0f);
          }, 84, 0.5, false },
        { "plucked string, C8", string, 108, 0.3, true },
    };
    for (const auto& sound : sounds)
    {
        const auto normal = play (sound, RenderQuality::Normal);
        const auto high = play (sound, RenderQuality::High);
        const auto normalBands = test::thirdOctaveLevels (normal, kRate, fundamentalOf (sound.note));
        const auto highBands = test::thirdOctaveLevels (high, kRate, fundamentalOf (sound.note));
        ASSERT_FALSE (normalBands.empty());
        // Bands that hold a partial: within 50 dB of the loudest (a band
        // between a high note's harmonics holds only the floor).
        const double loudest = *std::max_element (normalBands.begin(), normalBands.end());
        for (std::size_t band = 0; band < normalBands.size(); ++band)
            if (std::max (normalBands[band], highBands[band]) > loudest - 50.0)
                EXPECT_NEAR (highBands[band], normalBands[band], 1.5)
                    << sound.name << ", band " << band << " (" << fundamentalOf (sound.note) * std::exp2 (band / 3.0) << " Hz)";

        // A pluck 50 ms on: the same level, within 1.5 dB.
        const auto at50ms = [] (const std::vector<float>& x) { return test::decibels (test::rms (x.data() + 2400, 480)); };
        if (sound.decays)
            EXPECT_NEAR (at50ms (high), at50ms (normal), 1.5) << sound.name << " at 50 ms";
    }
}
