#include "dsp/FactoryWavetables.h"
#include "engine/SynthEngine.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr double kSeconds = 10.0;

using Setup = void (*) (plumora::SynthEngine&);

// Renders ten seconds in calls of the benchmark's argument (host buffer
// size) and reports CPU time as a share of the audio's duration
// ("percent_of_one_core"); voices are started before timing.
void renderTenSeconds (benchmark::State& state, Setup setup, int voices)
{
    const int kBlock = static_cast<int> (state.range (0));
    plumora::SynthEngine engine;
    engine.prepare (kRate, kBlock);
    if (state.range (1) == 1)
        engine.setQuality (plumora::RenderQuality::High);
    engine.setParameter (plumora::ParamID::amp_sustain, 1.0f);
    setup (engine);
    for (int i = 0; i < voices; ++i)
        engine.noteOn (1, 36 + (i * 5) % 48, 0.8f);

    std::vector<float> left (kBlock), right (kBlock);
    float* channels[] = { left.data(), right.data() };
    const int blocks = static_cast<int> (kSeconds * kRate / kBlock);
    const auto cpuStart = std::clock();
    for (auto _ : state)
        for (int b = 0; b < blocks; ++b)
        {
            engine.render (channels, 2, kBlock);
            benchmark::DoNotOptimize (left.data());
        }
    const double cpuSeconds = static_cast<double> (std::clock() - cpuStart) / CLOCKS_PER_SEC;

    state.counters["percent_of_one_core"] = 100.0 * cpuSeconds / (kSeconds * static_cast<double> (state.iterations()));
    state.counters["voices"] = engine.activeVoiceCount();
}

void defaultSound (plumora::SynthEngine&) {}

void eightWideVoices (plumora::SynthEngine& engine)
{
    engine.setParameter (plumora::ParamID::osc1_unison, 6.0f);
    engine.setParameter (plumora::ParamID::osc2_unison, 6.0f);
    engine.setParameter (plumora::ParamID::osc2_level, 0.6f);
    engine.setParameter (plumora::ParamID::filt_type, 2.0f);
}

// All six global effects running: auto-filter sweeping, chorus, three driven
// saturation bands, delay, reverb and EQ.
void allEffects (plumora::SynthEngine& engine)
{
    using plumora::ParamID;
    for (const auto& [id, value] : std::initializer_list<std::pair<ParamID, float>> {
             { ParamID::autofilter_rate, 2 }, { ParamID::autofilter_mix, 0.5f }, { ParamID::chorus_mode, 1 },
             { ParamID::mbsat_mix, 0.5f }, { ParamID::mbsat_low_drive, 0.3f }, { ParamID::mbsat_mid_drive, 0.3f },
             { ParamID::mbsat_high_drive, 0.3f }, { ParamID::eq_low_gain, 2 }, { ParamID::eq_high_gain, -2 } })
        engine.setParameter (id, value);
}

void worstCase (plumora::SynthEngine& engine)
{
    using plumora::ParamID;
    for (const auto& [id, value] : std::initializer_list<std::pair<ParamID, float>> {
             { ParamID::osc1_unison, 16 }, { ParamID::osc2_unison, 16 }, { ParamID::osc2_level, 0.6f },
             { ParamID::osc1_wt_pos, 0.4f }, { ParamID::filt_type, 2 }, { ParamID::filt_drive, 0.7f },
             { ParamID::filt_reso, 0.5f }, { ParamID::dist_drive, 0.5f }, { ParamID::dist_bypass, 0 } })
        engine.setParameter (id, value);
    allEffects (engine);
}

// Phase-FM pairs with a sine modulator: as the FM factory presets use them
// (sine on sine, the modulator an octave up, depth 0.04), and a saw carrier
// at depth 0.25, whose spread needs the pair at four times the voice's
// rate. Last, FM switched on over the initial sound (an analog_stack
// carrier, a saw modulator) at depth 0.25: a saw's steep reset swings the
// carrier so far that the pair runs at the most the quality allows.
void phaseFm (plumora::SynthEngine& engine, const char* carrier, const char* modulator, float depth, float modulatorOctave)
{
    engine.setWavetable (0, plumora::makeFactoryWavetable (carrier), carrier);
    engine.setWavetable (1, plumora::makeFactoryWavetable (modulator), modulator);
    engine.setParameter (plumora::ParamID::fm_mode, 1.0f);
    engine.setParameter (plumora::ParamID::fm_depth, depth);
    engine.setParameter (plumora::ParamID::osc2_octave, modulatorOctave);
}

void phaseFmKeys (plumora::SynthEngine& engine) { phaseFm (engine, "factory:sine", "factory:sine", 0.04f, 1.0f); }
void phaseFmSawCarrier (plumora::SynthEngine& engine) { phaseFm (engine, "factory:saw", "factory:sine", 0.25f, 0.0f); }
void phaseFmSawModulator (plumora::SynthEngine& engine) { phaseFm (engine, "factory:analog_stack", "factory:saw", 0.25f, 0.0f); }

