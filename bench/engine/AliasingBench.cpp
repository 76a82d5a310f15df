// How much each sound aliases, measured on the real engine: one voice, a held
// note, the loudest component below 16 kHz that is no harmonic, relative to
// the strongest harmonic (dB; lower is cleaner). Prints one Markdown table per
// quality, then one of the saturating stages at full drive on a sine.
// Run: build/release/bench/plumora_aliasing_bench [sounds|stages]
#include "support/AliasingProbe.h"

#include <cstdio>
#include <cstring>
#include <functional>

namespace
{
using namespace plumora;

void printTable (const char* title, RenderQuality quality, const std::vector<std::string>& rows,
                 const std::function<double (std::size_t row, int note)>& measure)
{
    const auto& notes = test::aliasingNotes();
    std::printf ("\nQuality %s: %s, dB below the strongest harmonic (48 kHz)\n\n| Sound |",
                 quality == RenderQuality::High ? "High" : "Normal", title);
    for (const int note : notes)
        std::printf (" %s |", test::noteName (note).c_str());
    std::printf ("\n|---|");
    for (std::size_t i = 0; i < notes.size(); ++i)
        std::printf ("---|");
    std::printf ("\n");

    for (std::size_t row = 0; row < rows.size(); ++row)
    {
        std::printf ("| %s |", rows[row].c_str());
        for (const int note : notes)
            std::printf (" %.0f |", measure (row, note));
        std::printf ("\n");
        std::fflush (stdout);
    }
}
} // namespace

int main (int argc, char** argv)
{
    const bool sounds = argc < 2 || std::strcmp (argv[1], "stages") != 0;
    const bool stages = argc < 2 || std::strcmp (argv[1], "sounds") != 0;

    if (sounds)
    {
        const auto all = test::aliasingSounds();
        std::vector<std::string> names;
        for (const auto& sound : all)
            names.push_back (sound.name);
        for (const auto quality : { RenderQuality::Normal, RenderQuality::High })
            printTable ("aliasing", quality, names,
                        [&] (std::size_t row, int note) { return test::measureAliasing (all[row], note, quality); });
    }

    if (stages)
    {
        const test::SaturatingStage driven[] = { test::SaturatingStage::FilterDrive, test::SaturatingStage::Distortion,
                                                 test::SaturatingStage::MultibandSaturator };
        std::vector<std::string> names;
        for (const auto stage : driven)
            names.push_back (std::string (test::stageName (stage)) + ", full drive on a sine");
        for (const auto quality : { RenderQuality::Normal, RenderQuality::High })
            printTable ("saturating stages' aliasing", quality, names,
                        [&] (std::size_t row, int note) { return test::stageAliasing (driven[row], note, quality); });
    }
    return 0;
}
