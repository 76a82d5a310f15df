// The unison copies' pitch drift as copies start and stop playing.
#include "dsp/FactoryWavetables.h"
#include "dsp/UnisonOscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace plumora;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
} // namespace

// Only the playing copies' drift is taken each block; a copy that starts to
// play mid-note (unison raised) drifts from where it would have been had it
// played all along.
TEST (UnisonOscillatorDrift, ACopyThatStartsToPlayDriftsFromWhereItWouldHaveBeen)
{
    const auto table = makeFactoryWavetable ("factory:saw");
    UnisonOscillator always, later, partnerA, partnerB;
    for (auto* o : { &always, &later, &partnerA, &partnerB })
        o->prepare (kRate);
    std::uint32_t stateA = 99, stateB = 99;
    startOscillatorPair (always, partnerA, stateA);
    startOscillatorPair (later, partnerB, stateB);
    OscillatorSettings settings;
    settings.table = table.get();
    settings.driftCents = 50.0f;
    settings.driftRateHz = 3.0f;
    settings.unison = 8;
    std::vector<float> left (kBlock), right (kBlock);
    const auto cycle = [] (float phase) { return phase - std::floor (phase); };
    for (int block = 0; block < 60; ++block)
    {
        auto laterSettings = settings;
        laterSettings.unison = block < 40 ? 2 : 8;
        std::vector<float> before;
        for (int copy = 0; copy < 8; ++copy)
            before.insert (before.end(), { always.phaseOf (copy), later.phaseOf (copy) });
        always.render (left.data(), right.data(), kBlock, settings);
        later.render (left.data(), right.data(), kBlock, laterSettings);
        // The pitch each copy played this block: how far its phase moved.
        for (int copy = 2; copy < 8 && block >= 40; ++copy)
        {
            const auto k = static_cast<std::size_t> (2 * copy);
            const float apart = (later.phaseOf (copy) - before[k + 1]) - (always.phaseOf (copy) - before[k]);
            EXPECT_NEAR (cycle (apart + 0.5f) - 0.5f, 0.0f, 1.0e-4) << "copy " << copy << ", block " << block;
        }
    }
    for (int copy = 0; copy < 8; ++copy)
        EXPECT_EQ (later.driftOf (copy), always.driftOf (copy)) << copy;
}
