// The factory bank keeps its character: every complete factory preset plays
// the renderer's demo phrase exactly as `plumora-render --preset NAME --bits 32`
// does, and its loudness and its third-octave spectrum up to 10 kHz stay
// close to a stored reference. Work on the oscillators and saturating stages
// against aliasing changes what lies above; what one hears of a preset lies
// below 12 kHz and must not move.
//
// To write the reference again, render every complete factory preset with the
// renderer into one folder (plumora-render --preset "NAME" --bits 32 --out
// FOLDER/NAME.wav) and run this test with PLUMORA_WRITE_BANK_REFERENCE=FOLDER:
// it analyses those files as it analyses its own renders and rewrites
// tests/presets/data/bank-character.json instead of comparing.

#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"
#include "support/Loudness.h"
#include "OfflineRenderer.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>
#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

using namespace plumora;

namespace
{
// The renderer's defaults, and its cap on the processor's tail.
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;
constexpr double kTempo = 120.0;
constexpr double kLongestDefaultTail = 15.0;

constexpr double kLoudnessToleranceDb = 0.5;
constexpr double kBandToleranceDb = 1.0;
// Bands this far below the reference's loudest band are noise, not character.
constexpr double kQuietBandDb = 60.0;
constexpr double kSilenceDb = -200.0;

// Nominal third-octave centres, 25 Hz to 10 kHz (whose upper edge, 11.2 kHz,
// stays below 12 kHz). Band i's exact centre is 1000 * 10^((i - 16) / 10) Hz.
constexpr std::array<const char*, 27> kBandNames { "25", "31.5", "40", "50", "63", "80", "100", "125", "160",
                                                   "200", "250", "315", "400", "500", "630", "800", "1000", "1250",
                                                   "1600", "2000", "2500", "3150", "4000", "5000", "6300", "8000", "10000" };
constexpr std::size_t kNumBands = kBandNames.size();

// 1.5 Hz bins: even the 25 Hz band (5.8 Hz wide) spans several.
constexpr int kFrameLength = 32768;

struct Take
{
    std::vector<float> left, right;
};

struct Character
{
    double loudness = kSilenceDb;
    std::array<double, kNumBands> bands {};
};

juce::File referenceFile() { return juce::File (PLUMORA_BANK_REFERENCE); }

std::vector<PresetDocument> completeFactoryPresets()
{
    PlumoraAudioProcessor processor;
    std::vector<PresetDocument> complete;
    for (const auto& document : processor.presets().getFactoryPresets())
        if (document.scope == PresetScope::complete)
            complete.push_back (document);
    return complete;
}

Take takeOf (const juce::AudioBuffer<float>& audio)
{
    const auto n = static_cast<std::size_t> (audio.getNumSamples());
    return { { audio.getReadPointer (0), audio.getReadPointer (0) + n }, { audio.getReadPointer (1), audio.getReadPointer (1) + n } };
}

// The steps of plumora-render with the demo phrase and default options, in
// their order: load the preset, take the tail it asks for, render.
Take renderDemo (const PresetDocument& preset)
{
    PlumoraAudioProcessor processor;
    processor.presets().loadPreset (preset);
    const double tail = juce::jmin (processor.getTailLengthSeconds(), kLongestDefaultTail);
    return takeOf (render::renderPerformance (processor, render::demoPhrase (kTempo), kSampleRate, kBlockSize, tail).audio);
}

std::optional<Take> readWav (const juce::File& file, juce::String& error)
{
    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "cannot read '" + file.getFullPathName() + "' as a WAV file";
        return std::nullopt;
    }
    if (reader->numChannels != 2 || reader->sampleRate != kSampleRate || reader->lengthInSamples <= 0
        || reader->lengthInSamples > std::numeric_limits<int>::max())
    {
        error = "'" + file.getFullPathName() + "' is not a stereo 48 kHz render";
        return std::nullopt;
    }
    juce::AudioBuffer<float> audio (2, static_cast<int> (reader->lengthInSamples));
    if (! reader->read (&audio, 0, audio.getNumSamples(), 0, true, true))
    {
        error = "cannot read the samples of '" + file.getFullPathName() + "'";
        return std::nullopt;
    }
    return takeOf (audio);
}

