// Bright notes without digital grit: partials above Nyquist must not fold
// back onto the notes, in the oscillators nor in the saturating stages, in
// either quality. Measured on the real engine (one voice, a held note; see
// support/AliasingProbe).
#include "dsp/HalfbandIir.h"
#include "dsp/TwiceRateRegion.h"
#include "engine/SynthEngine.h"
#include "support/Aliasing.h"
#include "support/AliasingProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace plumora;

namespace
{
constexpr int kE6 = 88, kE7 = 100, kC8 = 108;

test::AliasingSound tableSound (const char* table) { return { table, test::AliasingSound::Table, table, 0.15f, true }; }
const test::AliasingSound kSuperSaw { "SuperSaw", test::AliasingSound::SuperSaw, {}, 0.15f, true };
const test::AliasingSound kSquareSub { "Square sub", test::AliasingSound::SquareSub, {}, 0.15f, true };
constexpr int kC3 = 48, kE4 = 64, kE5 = 76;
} // namespace

// The square sub holds no partial above the band: clean at every note, in
// either quality (a plain square was -40 dB at E5 and -25 at C8).
TEST (AntiAliasing, TheSquareSubIsCleanAtEveryNote)
{
    for (const auto quality : { RenderQuality::Normal, RenderQuality::High })
        for (const int note : { kC3, kE5, kE7, kC8 })
            EXPECT_LT (test::measureAliasing (kSquareSub, note, quality), -90.0)
                << test::noteName (note) << (quality == RenderQuality::High ? ", High" : ", Normal");
}

// The loudest component between the harmonics, relative to the strongest
// harmonic, with the default warmth and the note bloom grown to 1. (Before
// the band-limited SuperSaw and the doubled-rate saturation: SuperSaw -22 dB
// at E7, the saw table -42 dB.)
TEST (AntiAliasing, NotesStayCleanUpTheKeyboardInBothQualities)
{
    struct Case
    {
        test::AliasingSound sound;
        int note;
        RenderQuality quality;
        double limit;
    };
    const Case cases[] = {
        { kSuperSaw, kE6, RenderQuality::Normal, -80.0 },  { kSuperSaw, kE7, RenderQuality::Normal, -80.0 },
        { kSuperSaw, kC8, RenderQuality::Normal, -80.0 },  { kSuperSaw, kC8, RenderQuality::High, -90.0 },
        { tableSound ("factory:saw"), kE7, RenderQuality::Normal, -70.0 },
        { tableSound ("factory:saw"), kC8, RenderQuality::Normal, -60.0 },
        { tableSound ("factory:saw"), kE7, RenderQuality::High, -90.0 },
        { tableSound ("factory:square"), kE7, RenderQuality::Normal, -70.0 },
        { tableSound ("factory:vocal"), kE7, RenderQuality::Normal, -70.0 },
        { tableSound ("factory:ppg_digital"), kE7, RenderQuality::Normal, -70.0 },
        { tableSound ("factory:ppg_digital"), kC8, RenderQuality::High, -90.0 },
    };
    for (const auto& c : cases)
        EXPECT_LT (test::measureAliasing (c.sound, c.note, c.quality), c.limit)
            << c.sound.name << " at " << test::noteName (c.note) << (c.quality == RenderQuality::High ? ", High" : ", Normal");
}

// Phase FM spreads every harmonic of the carrier over sidebands far past
// the harmonic itself; the pair runs as far above the voice's rate as that
// spread needs. (Before, a saw carrier aliased at -26 dB at E4 in Normal,
// -37 in High, sine on sine at depth 0.5 at -22 dB at E7, and the fm_bell
// pair at -48 dB there.)
TEST (AntiAliasing, PhaseFmStaysCleanWhereverTheModulationSpreadsIt)
{
    const auto fm = [] (const char* carrier, float ratio, float depth)
    { return test::AliasingSound { carrier, test::AliasingSound::PhaseFm, carrier, 0.15f, true, nullptr, ratio, depth }; };
    struct Case
    {
        test::AliasingSound sound;
        int note;
        RenderQuality quality;
        double limit;
    };
    const Case cases[] = {
        { fm ("factory:saw", 1.0f, 0.25f), kE4, RenderQuality::Normal, -60.0 },
        { fm ("factory:saw", 1.0f, 0.25f), kE4, RenderQuality::High, -80.0 },
        { fm ("factory:sine", 1.0f, 0.5f), kE7, RenderQuality::Normal, -60.0 },
        { fm ("factory:fm_bell", 3.0f, 0.06f), kE7, RenderQuality::Normal, -60.0 },
    };
    for (const auto& c : cases)
        EXPECT_LT (test::measureAliasing (c.sound, c.note, c.quality), c.limit)
            << c.sound.name << " x" << c.sound.modulatorRatio << ", depth " << c.sound.fmDepth << " at " << test::noteName (c.note)
            << (c.quality == RenderQuality::High ? ", High" : ", Normal");
}

