// What each stage of the sound costs on its own: 32 held voices of a bare
// sound (one oscillator copy, no warmth, filter, distortion or bus effect;
// the note bloom always runs), then the same with one stage switched on, as
// a share of one core for 48 kHz audio in 512-sample blocks. Each row is the
// least of several runs, so another process on the machine shows less.
// Run: build/release/bench/plumora_stage_bench [RUNS]
#include "engine/SynthEngine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <utility>
#include <vector>

namespace
{
using plumora::ParamID;
using Settings = std::initializer_list<std::pair<ParamID, float>>;

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
// Four seconds of audio at 48 kHz in 512-sample blocks is exactly 375 blocks per measurement.
constexpr double kSeconds = 4.0;
// With notes at 36 + (i * 5) % 48, and 5 sharing no factor with 48, the 32 voices get 32 different
// notes between 36 and 83.
constexpr int kVoices = 32;

// A row of the table: its label and the settings put on top of the bare sound; empty settings give
// the baseline row.
struct Stage
{
    const char* name;
    Settings settings;
};

// Runs before a stage's own settings, so a stage's entry for the same parameter wins, e.g.
// dist_bypass 0 undoes the 1 set here.
void bare (plumora::SynthEngine& engine)
{
    for (const auto& [id, value] : Settings {
             { ParamID::amp_sustain, 1 }, { ParamID::osc1_unison, 1 }, { ParamID::osc_warmth, 0 }, { ParamID::filt_type, 0 },
             { ParamID::dist_bypass, 1 }, { ParamID::autofilter_bypass, 1 }, { ParamID::chorus_bypass, 1 },
             { ParamID::mbsat_bypass, 1 }, { ParamID::delay_bypass, 1 }, { ParamID::reverb_bypass, 1 }, { ParamID::eq_bypass, 1 } })
        engine.setParameter (id, value);
}

// A fresh engine per call, so no voice or effect state carries from one run or stage to the next;
// returns CPU seconds over audio seconds, e.g. 0.2 s of CPU for the 4 s gives 5.
double percentOfOneCore (const Settings& stage, plumora::RenderQuality quality)
{
    plumora::SynthEngine engine;
    engine.prepare (kRate, kBlock);
    engine.setQuality (quality);
    bare (engine);
    for (const auto& [id, value] : stage)
        engine.setParameter (id, value);
    // Notes start before the clock does, so note-on work is not counted, only rendering.
    for (int i = 0; i < kVoices; ++i)
        engine.noteOn (1, 36 + (i * 5) % 48, 0.8f);

    std::vector<float> left (kBlock), right (kBlock);
    float* channels[] = { left.data(), right.data() };
    const int blocks = static_cast<int> (kSeconds * kRate / kBlock);
    // std::clock counts this process's CPU time, not wall time, so waiting on other processes is
    // left out.
    const auto start = std::clock();
    for (int b = 0; b < blocks; ++b)
        engine.render (channels, 2, kBlock);
    const double seconds = static_cast<double> (std::clock() - start) / CLOCKS_PER_SEC;
    return 100.0 * seconds / kSeconds;
}
} // namespace

int main (int argc, char** argv)
{
    // atoi gives 0 for text that is no number, and max then makes that a single run; with no
    // argument there are 3.
    const int runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 3;
    const Stage stages[] = {
        { "bare voice (one copy, bloom)", {} },
        { "unison: 16 copies in both slots", { { ParamID::osc1_unison, 16 }, { ParamID::osc2_unison, 16 }, { ParamID::osc2_level, 0.6f } } },
        { "second slot (one copy)", { { ParamID::osc2_level, 0.6f } } },
        { "SuperSaw (one copy)", { { ParamID::osc1_mode, 1 } } },
        { "sub", { { ParamID::sub_level, 0.5f } } },
        { "noise", { { ParamID::noise_level, 0.3f } } },
        { "warmth 0.5", { { ParamID::osc_warmth, 0.5f } } },
        { "filter (low-pass, resonance 0.5)", { { ParamID::filt_type, 2 }, { ParamID::filt_reso, 0.5f } } },
        { "filter with drive 0.7", { { ParamID::filt_type, 2 }, { ParamID::filt_reso, 0.5f }, { ParamID::filt_drive, 0.7f } } },
        { "distortion 0.5", { { ParamID::dist_bypass, 0 }, { ParamID::dist_drive, 0.5f } } },
        { "auto-filter", { { ParamID::autofilter_bypass, 0 }, { ParamID::autofilter_rate, 2 }, { ParamID::autofilter_mix, 0.5f } } },
        { "chorus", { { ParamID::chorus_bypass, 0 }, { ParamID::chorus_mode, 1 } } },
        { "multiband saturator (drives 0.3)",
          { { ParamID::mbsat_bypass, 0 }, { ParamID::mbsat_mix, 0.5f }, { ParamID::mbsat_low_drive, 0.3f },
            { ParamID::mbsat_mid_drive, 0.3f }, { ParamID::mbsat_high_drive, 0.3f } } },
        { "delay", { { ParamID::delay_bypass, 0 } } },
        { "reverb", { { ParamID::reverb_bypass, 0 } } },
        { "EQ", { { ParamID::eq_bypass, 0 }, { ParamID::eq_low_gain, 2 }, { ParamID::eq_high_gain, -2 } } },
    };

    for (const auto quality : { plumora::RenderQuality::Normal, plumora::RenderQuality::High })
    {
        std::printf ("\nEach stage alone, %d voices, quality %s: %% of one core (least of %d runs)\n\n", kVoices,
                     quality == plumora::RenderQuality::High ? "High" : "Normal", runs);
        std::printf ("| Stage | %% of one core | added to the bare voice |\n|---|---|---|\n");
        // Reset per quality, because each quality's table has its own baseline.
        double bareCost = 0.0;
        for (const auto& stage : stages)
        {
            // Large enough that the first run always replaces it.
            double least = 1.0e9;
            for (int run = 0; run < runs; ++run)
                least = std::min (least, percentOfOneCore (stage.settings, quality));
            // The address test marks the first entry, the bare voice, as the baseline that later
            // rows subtract.
            if (&stage == &stages[0])
                bareCost = least;
            // The sign is always printed, so a stage that measured cheaper than the baseline
            // through noise shows as negative.
            std::printf ("| %s | %.2f | %+.2f |\n", stage.name, least, least - bareCost);
            std::fflush (stdout);
        }
    }
    return 0;
}