double toDecibels (double power) { return power > 1.0e-20 ? 10.0 * std::log10 (power) : kSilenceDb; }

// Energy per third-octave band of the whole take, both channels summed, in dB
// relative to full scale squared times one second. Hann frames half
// overlapping, from half a frame before the start to past the end, weigh
// every sample alike; a sum, not a mean, so a longer silent tail changes nothing.
std::array<double, kNumBands> bandLevels (const Take& take)
{
    constexpr auto n = static_cast<std::size_t> (kFrameLength);
    constexpr auto hop = n / 2;
    std::vector<double> window (n), frame (n), power (n / 2 + 1, 0.0);
    double windowPower = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        window[i] = 0.5 - 0.5 * std::cos (2.0 * juce::MathConstants<double>::pi * static_cast<double> (i) / static_cast<double> (n));
        windowPower += window[i] * window[i];
    }

    std::vector<fftw_complex> spectrum (n / 2 + 1);
    const auto plan = fftw_plan_dft_r2c_1d (kFrameLength, frame.data(), spectrum.data(), FFTW_ESTIMATE);
    const auto length = static_cast<std::ptrdiff_t> (take.left.size());
    for (std::ptrdiff_t start = -static_cast<std::ptrdiff_t> (hop); start < length; start += static_cast<std::ptrdiff_t> (hop))
        for (const auto* channel : { &take.left, &take.right })
        {
            for (std::size_t i = 0; i < n; ++i)
            {
                const auto at = start + static_cast<std::ptrdiff_t> (i);
                frame[i] = at >= 0 && at < length ? window[i] * (*channel)[static_cast<std::size_t> (at)] : 0.0;
            }
            fftw_execute (plan);
            // One-sided mean square per bin (Parseval), times the seconds one hop lasts.
            for (std::size_t k = 0; k < power.size(); ++k)
            {
                const double twoSided = (k == 0 || k == n / 2) ? 1.0 : 2.0;
                power[k] += twoSided * (spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1])
                            / (static_cast<double> (n) * windowPower) * (static_cast<double> (hop) / kSampleRate);
            }
        }
    fftw_destroy_plan (plan);

    std::array<double, kNumBands> levels {};
    const double binWidth = kSampleRate / static_cast<double> (n);
    for (std::size_t band = 0; band < kNumBands; ++band)
    {
        const double centre = 1000.0 * std::pow (10.0, (static_cast<double> (band) - 16.0) / 10.0);
        const double low = centre * std::pow (10.0, -0.05), high = centre * std::pow (10.0, 0.05);
        double sum = 0.0;
        for (std::size_t k = 0; k < power.size(); ++k)
        {
            const double f = static_cast<double> (k) * binWidth;
            if (f >= low && f < high)
                sum += power[k];
        }
        levels[band] = toDecibels (sum);
    }
    return levels;
}

Character characterOf (const Take& take)
{
    return { test::loudestShortTermLoudness (take.left, take.right), bandLevels (take) };
}

double rounded (double decibels) { return std::round (decibels * 1000.0) / 1000.0; }

juce::var toJson (const Character& character)
{
    auto* bands = new juce::DynamicObject();
    for (std::size_t band = 0; band < kNumBands; ++band)
        bands->setProperty (kBandNames[band], rounded (character.bands[band]));
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("loudness", rounded (character.loudness));
    entry->setProperty ("bands", juce::var (bands));
    return juce::var (entry);
}

std::optional<Character> fromJson (const juce::var& entry)
{
    const auto loudness = entry.getProperty ("loudness", {});
    const auto bands = entry.getProperty ("bands", {});
    if (! (loudness.isDouble() || loudness.isInt()) || ! bands.isObject())
        return std::nullopt;
    Character character;
    character.loudness = static_cast<double> (loudness);
    for (std::size_t band = 0; band < kNumBands; ++band)
    {
        const auto level = bands.getProperty (kBandNames[band], {});
        if (! (level.isDouble() || level.isInt()))
            return std::nullopt;
        character.bands[band] = static_cast<double> (level);
    }
    return character;
}

