// Whether High renders the sound Normal renders, over the whole factory bank:
// every complete preset as saved, a held note at C2 C3 ... C8 and the
// renderer's demo phrase, in both qualities. Compares third-octave bands from
// the note's fundamental (25 Hz for the phrase) to 10 kHz, those within 50 dB
// of the loudest, and prints each preset's largest difference and where it
// lies; where Normal folded partials back, High is expected to differ.
//
// Run: build/release/bench/plumora_bank_high_bench [NAME-FILTER]
#include "BankRender.h"
#include "support/Spectrum.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace plumora;
using namespace plumora::bench;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kTolerance = 1.5;
constexpr double kQuietBand = 50.0;
constexpr int kNotes[] = { 36, 48, 60, 72, 84, 96, 108 };

struct Difference
{
    double decibels = 0.0;
    double bandHz = 0.0;
};

double fundamentalOf (int note) { return 440.0 * std::exp2 ((note - 69) / 12.0); }

Difference largestDifference (const std::vector<float>& normal, const std::vector<float>& high, double lowestCentre)
{
    const auto normalBands = test::thirdOctaveLevels (normal, kRate, lowestCentre);
    const auto highBands = test::thirdOctaveLevels (high, kRate, lowestCentre);
    Difference largest;
    if (normalBands.empty())
        return largest;
    const double loudest = *std::max_element (normalBands.begin(), normalBands.end());
    for (std::size_t band = 0; band < normalBands.size(); ++band)
    {
        const double difference = highBands[band] - normalBands[band];
        if (std::max (normalBands[band], highBands[band]) > loudest - kQuietBand && std::abs (difference) > std::abs (largest.decibels))
            largest = { difference, lowestCentre * std::exp2 (static_cast<double> (band) / 3.0) };
    }
    return largest;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto presets = completeFactoryPresets (argc > 1 ? juce::String (argv[1]) : juce::String());

    std::printf ("High against Normal: largest third-octave difference (dB, High minus Normal) and its band\n\n| Preset |");
    for (const int note : kNotes)
        std::printf (" %s |", noteName (note).c_str());
    std::printf (" demo |\n|---|");
    for (std::size_t i = 0; i <= std::size (kNotes); ++i)
        std::printf ("---|");
    std::printf ("\n");

    int outside = 0;
    double largestOverall = 0.0;
    for (const auto& preset : presets)
    {
        std::printf ("| %s |", preset.name.toRawUTF8());
        bool presetOutside = false;
        const auto report = [&] (const Difference& d)
        {
            std::printf (" %+.1f (%.0f Hz) |", d.decibels, d.bandHz);
            presetOutside = presetOutside || std::abs (d.decibels) > kTolerance;
            largestOverall = std::max (largestOverall, std::abs (d.decibels));
            std::fflush (stdout);
        };
        for (const int note : kNotes)
            report (largestDifference (renderHeldNote (preset, Held::asSaved, note, RenderQuality::Normal, kRate),
                                       renderHeldNote (preset, Held::asSaved, note, RenderQuality::High, kRate),
                                       fundamentalOf (note)));
        report (largestDifference (renderDemo (preset, RenderQuality::Normal), renderDemo (preset, RenderQuality::High), 25.0));
        outside += presetOutside ? 1 : 0;
        std::printf ("\n");
    }
    std::printf ("\n%d of %zu presets differ by more than %.1f dB somewhere; the largest difference is %.1f dB\n", outside,
                 presets.size(), kTolerance, largestOverall);
    return 0;
}
