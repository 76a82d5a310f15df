// Bright notes without digital grit: partials above Nyquist must not fold
// back onto the notes, in the oscillators nor in the saturating stages, in
// either quality. Measured on the real engine (one voice, a held note; see
// support/AliasingProbe).
#include "dsp/FactoryWavetables.h"
#include "dsp/HalfbandIir.h"
#include "dsp/TwiceRateRegion.h"
#include "engine/SynthEngine.h"
#include "support/Aliasing.h"
#include "support/AliasingProbe.h"
#include "support/EngineRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

using namespace plumora;

namespace
{
constexpr int kE6 = 88, kE7 = 100, kC8 = 108;

test::AliasingSound tableSound (const char* table) { return { table, test::AliasingSound::Table, table, 0.15f, true }; }
const test::AliasingSound kSuperSaw { "SuperSaw", test::AliasingSound::SuperSaw, {}, 0.15f, true };
const test::AliasingSound kSquareSub { "Square sub", test::AliasingSound::SquareSub, {}, 0.15f, true };
constexpr int kC3 = 48, kE4 = 64, kE5 = 76;

// A sound held at a note in a quality, and the most it may alias there.
struct HeldNoteLimit
{
    test::AliasingSound sound;
    int note;
    RenderQuality quality;
    double limit;
};

void expectWithinLimits (std::initializer_list<HeldNoteLimit> cases)
{
    for (const auto& c : cases)
    {
        std::string what = c.sound.name;
        if (c.sound.kind == test::AliasingSound::PhaseFm)
            what += " x" + std::to_string (c.sound.modulatorRatio) + ", depth " + std::to_string (c.sound.fmDepth);
        EXPECT_LT (test::measureAliasing (c.sound, c.note, c.quality), c.limit)
            << what << " at " << test::noteName (c.note) << (c.quality == RenderQuality::High ? ", High" : ", Normal");
    }
}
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
    expectWithinLimits ({
        { kSuperSaw, kE6, RenderQuality::Normal, -80.0 },  { kSuperSaw, kE7, RenderQuality::Normal, -80.0 },
        { kSuperSaw, kC8, RenderQuality::Normal, -80.0 },  { kSuperSaw, kC8, RenderQuality::High, -90.0 },
        { tableSound ("factory:saw"), kE7, RenderQuality::Normal, -70.0 },
        { tableSound ("factory:saw"), kC8, RenderQuality::Normal, -60.0 },
        { tableSound ("factory:saw"), kE7, RenderQuality::High, -90.0 },
        { tableSound ("factory:square"), kE7, RenderQuality::Normal, -70.0 },
        { tableSound ("factory:vocal"), kE7, RenderQuality::Normal, -70.0 },
        { tableSound ("factory:ppg_digital"), kE7, RenderQuality::Normal, -70.0 },
        { tableSound ("factory:ppg_digital"), kC8, RenderQuality::High, -90.0 },
    });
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
    expectWithinLimits ({
        { fm ("factory:saw", 1.0f, 0.25f), kE4, RenderQuality::Normal, -60.0 },
        { fm ("factory:saw", 1.0f, 0.25f), kE4, RenderQuality::High, -80.0 },
        { fm ("factory:sine", 1.0f, 0.5f), kE7, RenderQuality::Normal, -60.0 },
        { fm ("factory:fm_bell", 3.0f, 0.06f), kE7, RenderQuality::Normal, -60.0 },
    });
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

// Full drive on a sine, up the keyboard: the filter's drive, the distortion
// and the multiband saturator stay clean to the top. (Before their curves
// were averaged between samples, Normal folded back to -49 dB at E7 in the
// filter drive and the distortion and to -40 dB in the multiband saturator;
// High to -64 and -48 dB at C8.)
TEST (AntiAliasing, FullDriveStagesStayCleanToTheTop)
{
    struct Limits
    {
        RenderQuality quality;
        double throughE7, atC8;
    };
    const Limits limits[] = { { RenderQuality::Normal, -60.0, -50.0 }, { RenderQuality::High, -80.0, -70.0 } };
    for (const auto stage : { test::SaturatingStage::FilterDrive, test::SaturatingStage::Distortion, test::SaturatingStage::MultibandSaturator })
        for (const auto& limit : limits)
            for (const int note : test::aliasingNotes())
                EXPECT_LT (test::stageAliasing (stage, note, limit.quality), note < kC8 ? limit.throughE7 : limit.atC8)
                    << test::stageName (stage) << " at " << test::noteName (note)
                    << (limit.quality == RenderQuality::High ? ", High" : ", Normal");
}

namespace
{
std::vector<float> playSine (int note, const std::function<void (SynthEngine&)>& set, const std::function<void (SynthEngine&, int block)>& perBlock,
                             double seconds)
{
    SynthEngine engine;
    engine.prepare (48000.0, 512);
    for (const auto& [id, value] : std::initializer_list<std::pair<ParamID, float>> {
             { ParamID::osc1_unison, 1 }, { ParamID::osc1_drift_amt, 0 }, { ParamID::osc2_level, 0 }, { ParamID::osc1_level, 1 },
             { ParamID::sub_level, 0 }, { ParamID::noise_level, 0 }, { ParamID::pick_attack, 0 }, { ParamID::filt_type, 0 },
             { ParamID::dist_bypass, 1 }, { ParamID::autofilter_bypass, 1 }, { ParamID::chorus_bypass, 1 },
             { ParamID::mbsat_bypass, 1 }, { ParamID::delay_bypass, 1 }, { ParamID::reverb_bypass, 1 }, { ParamID::eq_bypass, 1 },
             { ParamID::amp_attack, 0.001f }, { ParamID::amp_sustain, 1 }, { ParamID::osc_warmth, 0 }, { ParamID::note_bloom_rate, 30 } })
        engine.setParameter (id, value);
    engine.setWavetable (0, makeFactoryWavetable ("factory:sine"), "factory:sine");
    set (engine);
    engine.noteOn (1, note, 1.0f);
    std::vector<float> left (512), right (512), kept;
    float* channels[] = { left.data(), right.data() };
    for (int block = 0; block < static_cast<int> (seconds * 48000.0 / 512); ++block)
    {
        perBlock (engine, block);
        engine.render (channels, 2, 512);
        kept.insert (kept.end(), left.begin(), left.end());
    }
    return kept;
}

float largestStep (const std::vector<float>& x, std::size_t from)
{
    float largest = 0.0f;
    for (std::size_t i = from + 1; i < x.size(); ++i)
        largest = std::max (largest, std::abs (x[i] - x[i - 1]));
    return largest;
}
} // namespace

// The averaged curve delays its dry share with its shaped share: a quiet
// sine, where the distortion is a straight line, comes out at one level
// whatever the mix, up to 10 kHz. A dry share left undelayed would dip the
// half mix by combing with the shaped one.
TEST (AntiAliasing, DistortionMixStaysInStepWithTheAveragedCurve)
{
    for (const int note : { 100, 112, 124 }) // 2.6, 5.3 and 10.5 kHz
    {
        std::vector<double> levels;
        for (const float mix : { 0.0f, 0.5f, 1.0f })
        {
            const auto out = playSine (note, [mix] (SynthEngine& e)
            {
                e.setParameter (ParamID::osc1_level, 0.001f);
                e.setParameter (ParamID::dist_bypass, 0.0f);
                e.setParameter (ParamID::dist_drive, 1.0f);
                e.setParameter (ParamID::dist_mix, mix);
            }, [] (SynthEngine&, int) {}, 1.0);
            const std::vector<float> settled (out.begin() + 9600, out.end());
            levels.push_back (test::harmonicLevels (settled, 48000.0, 440.0 * std::exp2 ((note - 69) / 12.0), 1)[0]);
        }
        EXPECT_NEAR (levels[1], levels[0], 0.05) << test::noteName (note) << ", half mix against dry";
        EXPECT_NEAR (levels[2], levels[0], 0.05) << test::noteName (note) << ", wet against dry";
    }
}

// Averaging a curve between samples droops its top end (0.5 dB at 10 kHz
// at twice the rate); the lift after it makes that up. A quiet sine, where
// the curves are straight lines, keeps its level through each driven stage
// (the filter's drive multiplies it by 10^(24/20)).
TEST (AntiAliasing, AveragedStagesKeepTheirTopEnd)
{
    struct Case
    {
        const char* name;
        std::function<void (SynthEngine&, float drive)> set;
        double gainDb;
    };
    const Case cases[] = {
        { "distortion", [] (SynthEngine& e, float drive)
          {
              e.setParameter (ParamID::dist_bypass, 0.0f);
              e.setParameter (ParamID::dist_drive, drive);
          }, 0.0 },
        { "filter drive", [] (SynthEngine& e, float drive)
          {
              e.setParameter (ParamID::filt_type, 1.0f);
              e.setParameter (ParamID::filt_cutoff, 20000.0f);
              e.setParameter (ParamID::filt_drive, drive);
          }, 24.0 },
    };
    for (const auto& c : cases)
        for (const int note : { 112, 124 }) // 5.3 and 10.5 kHz
        {
            double levels[2];
            for (const int driven : { 0, 1 })
            {
                const auto out = playSine (note, [&] (SynthEngine& e)
                {
                    e.setParameter (ParamID::osc1_level, 0.001f);
                    c.set (e, driven == 1 ? 1.0f : 0.0f);
                }, [] (SynthEngine&, int) {}, 1.0);
                const std::vector<float> settled (out.begin() + 9600, out.end());
                levels[driven] = test::harmonicLevels (settled, 48000.0, 440.0 * std::exp2 ((note - 69) / 12.0), 1)[0];
            }
            EXPECT_NEAR (levels[1] - levels[0], c.gainDb, 0.1) << c.name << " at " << test::noteName (note);
        }
}

// Where the averaged curve takes over as the drive rises the sound moves
// without a click: the largest step between samples stays that of the
// sound at a steady drive.
TEST (AntiAliasing, MovingDrivesMakeNoClick)
{
    struct Case
    {
        const char* name;
        ParamID drive;
        std::function<void (SynthEngine&)> set;
    };
    const Case cases[] = {
        { "filter drive", ParamID::filt_drive, [] (SynthEngine& e) { e.setParameter (ParamID::filt_type, 1.0f); e.setParameter (ParamID::filt_cutoff, 20000.0f); } },
        { "distortion", ParamID::dist_drive, [] (SynthEngine& e) { e.setParameter (ParamID::dist_bypass, 0.0f); } },
        { "multiband saturator", ParamID::mbsat_mid_drive, [] (SynthEngine& e)
          {
              e.setParameter (ParamID::mbsat_bypass, 0.0f);
              e.setParameter (ParamID::mbsat_mix, 1.0f);
          } },
    };
    constexpr int kNote = 88; // E6, 1.3 kHz
    constexpr int kBlocks = 94; // a second
    for (const auto& c : cases)
    {
        float steady = 0.0f;
        for (const float drive : { 0.0f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 1.0f })
            steady = std::max (steady, largestStep (playSine (kNote, [&] (SynthEngine& e) { c.set (e); e.setParameter (c.drive, drive); },
                                                                [] (SynthEngine&, int) {}, 0.5), 4800));
        const auto sweep = playSine (kNote, c.set, [&] (SynthEngine& e, int block) { e.setParameter (c.drive, static_cast<float> (block) / kBlocks); }, 1.0);
        EXPECT_LT (largestStep (sweep, 4800), steady * 1.05f) << c.name << ", drive rising from 0 to 1";
    }
}

// The averaged stages remember their last samples across blocks: a host's
// buffer size changes nothing, bit for bit.
TEST (AntiAliasing, DrivenStagesSoundAlikeAtAnyBufferSize)
{
    const auto render = [] (RenderQuality quality, int blockSize)
    {
        SynthEngine engine;
        engine.prepare (48000.0, 4096);
        engine.setQuality (quality);
        engine.setWavetable (0, makeFactoryWavetable ("factory:saw"), "factory:saw");
        for (const auto& [id, value] : std::initializer_list<std::pair<ParamID, float>> {
                 { ParamID::filt_type, 2 }, { ParamID::filt_cutoff, 8000 }, { ParamID::filt_drive, 0.8f }, { ParamID::dist_bypass, 0 },
                 { ParamID::dist_drive, 0.3f }, { ParamID::dist_mix, 0.5f }, { ParamID::mbsat_bypass, 0 }, { ParamID::mbsat_mix, 0.6f },
                 { ParamID::mbsat_low_drive, 0.1f }, { ParamID::mbsat_mid_drive, 1 }, { ParamID::mbsat_high_drive, 0.5f } })
            engine.setParameter (id, value);
        engine.noteOn (1, 76, 1.0f);
        return test::renderLeft (engine, 0.5, 48000.0, blockSize);
    };
    for (const auto quality : { RenderQuality::Normal, RenderQuality::High })
    {
        const auto small = render (quality, 64);
        const auto large = render (quality, 4096);
        const std::size_t common = std::min (small.size(), large.size());
        ASSERT_GT (common, 20000u);
        EXPECT_TRUE (std::equal (small.begin(), small.begin() + static_cast<std::ptrdiff_t> (common), large.begin()))
            << (quality == RenderQuality::High ? "High" : "Normal");
    }
}