// Each saturating stage keeps its curve's sound: on a 98 Hz sine, every
// harmonic up to the 9th within 1 dB of what the stage gave at the output
// rate (levels measured with the same probe before the stages moved to
// twice the rate; harmonics below -80 dB are the measurement's floor).
TEST (AntiAliasing, SaturatingStagesKeepTheirHarmonics)
{
    struct Case
    {
        test::SaturatingStage stage;
        std::array<double, 9> before;
    };
    const Case cases[] = {
        { test::SaturatingStage::Warmth, { -6.41, -95.36, -19.30, -98.98, -29.00, -103.45, -38.28, -108.32, -47.47 } },
        { test::SaturatingStage::Bloom, { -12.22, -41.62, -55.11, -63.95, -81.98, -87.72, -108.72, -112.26, -135.50 } },
        { test::SaturatingStage::FilterDrive, { -5.90, -89.94, -15.67, -90.28, -20.57, -90.83, -24.18, -91.60, -27.25 } },
        { test::SaturatingStage::Distortion, { -29.98, -114.01, -39.74, -114.33, -44.61, -114.85, -48.18, -115.56, -51.19 } },
        { test::SaturatingStage::MultibandSaturator, { -0.20, -72.94, -11.49, -76.33, -17.75, -81.43, -21.88, -86.69, -24.70 } },
    };
    for (const auto& c : cases)
        for (const auto quality : { RenderQuality::Normal, RenderQuality::High })
        {
            const auto now = test::stageHarmonics (c.stage, quality);
            for (std::size_t h = 0; h < c.before.size(); ++h)
            {
                if (c.before[h] > -80.0)
                {
                    EXPECT_NEAR (now[h], c.before[h], 1.0) << test::stageName (c.stage) << ", harmonic " << h + 1
                                                           << (quality == RenderQuality::High ? ", High" : ", Normal");
                }
            }
        }
}

// Driven hard on a high sine, the stages used to fold their harmonics back
// to -41 dB (filter drive and distortion at E6) and -32 dB (multiband
// saturator, every band at full drive); at twice the rate (four times in
// High) they stay far below.
TEST (AntiAliasing, DrivenStagesNoLongerFoldBack)
{
    struct Case
    {
        test::SaturatingStage stage;
        RenderQuality quality;
        double limit;
    };
    const Case cases[] = {
        { test::SaturatingStage::FilterDrive, RenderQuality::Normal, -75.0 },
        { test::SaturatingStage::Distortion, RenderQuality::Normal, -75.0 },
        { test::SaturatingStage::FilterDrive, RenderQuality::High, -110.0 },
        { test::SaturatingStage::Distortion, RenderQuality::High, -110.0 },
        { test::SaturatingStage::MultibandSaturator, RenderQuality::Normal, -40.0 },
        { test::SaturatingStage::MultibandSaturator, RenderQuality::High, -60.0 },
    };
    for (const auto& c : cases)
        EXPECT_LT (test::stageAliasing (c.stage, kE6, c.quality), c.limit)
            << test::stageName (c.stage) << (c.quality == RenderQuality::High ? ", High" : ", Normal");
}

// The half-band design the doubled-rate stages use: flat to 0.21 of the
// doubled rate, at least 74 dB down from 0.29 (three sections) and 119 dB
// (five, the High voice's way back down).
TEST (AntiAliasing, HalfbandFiltersPassTheBandAndStopItsMirror)
{
    const auto response = [] (const auto& coefficients, double f)
    {
        const std::complex<double> z1 = std::polar (1.0, -2.0 * 3.14159265358979323846 * f);
        std::complex<double> chain0 = 1.0, chain1 = 1.0;
        for (std::size_t i = 0; i < coefficients.size(); ++i)
            (i % 2 == 0 ? chain0 : chain1) *= (coefficients[i] + z1 * z1) / (1.0 + coefficients[i] * z1 * z1);
        return 20.0 * std::log10 (std::abs (0.5 * (chain0 + z1 * chain1)));
    };
    const auto check = [&] (const auto& coefficients, double passEdge, double stopEdge, double stopDb)
    {
        for (double f = 0.0; f <= passEdge; f += 0.001)
            EXPECT_NEAR (response (coefficients, f), 0.0, 0.001) << f;
        for (double f = stopEdge; f <= 0.5; f += 0.001)
            EXPECT_LT (response (coefficients, f), stopDb) << f;
    };
    check (HalfbandIirDesign<3>::coefficients(), 0.21, 0.29, -74.0);
    check (HalfbandIirDesign<5>::coefficients(), 0.215, 0.285, -119.0);
}

// Through a region with nothing in it the band comes back at its level
// (delayed by about a sample and a half) up to 20 kHz at 48 kHz.
TEST (AntiAliasing, AnEmptyRegionKeepsTheBandFlat)
{
    for (const double frequency : { 50.0, 1000.0, 10000.0, 19000.0 })
    {
        TwiceRateRegion region;
        std::vector<float> left (48000), right (48000);
        for (std::size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = static_cast<float> (0.5 * std::sin (2.0 * 3.14159265358979323846 * frequency * static_cast<double> (i) / 48000.0));
        region.process (left.data(), right.data(), static_cast<int> (left.size()), [] (float*, int) {});
        const std::vector<float> settled (left.begin() + 4800, left.end());
        EXPECT_NEAR (test::harmonicLevels (settled, 48000.0, frequency, 1)[0], 20.0 * std::log10 (0.5), 0.02) << frequency << " Hz";
        EXPECT_EQ (left, right);
    }
}

// A note keeps the quality it started in; the next note takes the new one.
TEST (AntiAliasing, QualityChangesReachOnlyNotesStartedAfterThem)
{
    SynthEngine engine;
    engine.prepare (48000.0, 256);
    engine.noteOn (1, 60, 0.8f);
    engine.setQuality (RenderQuality::High);
    engine.noteOn (1, 64, 0.8f);

    std::vector<float> left (256), right (256);
    float* channels[] = { left.data(), right.data() };
    engine.render (channels, 2, 256);
    int normal = 0, high = 0;
    for (int v = 0; v < 32; ++v)
        if (! engine.voicePool()[v].isIdle())
            (engine.voicePool()[v].quality() == RenderQuality::High ? high : normal) += 1;
    EXPECT_EQ (normal, 1);
    EXPECT_EQ (high, 1);
    for (const float s : left)
        ASSERT_TRUE (std::isfinite (s));
}
