// The curves averaged between samples against aliasing: the mean of the
// curve over each step, accurate where the plain quotient of antiderivatives
// falls apart (a step near zero), and finite and in range for any input.
#include "dsp/AveragedTanh.h"
#include "dsp/AveragedTanhShaper.h"
#include "dsp/SaturatorBandCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace plumora;

namespace
{
double logCosh (double u)
{
    u = std::abs (u);
    return u - std::log (2.0) + std::log1p (std::exp (-2.0 * u));
}

// The mean of tanh over [a, b] in double; for short steps the midpoint
// value with its second-order term, where the quotient would cancel.
double referenceMean (double a, double b)
{
    if (std::abs (b - a) < 1.0e-4)
    {
        const double t = std::tanh (0.5 * (a + b));
        return t - (b - a) * (b - a) / 12.0 * t * (1.0 - t * t);
    }
    return (logCosh (b) - logCosh (a)) / (b - a);
}

float meanOf (float a, float b) { return averagedTanh::mean (averagedTanh::flushTiny (a), averagedTanh::flushTiny (b)); }

bool isClean (float x) { return std::isfinite (x) && std::fpclassify (x) != FP_SUBNORMAL; }
} // namespace

// Standing inputs, silence, tiny and huge steps: the mean is what it should
// be, never NaN, never a denormal. (The plain quotient gives 0/0 for a
// standing input and loses every digit for a step of 1e-6.)
TEST (AveragedTanh, MeanIsAccurateWhereTheQuotientIsIllConditioned)
{
    struct Case
    {
        const char* name;
        float from, to;
    };
    const Case cases[] = {
        { "silence", 0.0f, 0.0f },
        { "DC at 0.3", 0.3f, 0.3f },
        { "DC at -5", -5.0f, -5.0f },
        { "DC far in saturation", 60.0f, 60.0f },
        { "denormal input", 1.0e-40f, 1.0e-40f },
        { "tiny step at zero", 0.0f, 1.0e-7f },
        { "tiny step across zero", -3.0e-7f, 2.0e-7f },
        { "tiny step at the knee", 0.9f, 0.9f + 1.0e-6f },
        { "tiny step in saturation", 7.0f, 7.0f - 1.0e-6f },
        { "step just short of 1", 0.25f, 1.2499f },
        { "step just over 1", 0.25f, 1.2501f },
        { "full swing", -16.0f, 16.0f },
        { "huge swing", -1.0e4f, 1.0e4f },
        { "huge, standing", 1.0e4f, 1.0e4f },
        // Where the short-step form stops taking the step or the level into
        // its polynomials.
        { "half step just under 1e-7", 0.5f, 0.5f + 1.9e-7f },
        { "half step just over 1e-7", 0.5f, 0.5f + 2.1e-7f },
        { "tiny level, whole step", 1.0e-7f, -0.9f },
        { "tiny levels, tiny step", 3.0e-20f, 3.5e-20f },
        { "step of exactly 1", -0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        const float mean = meanOf (c.from, c.to);
        EXPECT_TRUE (isClean (mean) || mean == 0.0f) << c.name << ": " << mean;
        EXPECT_NEAR (mean, referenceMean (c.from, c.to), 2.0e-6) << c.name;
    }
}

TEST (AveragedTanh, MeanIsAccurateAcrossRandomStepsAndScales)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f), decades (-8.0f, 1.5f);
    double worst = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        const float from = unit (random) * std::pow (10.0f, decades (random) + 0.5f);
        const float to = from + std::copysign (std::pow (10.0f, decades (random)), unit (random));
        worst = std::max (worst, std::abs (meanOf (from, to) - referenceMean (from, to)));
    }
    EXPECT_LT (worst, 2.0e-6);
}

// Relative to the mean itself, quiet signals included: within a few float
// roundings over the steps the short-step form takes, across the curve. (The
// reference is the identity mean = atanh (tanh m tanh h) / h, m the step's
// midpoint and h half its length, in double: the quotient of log cosh
// loses the digits of a tiny mean even there.)
TEST (AveragedTanh, MeanKeepsFloatPrecisionOnShortSteps)
{
    const auto exactMean = [] (double a, double b) {
        const double m = 0.5 * (a + b), h = 0.5 * (b - a);
        return h == 0.0 ? std::tanh (m) : std::atanh (std::tanh (m) * std::tanh (h)) / h;
    };
    std::mt19937 random (5);
    std::uniform_real_distribution<float> level (-20.0f, 20.0f), step (-1.0f, 1.0f), decades (-12.0f, 0.0f);
    double worst = 0.0;
    for (int i = 0; i < 200000; ++i)
    {
        const float scale = i % 2 == 0 ? 1.0f : std::pow (10.0f, decades (random));
        const float from = scale * level (random) / 20.0f * (i % 4 < 2 ? 20.0f : 1.0f);
        const float to = from + scale * step (random);
        const double reference = exactMean (from, to);
        if (std::abs (reference) > 1.0e-3 * scale)
            worst = std::max (worst, std::abs (meanOf (from, to) - reference) / std::abs (reference));
    }
    EXPECT_LT (worst, 1.0e-6);
}

