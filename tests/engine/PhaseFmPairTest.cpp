// The phase-FM pair as a player meets it: switched on at depth 0 it sounds
// as the slots do with FM off, and wide unison gets less oversampling so a
// voice's cost stays bounded.

#include "dsp/FactoryWavetables.h"
#include "engine/PhaseFmRenderer.h"
#include "engine/SynthEngine.h"
#include "support/EngineRender.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <utility>

using namespace plumora;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 64;

void setDry (SynthEngine& engine, const char* carrier)
{
    engine.setWavetable (0, makeFactoryWavetable (carrier), carrier);
    engine.setWavetable (1, makeFactoryWavetable ("factory:sine"), "factory:sine");
    for (const auto& [id, value] : std::initializer_list<std::pair<ParamID, float>> {
             { ParamID::osc1_unison, 1 }, { ParamID::osc1_drift_amt, 0 }, { ParamID::osc2_unison, 1 },
             { ParamID::osc2_drift_amt, 0 }, { ParamID::osc2_level, 0 }, { ParamID::osc1_level, 1 }, { ParamID::sub_level, 0 },
             { ParamID::noise_level, 0 }, { ParamID::pick_attack, 0 }, { ParamID::dist_bypass, 1 },
             { ParamID::autofilter_bypass, 1 }, { ParamID::chorus_bypass, 1 }, { ParamID::mbsat_bypass, 1 },
             { ParamID::delay_bypass, 1 }, { ParamID::reverb_bypass, 1 }, { ParamID::eq_bypass, 1 },
             { ParamID::amp_attack, 0.001f }, { ParamID::amp_sustain, 1 }, { ParamID::filt_type, 0 } })
        engine.setParameter (id, value);
}

double bandDecibels (const std::vector<float>& x, double low, double high)
{
    return 10.0 * std::log10 (test::bandEnergy (test::amplitudeSpectrum (x), kRate, low, high) + 1.0e-30);
}
} // namespace

// Before: a saw carrier with FM on at depth 0 lost 3 dB at 16 kHz to the
// pair's top-of-band low-pass, which ran whatever the modulation did.
TEST (PhaseFmPair, AtDepthZeroItSoundsAsTheSlotsDoWithFmOff)
{
    for (const int note : { 60, 84 })
    {
        std::vector<float> takes[2];
        for (const bool fm : { false, true })
        {
            SynthEngine engine;
            engine.prepare (kRate, kBlock);
            setDry (engine, "factory:saw");
            engine.setParameter (ParamID::fm_mode, fm ? 1.0f : 0.0f);
            engine.setParameter (ParamID::fm_depth, 0.0f);
            engine.noteOn (1, note, 1.0f);
            takes[fm ? 1 : 0] = test::renderLeft (engine, 0.5, kRate, kBlock);
        }
        for (const auto& [low, high] : { std::pair { 1000.0, 4000.0 }, { 8000.0, 12000.0 }, { 14000.0, 17000.0 } })
            EXPECT_NEAR (bandDecibels (takes[1], low, high), bandDecibels (takes[0], low, high), 0.1)
                << "note " << note << ", " << low << " to " << high << " Hz";
    }
}

// Each copy of either slot is rendered at the pair's rate: 16 of them in
// both slots at 16 times the rate would cost a voice as much as 32 plain
// 16-copy voices.
TEST (PhaseFmPair, WideUnisonTakesLessOversampling)
{
    struct Case
    {
        int carrierCopies, modulatorCopies, most;
    };
    const auto saw = makeFactoryWavetable ("factory:saw");
    const auto sine = makeFactoryWavetable ("factory:sine");
    for (const auto& c : { Case { 1, 1, 16 }, Case { 4, 1, 4 }, Case { 8, 8, 2 }, Case { 16, 16, 1 } })
    {
        UnisonOscillator carrier, modulator;
        PhaseFmRenderer renderer;
        renderer.allocate (16 * kBlock);
        renderer.setRates (kRate, kRate, PhaseFmRenderer::kMostOversampling);
        PannedLevel level;
        std::array<float, 2> history {};
        OscillatorSettings carrierSettings, modulatorSettings;
        carrierSettings.frequencyHz = 2637.0;
        carrierSettings.table = saw.get();
        carrierSettings.unison = c.carrierCopies;
        modulatorSettings.frequencyHz = 8.0 * 2637.0;
        modulatorSettings.table = sine.get();
        modulatorSettings.unison = c.modulatorCopies;
        PhaseFmRenderer::Pair pair { carrier, modulator, carrierSettings, modulatorSettings, &level, nullptr, 2.0f, 0.0f, history };
        // A spread no rate holds: the plan asks for the most it may take.
        EXPECT_EQ (renderer.bandFor (pair).oversampling, c.most) << c.carrierCopies << " + " << c.modulatorCopies << " copies";
    }
}
