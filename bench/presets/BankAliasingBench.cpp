// How much each factory preset's sound sources alias, note by note, in both
// qualities. A preset is reduced to what makes its tone: one voice, unison 1,
// no drift or detune, no noise, chorus, delay or reverb, no arpeggio, its LFOs
// off the pitch, its envelopes held at the top of their attack. The filter,
// its drive, the distortion, the multiband saturator and phase FM stay as
// the preset set them.
//
// What is counted is where partials fold to: the note's partials are the
// whole-number combinations of its sources' frequencies (slot 1, slot 2 when
// heard or modulating, the sub), so sidebands at a ratio that is not whole
// and slots a tempered fifth apart are partials, not aliasing; a partial
// above Nyquist lands at a known place, and the loudest component there
// that is no partial counts. dB relative to the strongest component.
//
// Run: build/release/bench/plumora_bank_aliasing_bench [NAME-FILTER [stages]]
#include "BankRender.h"
#include "engine/RenderQuality.h"
#include "support/Aliasing.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

using namespace plumora;
using namespace plumora::bench;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kNotes[] = { 36, 60, 84, 100, 108 }; // C2 C4 C6 E7 C8

// The stages that can fold, each with the settings that take it out.
struct Stage
{
    const char* name;
    ParameterOverrides off;
};
const Stage kStages[] = {
    { "multiband saturator", { { ParamID::mbsat_bypass, 1 } } },
    { "distortion", { { ParamID::dist_bypass, 1 } } },
    { "filter drive", { { ParamID::filt_drive, 0 } } },
    { "warmth and bloom", { { ParamID::osc_warmth, 0 }, { ParamID::note_bloom_rate, 30 } } },
    { "warmth", { { ParamID::osc_warmth, 0 } } },
    { "bloom", { { ParamID::note_bloom_rate, 30 } } },
    { "sub", { { ParamID::sub_level, 0 } } },
};

// -240 where nothing can be read: a note that has died away (a plucked
// string at the top of the keyboard, 0.6 s on) holds only rounding.
double measure (const PresetDocument& preset, int note, RenderQuality quality, const ParameterOverrides& overrides = {})
{
    const auto take = renderHeldNote (preset, Held::sources, note, quality, kRate, overrides);
    const auto peak = std::accumulate (take.begin(), take.end(), 0.0f, [] (float m, float x) { return std::max (m, std::abs (x)); });
    if (peak < 1.0e-5f)
        return -240.0;
    return test::latticeAliasingDecibels (take, kRate, partialsOf (preset, note));
}

// The stage whose removal cleans the note most (by 6 dB at least), else the
// oscillators themselves (tables, phase FM).
std::string sourceOfAliasing (const PresetDocument& preset, int note, RenderQuality quality, double decibels)
{
    std::string named = "oscillators";
    double cleanest = decibels - 6.0;
    for (const auto& stage : kStages)
        if (const double without = measure (preset, note, quality, stage.off); without < cleanest)
        {
            cleanest = without;
            named = stage.name;
        }
    return named;
}

// Each stage taken out in turn, for the presets the filter names: where a
// preset's aliasing comes from at every note.
void printStagesTakenOut (const std::vector<PresetDocument>& presets)
{
    for (const auto quality : { RenderQuality::Normal, RenderQuality::High })
        for (const auto& preset : presets)
        {
            std::printf ("\n%s, %s, dB with each stage taken out\n\n| Stage |", preset.name.toRawUTF8(),
                         quality == RenderQuality::High ? "High" : "Normal");
            for (const int note : kNotes)
                std::printf (" %s |", noteName (note).c_str());
            std::printf ("\n|---|---|---|---|---|---|\n| (none) |");
            for (const int note : kNotes)
                std::printf (" %.0f |", measure (preset, note, quality));
            for (const auto& stage : kStages)
            {
                std::printf ("\n| %s |", stage.name);
                for (const int note : kNotes)
                    std::printf (" %.0f |", measure (preset, note, quality, stage.off));
                std::fflush (stdout);
            }
            std::printf ("\n");
        }
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto presets = completeFactoryPresets (argc > 1 ? juce::String (argv[1]) : juce::String());
    if (argc > 2 && juce::String (argv[2]) == "stages")
    {
        printStagesTakenOut (presets);
        return 0;
    }

    for (const auto quality : { RenderQuality::Normal, RenderQuality::High })
    {
        std::printf ("\nQuality %s: each factory preset's sources, aliasing in dB below the strongest component (48 kHz)\n\n| Preset |",
                     quality == RenderQuality::High ? "High" : "Normal");
        for (const int note : kNotes)
            std::printf (" %s |", noteName (note).c_str());
        std::printf ("\n|---|");
        for (std::size_t i = 0; i < std::size (kNotes); ++i)
            std::printf ("---|");
        std::printf ("\n");

        std::vector<std::vector<double>> byNote (std::size (kNotes));
        struct Worst
        {
            double decibels;
            std::size_t preset;
            int note;
            bool operator< (const Worst& other) const { return decibels < other.decibels; }
        };
        std::vector<Worst> worstPresets;
        for (const auto& preset : presets)
        {
            std::printf ("| %s |", preset.name.toRawUTF8());
            Worst worst { -240.0, static_cast<std::size_t> (&preset - presets.data()), kNotes[0] };
            for (std::size_t n = 0; n < std::size (kNotes); ++n)
            {
                const double decibels = measure (preset, kNotes[n], quality);
                if (decibels > -240.0)
                    byNote[n].push_back (decibels);
                if (decibels > worst.decibels)
                    worst = { decibels, worst.preset, kNotes[n] };
                if (decibels <= -240.0)
                    std::printf (" – |");
                else
                    std::printf (" %.0f |", decibels);
                std::fflush (stdout);
            }
            worstPresets.push_back (worst);
            std::printf ("\n");
        }

        std::printf ("| **worst** |");
        for (const auto& values : byNote)
            std::printf (" %.0f |", values.empty() ? 0.0 : *std::max_element (values.begin(), values.end()));
        std::printf ("\n| **median** |");
        for (const auto& values : byNote)
            std::printf (" %.0f |", median (values));
        std::sort (worstPresets.rbegin(), worstPresets.rend());
        std::printf ("\n\nWorst presets (%s), at their worst note, and what folds there:\n\n", quality == RenderQuality::High ? "High" : "Normal");
        for (std::size_t i = 0; i < std::min<std::size_t> (10, worstPresets.size()); ++i)
        {
            const auto& worst = worstPresets[i];
            const auto& preset = presets[worst.preset];
            std::printf ("- %s, %s: %.0f dB (%s)\n", preset.name.toRawUTF8(), noteName (worst.note).c_str(), worst.decibels,
                         sourceOfAliasing (preset, worst.note, quality, worst.decibels).c_str());
            std::fflush (stdout);
        }
    }
    return 0;
}