// The two ways of computing the mean meet without a step where they hand over.
TEST (AveragedTanh, MeanIsContinuousWhereItsFormsMeet)
{
    for (const float from : { -3.0f, -0.4f, 0.0f, 0.7f, 2.5f })
        for (const float sign : { -1.0f, 1.0f })
        {
            const float shorter = meanOf (from, from + sign * 0.99999f);
            const float longer = meanOf (from, from + sign * 1.00001f);
            EXPECT_NEAR (shorter, longer, 1.0e-5f) << from << (sign > 0 ? " up" : " down");
        }
}

// A block's means take the short form for all and gather the long steps,
// or the other way round when most steps are long; each step's value is
// the same either way, whatever the mix (none, a few, most, all long).
TEST (AveragedTanh, BlockMeansMatchEachStepsMeanWhateverTheMix)
{
    std::mt19937 random (3);
    std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
    for (const float longShare : { 0.0f, 0.05f, 0.5f, 0.6f, 0.95f, 1.0f })
        for (const int count : { 1, 7, 64, 128 })
        {
            std::vector<float> u (static_cast<std::size_t> (count) + 1);
            u[0] = 3.0f * unit (random);
            for (std::size_t i = 1; i < u.size(); ++i)
            {
                const bool isLong = (unit (random) + 1.0f) * 0.5f < longShare;
                u[i] = isLong ? std::copysign (1.5f + 6.0f * std::abs (unit (random)), -u[i - 1]) : u[i - 1] + 0.9f * unit (random);
            }
            std::vector<float> y (static_cast<std::size_t> (count));
            averagedTanh::means<128> (u.data(), y.data(), count);
            for (std::size_t i = 0; i < y.size(); ++i)
                EXPECT_EQ (y[i], averagedTanh::mean (u[i], u[i + 1])) << "long share " << longShare << ", count " << count << ", step " << i;
        }
}

namespace
{
// Region lanes of one step per sample: left, left later, right, right later.
std::vector<float> lanesOf (const std::vector<float>& samples)
{
    std::vector<float> lanes;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2)
        lanes.insert (lanes.end(), { samples[i], samples[i + 1], samples[i], samples[i + 1] });
    return lanes;
}
} // namespace

// What the distortion gives the averaged stage: DC comes out as the plain
// curve's value, silence as silence, huge and infinite values stay bounded,
// and a NaN passes without poisoning what follows.
TEST (AveragedTanhShaper, BadAndStandingInputsGiveSafeOutput)
{
    const TanhCurve distortion { 0.0f, 1.0f / 16.0f, 16.0f, 0.0f };
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<float> input;
        float expectLast;
        std::size_t firstClean = 0; // a NaN reaches the samples averaged with it
    };
    const Case cases[] = {
        { "silence", std::vector<float> (64, 0.0f), 0.0f },
        { "DC", std::vector<float> (64, 0.02f), std::tanh (0.32f) / 16.0f },
        { "tiny steps", { 0.1f, 0.1f + 1e-7f, 0.1f + 2e-7f, 0.1f + 3e-7f }, std::tanh (1.6f) / 16.0f },
        { "huge values", { 1e30f, -1e30f, 1e30f, 1e30f, 1e30f, 1e30f }, 1.0f / 16.0f },
        { "infinities", { inf, -inf, inf, inf, inf, inf }, 1.0f / 16.0f },
        { "a NaN, then DC", { nan, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f }, std::tanh (8.0f) / 16.0f, 8 },
    };
    for (const auto& c : cases)
    {
        AveragedTanhShaper shaper;
        auto lanes = lanesOf (c.input);
        const int steps = static_cast<int> (lanes.size() / 4);
        shaper.capture (lanes.data(), steps);
        shaper.blend (lanes.data(), steps, distortion, 1.0f);
        // Within the ceiling, and the lift against the droop's headroom
        // for a swing at Nyquist.
        const float lift = 3.0f - std::sqrt (8.0f), ceiling = (1.0f + lift) / (1.0f - lift) / 16.0f;
        for (std::size_t i = c.firstClean; i < lanes.size(); ++i)
            EXPECT_TRUE (std::isfinite (lanes[i]) && std::abs (lanes[i]) <= ceiling + 1e-6f) << c.name << " at " << i;
        EXPECT_NEAR (lanes.back(), c.expectLast, 1e-6f) << c.name;
        EXPECT_EQ (lanes[lanes.size() - 1], lanes[lanes.size() - 3]) << c.name << ": both channels alike";
    }
}