// Chords struck again every half second, in 12-TET (argument 0) or 19-EDO
// (1): a tuning is looked up per note and never per sample, so both cost
// the same.
void restruckChords (benchmark::State& state)
{
    constexpr int kBlock = 512;
    plumora::SynthEngine engine;
    engine.prepare (kRate, kBlock);
    eightWideVoices (engine);
    if (state.range (0) == 1)
    {
        plumora::ScalaScale nineteen;
        for (int step = 1; step <= 19; ++step)
            nineteen.cents.push_back (1200.0 * step / 19.0);
        engine.setTuning (std::make_shared<const plumora::Tuning> (plumora::TuningTable::fromScala (&nineteen, nullptr)));
    }

    std::vector<float> left (kBlock), right (kBlock);
    float* channels[] = { left.data(), right.data() };
    const int blocks = static_cast<int> (kSeconds * kRate / kBlock);
    const int blocksPerChord = static_cast<int> (0.5 * kRate / kBlock);
    const auto cpuStart = std::clock();
    for (auto _ : state)
        for (int b = 0; b < blocks; ++b)
        {
            if (b % blocksPerChord == 0)
                for (int i = 0; i < 8; ++i)
                {
                    const int note = 48 + (b / blocksPerChord + i * 4) % 24;
                    engine.noteOff (1, note);
                    engine.noteOn (1, note, 0.8f);
                }
            engine.render (channels, 2, kBlock);
            benchmark::DoNotOptimize (left.data());
        }
    const double cpuSeconds = static_cast<double> (std::clock() - cpuStart) / CLOCKS_PER_SEC;
    state.counters["percent_of_one_core"] = 100.0 * cpuSeconds / (kSeconds * static_cast<double> (state.iterations()));
}

// The worst case's voices held at a sustain of 0: once their envelopes
// have decayed (0.05 s) they are silent and should cost nothing.
void worstCaseDecayed (plumora::SynthEngine& engine)
{
    worstCase (engine);
    engine.setParameter (plumora::ParamID::amp_decay, 0.05f);
    engine.setParameter (plumora::ParamID::amp_sustain, 0.0f);
}

void idleAllEffects (benchmark::State& state) { renderTenSeconds (state, allEffects, 0); }
void thirtyTwoVoicesHeldSilent (benchmark::State& state) { renderTenSeconds (state, worstCaseDecayed, 32); }
void oneVoiceDefault (benchmark::State& state) { renderTenSeconds (state, defaultSound, 1); }
void eightVoicesSixWideUnison (benchmark::State& state) { renderTenSeconds (state, eightWideVoices, 8); }
void worstCaseThirtyTwoVoices (benchmark::State& state) { renderTenSeconds (state, worstCase, 32); }
void eightPhaseFmKeysVoices (benchmark::State& state) { renderTenSeconds (state, phaseFmKeys, 8); }
void eightPhaseFmSawCarrierVoices (benchmark::State& state) { renderTenSeconds (state, phaseFmSawCarrier, 8); }
void eightPhaseFmSawModulatorVoices (benchmark::State& state) { renderTenSeconds (state, phaseFmSawModulator, 8); }
void eightPlainVoices (benchmark::State& state) { renderTenSeconds (state, defaultSound, 8); }

// Arguments: host buffer size, quality (0 Normal, 1 High).
BENCHMARK (idleAllEffects)->Unit (benchmark::kMillisecond)->ArgNames ({ "host_buffer", "high_quality" })->Args ({ 64, 0 })->Args ({ 512, 0 })->Args ({ 4096, 0 });
BENCHMARK (thirtyTwoVoicesHeldSilent)->Unit (benchmark::kMillisecond)->ArgNames ({ "host_buffer", "high_quality" })->Args ({ 512, 0 });
BENCHMARK (oneVoiceDefault)->Unit (benchmark::kMillisecond)->ArgNames ({ "host_buffer", "high_quality" })->Args ({ 512, 0 })->Args ({ 512, 1 });
BENCHMARK (eightVoicesSixWideUnison)->Unit (benchmark::kMillisecond)->ArgNames ({ "host_buffer", "high_quality" })->Args ({ 512, 0 });
BENCHMARK (eightPlainVoices)->Unit (benchmark::kMillisecond)->ArgNames ({ "host_buffer", "high_quality" })->Args ({ 512, 0 })->Args ({ 512, 1 });
BENCHMARK (eightPhaseFmKeysVoices)->Unit (benchmark::kMillisecond)->ArgNames ({ "host_buffer", "high_quality" })->Args ({ 512, 0 })->Args ({ 512, 1 });
BENCHMARK (eightPhaseFmSawCarrierVoices)->Unit (benchmark::kMillisecond)->ArgNames ({ "host_buffer", "high_quality" })->Args ({ 512, 0 })->Args ({ 512, 1 });
BENCHMARK (eightPhaseFmSawModulatorVoices)->Unit (benchmark::kMillisecond)->ArgNames ({ "host_buffer", "high_quality" })->Args ({ 512, 0 })->Args ({ 512, 1 });
BENCHMARK (restruckChords)->Unit (benchmark::kMillisecond)->ArgNames ({ "nineteen_edo" })->Args ({ 0 })->Args ({ 1 });
BENCHMARK (worstCaseThirtyTwoVoices)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (2)
    ->ArgNames ({ "host_buffer", "high_quality" })
    ->Args ({ 64, 0 })
    ->Args ({ 512, 0 })
    ->Args ({ 4096, 0 })
    ->Args ({ 512, 1 });
} // namespace
