// How much each sound aliases, measured on the real engine: one voice, a held
// note, the loudest component below 16 kHz that is no harmonic, relative to
// the strongest harmonic (dB; lower is cleaner). Prints one Markdown table per
// quality. Run: build/release/bench/plumora_aliasing_bench
#include "support/AliasingProbe.h"

#include <cstdio>

int main()
{
    using namespace plumora;
    const auto sounds = test::aliasingSounds();
    const auto& notes = test::aliasingNotes();

    for (const auto quality : { RenderQuality::Normal, RenderQuality::High })
    {
        std::printf ("\nQuality %s: aliasing, dB below the strongest harmonic (48 kHz)\n\n| Sound |",
                     quality == RenderQuality::High ? "High" : "Normal");
        for (const int note : notes)
            std::printf (" %s |", test::noteName (note).c_str());
        std::printf ("\n|---|");
        for (std::size_t i = 0; i < notes.size(); ++i)
            std::printf ("---|");
        std::printf ("\n");

        for (const auto& sound : sounds)
        {
            std::printf ("| %s |", sound.name.c_str());
            for (const int note : notes)
                std::printf (" %.0f |", test::measureAliasing (sound, note, quality));
            std::printf ("\n");
            std::fflush (stdout);
        }
    }
    return 0;
}
