// Tables from the user's WAV files: real files written into a temporary
// folder, imported, and the tables read back and played on the real engine
// (pitch, harmonics, aliasing against the factory tables' figures).

#include "presets/WavetableImport.h"
#include "support/Aliasing.h"
#include "support/AliasingProbe.h"
#include "support/Spectrum.h"
#include "support/WavFiles.h"

#include "dsp/FactoryWavetables.h"
#include "dsp/WavetableReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace plumora;

namespace
{
constexpr int kA4 = 69;

// The level-0 cycle of a frame, scaled so its peak is 1.
std::vector<float> peakNormalised (const Wavetable& table, int frame)
{
    const float* samples = table.levels[0].frame (frame);
    std::vector<float> cycle (samples, samples + WavetableLevel::kTableSize);
    float peak = 0.0f;
    for (const float s : cycle)
        peak = std::max (peak, std::abs (s));
    for (auto& s : cycle)
        s /= peak;
    return cycle;
}

// Largest difference between a frame and the cycle of the given harmonics
// sampled 2048 times (both at peak 1).
float distanceFromHarmonics (const Wavetable& table, int frame, const std::vector<double>& amplitudes)
{
    const auto expected = test::harmonicCycle (WavetableLevel::kTableSize, amplitudes);
    const float expectedPeak = *std::max_element (expected.begin(), expected.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    const auto actual = peakNormalised (table, frame);
    float worst = 0.0f;
    for (std::size_t i = 0; i < actual.size(); ++i)
        worst = std::max (worst, std::abs (actual[i] - expected[i] / std::abs (expectedPeak)));
    return worst;
}

test::AliasingSound playing (const SharedWavetable& table)
{
    test::AliasingSound sound { "imported", test::AliasingSound::Table, "user:test", 0.15f, true };
    sound.built = table;
    return sound;
}

WavetableImport importFile (const juce::File& file) { return importWavetableFile (file); }

const std::vector<double> kThreeHarmonics { 1.0, 0.5, 0.25 };
} // namespace

// A single cycle shorter than a frame is stretched through its spectrum:
// the table holds the same waveform (zero-padding would leave most of the
// cycle silent) and plays at the note's pitch.
TEST (WavetableImport, ASingleShortCycleKeepsItsWaveformAndPitch)
{
    test::TemporaryFolder folder;
    const auto file = folder.file ("short cycle.wav");
    ASSERT_TRUE (test::writeMonoWav (file, test::harmonicCycle (600, kThreeHarmonics)));

    const auto import = importFile (file);
    ASSERT_TRUE (import.result.wasOk()) << import.result.getErrorMessage();
    EXPECT_EQ (import.id(), "user:short cycle");
    ASSERT_EQ (import.table->numFrames, 1);
    EXPECT_LT (distanceFromHarmonics (*import.table, 0, kThreeHarmonics), 1.0e-3f);

    const auto note = test::renderHeldNote (playing (import.table), kA4, RenderQuality::Normal);
    EXPECT_NEAR (test::periodicFrequency (note, 48000.0, 100.0, 2000.0), 440.0, 1.0);
}

// The builder's guarantees hold for imported tables: eleven levels, no DC,
// level L with nothing above harmonic 1024 >> L, loudest frame at peak 1.
TEST (WavetableImport, ImportedTablesAreBandLimitedDcFreeAndPeakAtOne)
{
    test::TemporaryFolder folder;
    std::vector<float> rampWithOffset (2048);
    for (int i = 0; i < 2048; ++i)
        rampWithOffset[static_cast<std::size_t> (i)] = 0.3f + 0.5f * (static_cast<float> (i) / 1024.0f - 1.0f);
    ASSERT_TRUE (test::writeMonoWav (folder.file ("ramp.wav"), rampWithOffset, 48000.0, 32));
    const auto import = importFile (folder.file ("ramp.wav"));
    ASSERT_TRUE (import.result.wasOk()) << import.result.getErrorMessage();
    const auto& table = *import.table;
    ASSERT_EQ (table.levels.size(), static_cast<std::size_t> (Wavetable::kNumLevels));

    float peak = 0.0f;
    for (int i = 0; i < 2048; ++i)
        peak = std::max (peak, std::abs (table.levels[0].frame (0)[i]));
    // The builder's top harmonic (the cycle's Nyquist) moves the peak a little.
    EXPECT_NEAR (peak, 1.0f, 1.0e-3f);

    for (int level = 0; level < Wavetable::kNumLevels; ++level)
    {
        const float* cycle = table.levels[static_cast<std::size_t> (level)].frame (0);
        const std::vector<float> x (cycle, cycle + 2048);
        double mean = 0.0;
        for (const float s : x)
            mean += s;
        EXPECT_NEAR (mean / 2048.0, 0.0, 1.0e-6) << "level " << level;
        const auto spectrum = test::amplitudeSpectrum (x, false);
        const int highest = Wavetable::harmonicsAtLevel (level);
        for (int h = highest + 1; h < 1024; ++h)
            ASSERT_LT (spectrum[static_cast<std::size_t> (h)], 1.0e-5) << "level " << level << ", harmonic " << h;
    }
}

// Frames of 2048 follow one another in the file; a trailing partial frame
// is dropped. A "clm " chunk's frame size cuts the file instead.
TEST (WavetableImport, FilesAreCutIntoFramesOf2048OrOfTheirClmSize)
{
    test::TemporaryFolder folder;
    std::vector<float> frames;
    for (int f = 0; f < 4; ++f)
    {
        std::vector<double> amplitudes (static_cast<std::size_t> (f + 1), 0.0);
        amplitudes.back() = 1.0; // frame f: harmonic f + 1 alone
        const auto cycle = test::harmonicCycle (2048, amplitudes);
        frames.insert (frames.end(), cycle.begin(), cycle.end());
    }
    frames.resize (frames.size() + 700, 0.5f); // a partial fifth frame
    ASSERT_TRUE (test::writeMonoWav (folder.file ("four.wav"), frames));
    const auto four = importFile (folder.file ("four.wav"));
    ASSERT_TRUE (four.result.wasOk()) << four.result.getErrorMessage();
    ASSERT_EQ (four.table->numFrames, 4);
    for (int f = 0; f < 4; ++f)
    {
        std::vector<double> amplitudes (static_cast<std::size_t> (f + 1), 0.0);
        amplitudes.back() = 1.0;
        EXPECT_LT (distanceFromHarmonics (*four.table, f, amplitudes), 1.0e-3f) << "frame " << f;
    }

    // Three frames of 256 samples with a "clm " chunk saying so: without the
    // chunk the 768 samples would be one cycle.
    std::vector<float> small;
    for (int f = 0; f < 3; ++f)
    {
        std::vector<double> amplitudes (static_cast<std::size_t> (f + 1), 0.0);
        amplitudes.back() = 1.0;
        const auto cycle = test::harmonicCycle (256, amplitudes);
        small.insert (small.end(), cycle.begin(), cycle.end());
    }
    const auto plain = folder.file ("plain.wav");
    ASSERT_TRUE (test::writeMonoWav (plain, small, 44100.0, 16));
    EXPECT_EQ (importFile (plain).table->numFrames, 1);

    // The chunk appended after the samples, with the RIFF size grown to match.
    juce::MemoryBlock riff;
    ASSERT_TRUE (plain.loadFileAsData (riff));
    const juce::String clmText ("<!>256 10000000 wavetable (test)");
    riff.append ("clm ", 4);
    const auto textLength = static_cast<juce::uint32> (clmText.length());
    riff.append (&textLength, 4);
    riff.append (clmText.toRawUTF8(), textLength);
    if (textLength % 2 != 0)
        riff.append ("", 1);
    const auto riffSize = static_cast<juce::uint32> (riff.getSize() - 8);
    std::memcpy (static_cast<char*> (riff.getData()) + 4, &riffSize, 4);
    const auto clmFile = folder.file ("clm.wav");
    ASSERT_TRUE (clmFile.replaceWithData (riff.getData(), riff.getSize()));

    const auto cut = importFile (clmFile);
    ASSERT_TRUE (cut.result.wasOk()) << cut.result.getErrorMessage();
    ASSERT_EQ (cut.table->numFrames, 3);
    EXPECT_LT (distanceFromHarmonics (*cut.table, 2, { 0.0, 0.0, 1.0 }), 1.0e-3f);
    EXPECT_EQ (frameSizeFromClmText ("<!>2048 01000000 wavetable"), 2048);
    EXPECT_EQ (frameSizeFromClmText ("<!> no size"), 0);
    EXPECT_EQ (frameSizeFromClmText ("2048"), 0);
}

// Stereo is averaged to mono: harmonic 2 in opposite phases cancels.
TEST (WavetableImport, StereoIsAveragedToMono)
{
    test::TemporaryFolder folder;
    const auto left = test::harmonicCycle (2048, { 1.0, 0.5 });
    const auto right = test::harmonicCycle (2048, { 1.0, -0.5 }); // the same peak as left's
    ASSERT_TRUE (test::writeWav (folder.file ("stereo.wav"), { left, right }, 48000.0, 24));
    const auto import = importFile (folder.file ("stereo.wav"));
    ASSERT_TRUE (import.result.wasOk()) << import.result.getErrorMessage();
    EXPECT_LT (distanceFromHarmonics (*import.table, 0, { 1.0 }), 1.0e-3f);
}

// Any sample rate and bit depth: a 100 Hz cycle at each rate (80 to 960
// samples long) plays A4 at 440 Hz with its harmonics in their proportions.
TEST (WavetableImport, EverySampleRateAndBitDepthPlaysAtThePitchOfTheNote)
{
    test::TemporaryFolder folder;
    const double rates[] = { 8000.0, 11025.0, 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0 };
    const int depths[] = { 16, 24, 32 };
    for (std::size_t i = 0; i < std::size (rates); ++i)
    {
        const int length = static_cast<int> (rates[i] / 100.0);
        const int bits = depths[i % std::size (depths)];
        const auto cycle = test::harmonicCycle (length, kThreeHarmonics);
        const auto file = folder.file ("rate " + juce::String (rates[i]) + ".wav");
        ASSERT_TRUE (i % 2 == 0 ? test::writeMonoWav (file, cycle, rates[i], bits) : test::writeWav (file, { cycle, cycle }, rates[i], bits));
        const auto import = importFile (file);
        ASSERT_TRUE (import.result.wasOk()) << import.result.getErrorMessage();

        const auto note = test::renderHeldNote (playing (import.table), kA4, RenderQuality::Normal);
        EXPECT_NEAR (test::periodicFrequency (note, 48000.0, 100.0, 2000.0), 440.0, 1.0) << rates[i] << " Hz, " << bits << " bits";
        const auto levels = test::harmonicLevels (note, 48000.0, 440.0, 3);
        EXPECT_NEAR (levels[1] - levels[0], -6.02, 0.5) << rates[i] << " Hz, " << bits << " bits";
        EXPECT_NEAR (levels[2] - levels[0], -12.04, 0.5) << rates[i] << " Hz, " << bits << " bits";
    }
}

// A raw, aliasing ramp drawn sample by sample plays as cleanly as the
// factory saw: the builder band-limits it the same way.
TEST (WavetableImport, ARawRampAliasesNoMoreThanTheFactorySaw)
{
    test::TemporaryFolder folder;
    std::vector<float> ramp (2048);
    for (int i = 0; i < 2048; ++i)
        ramp[static_cast<std::size_t> (i)] = static_cast<float> (i) / 1024.0f - 1.0f;
    ASSERT_TRUE (test::writeMonoWav (folder.file ("ramp.wav"), ramp, 44100.0, 16));
    const auto import = importFile (folder.file ("ramp.wav"));
    ASSERT_TRUE (import.result.wasOk()) << import.result.getErrorMessage();

    // The factory saw's figures (AntiAliasingTest): -70 dB at E7, -60 dB at C8.
    struct Case
    {
        int note;
        double limit;
    };
    for (const auto& c : { Case { 100, -70.0 }, Case { 108, -60.0 } })
        EXPECT_LT (test::measureAliasing (playing (import.table), c.note, RenderQuality::Normal), c.limit) << test::noteName (c.note);
}
