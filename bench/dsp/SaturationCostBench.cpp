// What averaging the driven curves between samples costs, against the plain
// curves they replace, in one run: items are stereo frames at 48 kHz, the
// doubled-rate regions included.
#include "dsp/AveragedTanhShaper.h"
#include "dsp/Distortion.h"
#include "dsp/MultibandSaturator.h"
#include "dsp/TwiceRateRegion.h"

#include "BenchNoise.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace
{
constexpr int kBlockSize = 512;
constexpr double kRate = 48000.0;

// The voice's distortion at full drive inside its region; argument 0: the
// plain curve (as before), 1: the averaged curve.
void voiceDistortionFullDrive (benchmark::State& state)
{
    const bool averaged = state.range (0) == 1;
    plumora::Distortion distortion;
    distortion.settings = { 1.0f, 1.0f, false };
    const auto shape = distortion.curve();
    const plumora::TanhCurve curve { 1.0f - shape.mix, shape.mix * shape.inverseD, shape.d, 0.0f };
    plumora::DrivenTwiceRateRegion region;
    const auto inputLeft = plumora::bench::noiseBlock (kBlockSize, 1, 0.5f), inputRight = plumora::bench::noiseBlock (kBlockSize, 2, 0.5f);
    auto left = inputLeft, right = inputRight;
    for (auto _ : state)
    {
        left = inputLeft;
        right = inputRight;
        region.process (left.data(), right.data(), kBlockSize, [&] (float* lanes, int steps)
        {
            if (averaged)
            {
                region.shaper.capture (lanes, steps);
                region.shaper.blend (lanes, steps, curve, 1.0f);
            }
            else
                distortion.process (lanes, 4 * steps);
        });
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.SetItemsProcessed (state.iterations() * kBlockSize);
}
BENCHMARK (voiceDistortionFullDrive)->ArgName ("averaged")->Arg (0)->Arg (1);

// Runs process at 2^depth times the rate, through nested regions as the
// effect chain does.
template <class Process>
void atMultiple (plumora::TwiceRateRegion* regions, int depth, float* left, float* right, int numSamples, Process& process)
{
    if (depth == 0)
    {
        process (left, right, numSamples);
        return;
    }
    regions->process (left, right, numSamples, [&] (float* lanes, int steps)
    {
        float l[2 * plumora::TwiceRateRegion::kMaxSteps], r[2 * plumora::TwiceRateRegion::kMaxSteps];
        for (int n = 0; n < steps; ++n)
        {
            l[2 * n] = lanes[4 * n];
            l[2 * n + 1] = lanes[4 * n + 1];
            r[2 * n] = lanes[4 * n + 2];
            r[2 * n + 1] = lanes[4 * n + 3];
        }
        atMultiple (regions + 1, depth - 1, l, r, 2 * steps, process);
        for (int n = 0; n < steps; ++n)
        {
            lanes[4 * n] = l[2 * n];
            lanes[4 * n + 1] = l[2 * n + 1];
            lanes[4 * n + 2] = r[2 * n];
            lanes[4 * n + 3] = r[2 * n + 1];
        }
    });
}

// The multiband saturator with all three bands driven, at a multiple of the
// rate: a light drive (0.1) and full drive, at twice, four and eight times
// the rate. The bands' curves are averaged at any drive; when the rows were
// first written, 0.1 still ran the plain curve (which costs the same at any
// drive), so "averaged: 0" at twice and four times the rate was the cost
// of the plain curves in Normal and High then.
void multibandSaturatorAllBandsDriven (benchmark::State& state)
{
    const int depth = static_cast<int> (state.range (0));
    const float drive = state.range (1) == 1 ? 1.0f : 0.1f;
    plumora::MultibandSaturator saturator;
    saturator.prepare (kRate * (1 << depth));
    saturator.settings = { drive, drive, drive, 1.0f, 1.0f, 1.0f, 1.0f, false };
    std::array<plumora::TwiceRateRegion, 3> regions;
    const auto inputLeft = plumora::bench::noiseBlock (kBlockSize, 1, 0.5f), inputRight = plumora::bench::noiseBlock (kBlockSize, 2, 0.5f);
    auto left = inputLeft, right = inputRight;
    auto process = [&] (float* l, float* r, int n) { saturator.process (l, r, n); };
    for (auto _ : state)
    {
        left = inputLeft;
        right = inputRight;
        atMultiple (regions.data(), depth, left.data(), right.data(), kBlockSize, process);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.SetItemsProcessed (state.iterations() * kBlockSize);
}
BENCHMARK (multibandSaturatorAllBandsDriven)
    ->ArgNames ({ "doublings", "averaged" })
    ->Args ({ 1, 0 })  // Normal before
    ->Args ({ 2, 0 })  // High before
    ->Args ({ 2, 1 })  // Normal after
    ->Args ({ 3, 1 }); // High after
} // namespace