// A hard-driven wave with edges: most steps short, a few long, in any mix
// within a call. Each output is the lifted mean over its step, whichever
// form the step takes.
TEST (AveragedTanhShaper, EveryStepGetsItsMeanWhateverItsLength)
{
    const TanhCurve drive { 0.0f, 0.5f, 12.0f, 0.1f };
    std::vector<float> input;
    for (int i = 0; i < 257; ++i)
        input.push_back (0.8f * std::sin (0.05f * i) + (i % 40 < 20 ? 0.3f : -0.3f) + (i % 97 == 0 ? 0.2f : 0.0f));
    auto lanes = lanesOf (input);
    const int steps = static_cast<int> (lanes.size() / 4);
    AveragedTanhShaper shaper;
    // Calls of different lengths, as the region gives them.
    for (int start = 0, size = 1; start < steps; start += size, size = size % 64 + 13)
    {
        const int count = std::min (size, steps - start);
        shaper.capture (lanes.data() + 4 * start, count);
        shaper.blend (lanes.data() + 4 * start, count, drive, 1.0f);
    }
    const double lift = 3.0 - std::sqrt (8.0);
    double previous = 0.0;
    int longSteps = 0;
    for (std::size_t i = 0; i < 2 * static_cast<std::size_t> (steps); ++i)
    {
        const double from = i == 0 ? drive.offset : drive.gain * input[i - 1] + drive.offset;
        const double to = drive.gain * input[i] + drive.offset;
        longSteps += std::abs (to - from) > 1.0 ? 1 : 0;
        const double mean = drive.wet * referenceMean (from, to);
        const double expected = (mean - lift * previous) / (1.0 - lift);
        previous = mean;
        EXPECT_NEAR (lanes[4 * (i / 2) + i % 2], expected, 2.0e-6) << "sample " << i << ", step " << to - from;
    }
    EXPECT_GT (longSteps, 8);
}

// Idle while the drive was low, the shaper wakes up with the samples it then
// sees, not with those it saw last: a drive raised at once makes no glitch.
TEST (AveragedTanhShaper, WakesUpWithoutAGlitch)
{
    const TanhCurve distortion { 0.0f, 1.0f / 16.0f, 16.0f, 0.0f };
    AveragedTanhShaper shaper;
    auto before = lanesOf (std::vector<float> (8, -0.8f));
    shaper.capture (before.data(), 4);
    shaper.blend (before.data(), 4, distortion, 1.0f);
    shaper.idle();

    auto after = lanesOf (std::vector<float> (8, 0.8f));
    shaper.capture (after.data(), 4);
    shaper.blend (after.data(), 4, distortion, 1.0f);
    for (const float y : after)
        EXPECT_NEAR (y, std::tanh (12.8f) / 16.0f, 1e-6f);
}

namespace
{
// The band curve's mean over a step by fine numerical integration.
double integratedMean (const SaturatorBandCurve& curve, float from, float to)
{
    if (from == to)
        return curve (from);
    constexpr int kSlices = 20000;
    double sum = 0.0;
    for (int i = 0; i < kSlices; ++i)
        sum += curve (static_cast<float> (from + (to - from) * (i + 0.5) / kSlices));
    return sum / kSlices;
}
} // namespace

// The averaged band curve is the mean of the plain curve over the step,
// whatever pieces of the lift and knee the step crosses, for drives on
// either side of where the knee moves into the lift's fade (2/3) and for
// mixed bands; a standing band gives the plain curve's value.
TEST (SaturatorBandCurve, AveragedCurveIsThePlainCurvesMeanOverEachStep)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<float> level (-1.2f, 1.2f), small (-0.02f, 0.02f);
    for (const float drive : { 0.05f, 0.3f, 2.0f / 3.0f, 0.8f, 1.0f })
        for (const float mix : { 1.0f, 0.4f })
        {
            const auto curve = SaturatorBandCurve::make (drive, mix);
            for (int i = 0; i < 300; ++i)
            {
                const float from = level (random);
                // Long steps, short ones, and some that stand still.
                const float to = i % 3 == 0 ? level (random) : (i % 3 == 1 ? from + small (random) : from);
                auto memory = curve.startAt (from);
                const float averaged = curve.averaged (memory, to);
                EXPECT_NEAR (averaged, integratedMean (curve, from, to), 2.0e-4)
                    << "drive " << drive << ", mix " << mix << ", from " << from << " to " << to;
            }
        }
}