void writeReference (const juce::File& wavFolder)
{
    auto* presets = new juce::DynamicObject();
    for (const auto& preset : completeFactoryPresets())
    {
        const auto wav = wavFolder.getChildFile (preset.name + ".wav");
        juce::String error;
        const auto take = readWav (wav, error);
        ASSERT_TRUE (take.has_value()) << error;
        presets->setProperty (preset.name, toJson (characterOf (*take)));
    }

    auto* root = new juce::DynamicObject();
    root->setProperty ("made", "plumora-render --preset NAME --bits 32 (demo phrase, 48 kHz, block 512, default tail); "
                               "loudness: loudest short-term, LUFS; bands: third-octave energy of both channels, "
                               "dB re full scale squared times one second");
    root->setProperty ("presets", juce::var (presets));
    ASSERT_TRUE (referenceFile().replaceWithText (juce::JSON::toString (juce::var (root)) + "\n"))
        << "cannot write " << referenceFile().getFullPathName();
    std::printf ("Wrote the bank reference from %s to %s\n", wavFolder.getFullPathName().toRawUTF8(),
                 referenceFile().getFullPathName().toRawUTF8());
}

struct Difference
{
    juce::String preset, quantity;
    double reference, now;
    double change() const { return now - reference; }
};

void printTable (const char* title, const std::vector<Difference>& rows)
{
    std::printf ("\n%s\n%-26s %-16s %10s %10s %10s\n", title, "preset", "quantity", "reference", "now", "difference");
    for (const auto& row : rows)
        std::printf ("%-26s %-16s %10.2f %10.2f %+10.2f\n", row.preset.toRawUTF8(), row.quantity.toRawUTF8(), row.reference,
                     row.now, row.change());
}
} // namespace

TEST (BankCharacter, EveryCompletePresetKeepsItsLoudnessAndSpectrumBelow12kHz)
{
    if (const char* folder = std::getenv ("PLUMORA_WRITE_BANK_REFERENCE"); folder != nullptr && *folder != 0)
    {
        writeReference (juce::File (juce::String::fromUTF8 (folder)));
        return;
    }

    const auto reference = juce::JSON::parse (referenceFile());
    const auto stored = reference.getProperty ("presets", {});
    ASSERT_TRUE (stored.isObject()) << "no reference at " << referenceFile().getFullPathName();

    const auto presets = completeFactoryPresets();
    ASSERT_FALSE (presets.empty());
    for (const auto& entry : stored.getDynamicObject()->getProperties())
        EXPECT_TRUE (std::any_of (presets.begin(), presets.end(), [&] (const auto& p) { return p.name == entry.name.toString(); }))
            << "'" << entry.name.toString() << "' in the reference is no complete factory preset: write the reference again";

    std::vector<Difference> failures;
    Difference largestLoudness { "-", "loudness LUFS", 0.0, 0.0 }, largestBand { "-", "band", 0.0, 0.0 };
    for (const auto& preset : presets)
    {
        const auto expected = fromJson (stored.getProperty (preset.name, {}));
        if (! expected.has_value())
        {
            ADD_FAILURE() << "'" << preset.name << "' has no readable entry in the reference: write it again";
            continue;
        }
        const auto now = characterOf (renderDemo (preset));

        const Difference loudness { preset.name, "loudness LUFS", expected->loudness, now.loudness };
        if (std::abs (loudness.change()) > std::abs (largestLoudness.change()))
            largestLoudness = loudness;
        if (! (std::abs (loudness.change()) <= kLoudnessToleranceDb))
            failures.push_back (loudness);

        const double loudestBand = *std::max_element (expected->bands.begin(), expected->bands.end());
        for (std::size_t band = 0; band < kNumBands; ++band)
        {
            if (expected->bands[band] < loudestBand - kQuietBandDb)
                continue;
            const Difference level { preset.name, juce::String (kBandNames[band]) + " Hz dB", expected->bands[band], now.bands[band] };
            if (std::abs (level.change()) > std::abs (largestBand.change()))
                largestBand = level;
            if (! (std::abs (level.change()) <= kBandToleranceDb))
                failures.push_back (level);
        }
    }

    printTable ("Largest changes from the reference:", { largestLoudness, largestBand });
    if (! failures.empty())
        printTable ("Changed beyond 0.5 dB (loudness) or 1 dB (bands):", failures);
    EXPECT_TRUE (failures.empty()) << failures.size() << " measurements moved; the table above lists them";
}
