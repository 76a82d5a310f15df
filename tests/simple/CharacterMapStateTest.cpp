/*
 * Tests how a page of character maps drives the engine's mod matrix and parameters. Each block
 * stores steps, and each step holds parameter values and routings. Applying a step writes them
 * through the fixture's writer. The page keeps claims on the routings it added, so a later step,
 * reset or animation removes only those and leaves hand-made routings alone. Animation picks a
 * free mod source for the map's main parameter and sets that source's rate, depth or attack. Most
 * tests then render briefly and read host and engine values to check that the writes survive the
 * next parameter push.
 */
#include "simple/CharacterMapState.h"
#include "simple/SimpleChoices.h"
#include "support/Spectrum.h"
#include "SimpleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace plumora;

namespace
{
// Every step these tests build has the same name, so a test can tell steps apart only by what they
// set and route.
CharacterStep step (std::vector<ParameterSetting> params, std::vector<StepRouting> routings = {})
{
    return { "step", std::move (params), std::move (routings) };
}

// Wraps the steps in one map, "Test", with -1 as its last field, the same value every map in these
// tests uses.
CharacterMapState mapState (std::vector<CharacterStep> steps)
{
    return CharacterMapState (CharacterMap { "Test", std::move (steps), -1 });
}

// A page of one block on the map.
SimpleChoices block (std::vector<CharacterStep> steps)
{
    // The page holds only this map, so block index 0 in every test refers to it.
    std::vector<CharacterMap> maps;
    maps.push_back ({ "Test", std::move (steps), -1 });
    return SimpleChoices (std::move (maps));
}

// The engine's routings as (source, target) pairs, in list order.
std::vector<std::pair<ModSourceID, int>> connections (const std::vector<ModRouting>& routings)
{
    // Depth, scope and audio-rate flag are dropped here, so tests that care about them read
    // routings() by index.
    std::vector<std::pair<ModSourceID, int>> pairs;
    for (const auto& routing : routings)
        pairs.emplace_back (routing.source, routing.target);
    return pairs;
}

// The filter cutoff's index, the target number that routings carry; used by the pair comparisons
// below.
constexpr int cutoff = index (ParamID::filt_cutoff);
} // namespace

// Uses the processor, the writer, routings(), render and the host and engine value readers
// supplied by plumora::test::ProcessorFixture.
struct SimpleCharacterMapState : plumora::test::ProcessorFixture
{
    // Direct access to the matrix, so a test can add routings the page did not make and check that
    // the page never touches them.
    ModMatrix& matrix() { return processor.engine().modMatrix(); }

    // A tone-like map: two steps on cutoff and resonance, each with routings.
    SimpleChoices toneLike()
    {
        // Step 0 adds LFO1 onto cutoff (global, 0.5) and ModEnv1 onto resonance (per voice, 0.4).
        // Step 1 adds LFO2 onto the wavetable position. Later tests count on exactly these
        // sources.
        return block ({
            step ({ { ParamID::filt_cutoff, 2000.0f }, { ParamID::filt_reso, 0.3f } },
                  { { ModSourceID::lfo1, ParamID::filt_cutoff, 0.5f, ModScope::global },
                    { ModSourceID::modenv1, ParamID::filt_reso, 0.4f, ModScope::per_voice } }),
            step ({ { ParamID::filt_cutoff, 9000.0f }, { ParamID::filt_reso, 0.1f } },
                  { { ModSourceID::lfo2, ParamID::osc1_wt_pos, 0.3f, ModScope::global } }),
        });
    }
};

TEST_F (SimpleCharacterMapState, ParametersAreTheSortedUnionOfEveryStepsParameters)
{
    const auto state = mapState ({ step ({ { ParamID::reverb_mix, 0.1f }, { ParamID::filt_cutoff, 1.0f } }),
                                   step ({ { ParamID::osc1_wt_pos, 0.2f }, { ParamID::reverb_mix, 0.3f } }), {} });
    // The inputs reverb_mix, filt_cutoff, osc1_wt_pos and reverb_mix again give three entries: the
    // duplicate appears once, and the order follows the parameter order rather than the order the
    // steps list them.
    EXPECT_EQ (state.mapParameters, (std::vector<ParamID> { ParamID::osc1_wt_pos, ParamID::filt_cutoff, ParamID::reverb_mix }));
    // A fresh state has no step chosen and no animation running.
    EXPECT_EQ (state.currentStep, -1);
    EXPECT_FALSE (state.animating());
}

TEST_F (SimpleCharacterMapState, AStepReplacesOnlyTheRoutingsThePreviousStepAdded)
{
    // Two hand-made routings exist before the page acts. They must stay first and unchanged
    // through every step.
    matrix().addRouting (ModSourceID::lfo3, index (ParamID::master_vol), 0.2f, ModScope::global, false);
    matrix().addRouting (ModSourceID::macro2, index (ParamID::osc2_pan), 0.2f, ModScope::global, false);
    auto choices = toneLike();
    const std::vector<std::pair<ModSourceID, int>> handMade { { ModSourceID::lfo3, index (ParamID::master_vol) },
                                                              { ModSourceID::macro2, index (ParamID::osc2_pan) } };

    // Step 0 appends its routings after the hand-made ones, so entries 2 and 3 are the step's, and
    // entry 3 is ModEnv1 onto resonance.
    choices.applyStep (0, 0, writer);
    auto expected = handMade;
    expected.insert (expected.end(), { { ModSourceID::lfo1, cutoff }, { ModSourceID::modenv1, index (ParamID::filt_reso) } });
    EXPECT_EQ (connections (routings()), expected);
    EXPECT_EQ (routings()[3].scope, ModScope::per_voice);
    EXPECT_FLOAT_EQ (routings()[3].depth, 0.4f);
    EXPECT_FALSE (routings()[3].audioRate);

    // Moving to step 1 removes step 0's two routings and adds step 1's one. The hand-made pair is
    // untouched.
    choices.applyStep (0, 1, writer);
    expected = handMade;
    expected.push_back ({ ModSourceID::lfo2, index (ParamID::osc1_wt_pos) });
    EXPECT_EQ (connections (routings()), expected);

    choices.applyStep (0, 1, writer); // the same step again: no duplicates
    EXPECT_EQ (connections (routings()), expected);
    EXPECT_EQ (choices.block (0).currentStep, 1);
    // The claim count matches step 1's single routing even after it was applied twice.
    EXPECT_EQ (choices.routingClaims().heldBy (ClaimHolder::stepOf (0)).size(), 1u);

    // -1, 2 (one past the second and last step) and 1000 are all ignored: the current step and the
    // routings stay as they were.
    for (const int outside : { -1, 2, 1000 })
    {
        choices.applyStep (0, outside, writer);
        EXPECT_EQ (choices.block (0).currentStep, 1);
        EXPECT_EQ (connections (routings()), expected);
    }

    // Rendering runs the next blocks, which is where a value written only to the engine would be
    // overwritten by the host's.
    render (0.02); // the host parameters carry the step's values into the next blocks
    EXPECT_EQ (hostValue (ParamID::filt_cutoff), 9000.0f);
    EXPECT_EQ (engineValue (ParamID::filt_cutoff), 9000.0f);
    EXPECT_FLOAT_EQ (hostValue (ParamID::filt_reso), 0.1f);
}

// A preset made on this page already holds its steps' routings: stepping
// there again must not list them twice (doubling their depth). The routing
// the step took over was not the block's: its reset puts it back.
TEST_F (SimpleCharacterMapState, AStepTakesOverARoutingOfTheSameConnectionAndItsResetGivesItBack)
{
    // The first routing is the exact connection step 0 adds, with its own depth 0.9 and per-voice
    // scope. The second shares the source but not the target, so the step must leave it alone.
    matrix().addRouting (ModSourceID::lfo1, cutoff, 0.9f, ModScope::per_voice, false);                  // same connection as step 0's
    matrix().addRouting (ModSourceID::lfo1, index (ParamID::filt_reso), 0.2f, ModScope::global, false); // same source, other target
    auto choices = toneLike();

    // The step rewrites the matching entry in place instead of appending. The result is three
    // entries, not four, and entry 0 now carries the step's 0.5 and global scope.
    choices.applyStep (0, 0, writer);
    const std::vector<std::pair<ModSourceID, int>> expected { { ModSourceID::lfo1, cutoff },
                                                              { ModSourceID::lfo1, index (ParamID::filt_reso) },
                                                              { ModSourceID::modenv1, index (ParamID::filt_reso) } };
    EXPECT_EQ (connections (routings()), expected);
    EXPECT_FLOAT_EQ (routings()[0].depth, 0.5f) << "the step's depth and scope";
    EXPECT_EQ (routings()[0].scope, ModScope::global);

    // Reset gives entry 0 back its hand-made depth and scope and removes the ModEnv1 routing the
    // step added outright.
    choices.reset (0, writer);
    ASSERT_EQ (connections (routings()), (std::vector<std::pair<ModSourceID, int>> { { ModSourceID::lfo1, cutoff },
                                                                                    { ModSourceID::lfo1, index (ParamID::filt_reso) } }));
    EXPECT_FLOAT_EQ (routings()[0].depth, 0.9f) << "the hand-made routing as it was";
    EXPECT_EQ (routings()[0].scope, ModScope::per_voice);
}

TEST_F (SimpleCharacterMapState, ResetRemovesWhatTheBlockAddedKeepsHandMadeRoutingsAndRestoresDefaults)
{
    auto choices = toneLike();
    choices.applyStep (0, 0, writer);
    matrix().addRouting (ModSourceID::macro1, cutoff, 0.3f, ModScope::global, false);                   // by hand, onto the map
    matrix().addRouting (ModSourceID::lfo3, index (ParamID::master_vol), 0.2f, ModScope::global, false); // by hand, elsewhere
    choices.toggleAnimation (0, writer);
    ASSERT_TRUE (choices.block (0).animating());
    // Step 1 was never applied, yet LFO2 is still passed over: sources used by any step of the
    // page count, not only the current step's.
    EXPECT_EQ (routings().back().source, ModSourceID::lfo4) << "LFO1 and LFO2 are the steps', LFO3 the hand-made one's";

    // Reset clears the step, the animation and the claims. It removes every routing the block
    // added, including the animation's, and keeps both hand-made ones.
    choices.reset (0, writer);
    EXPECT_EQ (choices.block (0).currentStep, -1);
    EXPECT_FALSE (choices.block (0).animating());
    EXPECT_TRUE (choices.routingClaims().heldBy (ClaimHolder::stepOf (0)).empty());
    EXPECT_EQ (connections (routings()), (std::vector<std::pair<ModSourceID, int>> { { ModSourceID::macro1, cutoff },
                                                                                    { ModSourceID::lfo3, index (ParamID::master_vol) } }));

    // After the push, cutoff, resonance and LFO4's rate and depth are back at their defaults in
    // both host and engine.
    render (0.02);
    for (const auto id : { ParamID::filt_cutoff, ParamID::filt_reso, ParamID::lfo4_rate, ParamID::lfo4_depth })
    {
        EXPECT_EQ (hostValue (id), parameterSpec (id).defaultValue) << parameterSpec (id).id << ": the map's and the animation's";
        EXPECT_EQ (engineValue (id), parameterSpec (id).defaultValue) << parameterSpec (id).id;
    }
}

TEST_F (SimpleCharacterMapState, AnimationPicksTheMapsMainParameterAndItsRecipe)
{
    struct Case
    {
        // The map's parameters, the target the animation should pick, the recipe's LFO rate and
        // routing depth, and the LFO expected to carry it.
        std::vector<ParamID> parameters;
        ParamID target;
        float rate, depth;
        ModSourceID source = ModSourceID::lfo1;
    };
    const Case cases[] = {
        { { ParamID::reverb_mix, ParamID::filt_cutoff }, ParamID::filt_cutoff, 2.0f, 0.5f },     // lower index first
        { { ParamID::reverb_mix, ParamID::osc1_wt_pos }, ParamID::osc1_wt_pos, 0.1f, 0.6f },
        { { ParamID::chorus_mix, ParamID::osc1_detune }, ParamID::osc1_detune, 0.5f, 0.2f },
        { { ParamID::reverb_size, ParamID::reverb_mix }, ParamID::reverb_mix, 1.0f, 0.4f },
        { { ParamID::amp_attack, ParamID::osc1_unison }, ParamID::osc1_unison, 1.0f, 0.4f },     // no preferred one: the first
        { { ParamID::master_vol }, ParamID::master_vol, 1.0f, 0.3f },
        // The map sets LFO1's rate: its own steps would move an animation on LFO1.
        { { ParamID::osc2_tune, ParamID::lfo1_rate }, ParamID::osc2_tune, 5.0f, 0.05f, ModSourceID::lfo2 },
    };
    // Indexed by the chosen source's numeric value, so position 0 holds LFO1's parameters and
    // position 1 LFO2's.
    constexpr ParamID rates[] = { ParamID::lfo1_rate, ParamID::lfo2_rate }, depths[] = { ParamID::lfo1_depth, ParamID::lfo2_depth };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (parameterSpec (c.target).id);
        // Clearing the matrix in each case makes the only routing afterwards the animation's.
        matrix().replaceRoutings ({});
        std::vector<ParameterSetting> params;
        for (const auto id : c.parameters)
            params.push_back ({ id, parameterSpec (id).defaultValue });
        auto choices = block ({ step (params) });
        const auto lfo = static_cast<std::size_t> (c.source);

        choices.toggleAnimation (0, writer);
        EXPECT_TRUE (choices.block (0).animating());
        ASSERT_EQ (routings().size(), 1u);
        EXPECT_EQ (routings()[0].source, c.source);
        EXPECT_EQ (routings()[0].target, index (c.target));
        EXPECT_FLOAT_EQ (routings()[0].depth, c.depth);
        EXPECT_EQ (routings()[0].scope, ModScope::global);
        EXPECT_FLOAT_EQ (hostValue (rates[lfo]), c.rate);
        // Starting an animation sets the LFO's rate to the recipe and its depth to full, through
        // the host parameters.
        EXPECT_EQ (hostValue (depths[lfo]), 1.0f);

        choices.toggleAnimation (0, writer);
        EXPECT_FALSE (choices.block (0).animating());
        EXPECT_TRUE (routings().empty());
        // The second toggle stops the animation and removes its routing.
        EXPECT_EQ (hostValue (depths[lfo]), parameterSpec (depths[lfo]).defaultValue) << "stopping leaves the LFO as it found it";
    }

    auto empty = block ({ step ({}) });
    empty.toggleAnimation (0, writer);
    EXPECT_FALSE (empty.block (0).animating()) << "a map without parameters has nothing to animate";
    EXPECT_TRUE (routings().empty());
}

TEST_F (SimpleCharacterMapState, AnimationTakesTheLowestFreeSourceAndGivesUpWhenAllAreBusy)
{
    // LFO1 and LFO3 busy: the next animation uses LFO2.
    matrix().addRouting (ModSourceID::lfo1, index (ParamID::osc1_pan), 0.1f, ModScope::global, false);
    matrix().addRouting (ModSourceID::lfo3, index (ParamID::osc1_pan), 0.1f, ModScope::global, false);
    // Returns whether a source was found. Cutoff's recipe gives the LFO a rate of 2.0, the same as
    // in the table of the previous test.
    EXPECT_TRUE (startAnimation (ParamID::filt_cutoff, writer));
    EXPECT_EQ (routings().back().source, ModSourceID::lfo2);
    EXPECT_FLOAT_EQ (hostValue (ParamID::lfo2_rate), 2.0f);

    // All four busy: a cutoff map stays still and nothing changes.
    matrix().addRouting (ModSourceID::lfo4, index (ParamID::osc1_pan), 0.1f, ModScope::global, false);
    // Snapshots the routings and LFO4's rate, to show that a refused animation writes nothing at
    // all.
    const auto before = connections (routings());
    const float lfoRate = hostValue (ParamID::lfo4_rate);
    auto tone = block ({ step ({ { ParamID::filt_cutoff, 3000.0f } }) });
    tone.toggleAnimation (0, writer);
    EXPECT_FALSE (tone.block (0).animating());
    EXPECT_EQ (connections (routings()), before);
    EXPECT_EQ (hostValue (ParamID::lfo4_rate), lfoRate);

    // A resonance map still animates through a free mod envelope, per voice.
    auto resonance = block ({ step ({ { ParamID::filt_reso, 0.2f } }) });
    // With every LFO busy, resonance still has a preferred mod envelope: ModEnv1, per voice, at
    // depth 0.5.
    resonance.toggleAnimation (0, writer);
    EXPECT_TRUE (resonance.block (0).animating());
    EXPECT_EQ (routings().back().source, ModSourceID::modenv1);
    EXPECT_EQ (routings().back().target, index (ParamID::filt_reso));
    EXPECT_FLOAT_EQ (routings().back().depth, 0.5f);
    EXPECT_EQ (routings().back().scope, ModScope::per_voice);

    // A second resonance animation takes ModEnv2 and sets its attack to 0.3.
    EXPECT_TRUE (startAnimation (ParamID::filt_reso, writer));
    EXPECT_EQ (routings().back().source, ModSourceID::modenv2);
    EXPECT_FLOAT_EQ (hostValue (ParamID::modenv2_attack), 0.3f);

    // Both envelopes and all four LFOs are now busy, so the call returns false and the list keeps
    // its length.
    const auto full = routings().size();
    EXPECT_FALSE (startAnimation (ParamID::filt_reso, writer)) << "both envelopes and all LFOs busy";
    EXPECT_EQ (routings().size(), full);
}

// With both mod envelopes busy, resonance moves through a free LFO; that LFO
// is set moving (rate and full depth through the host parameters), or an LFO
// at depth 0 would leave the block "animating" with nothing moving.
TEST_F (SimpleCharacterMapState, ResonanceFallsBackToAFreeLfoAndSetsItMoving)
{
    // Both envelopes and LFO1 are taken. LFO2's depth is set to 0, so the fallback must raise it
    // to 1.0 for anything to move.
    matrix().addRouting (ModSourceID::modenv1, index (ParamID::osc1_pan), 0.1f, ModScope::per_voice, false);
    matrix().addRouting (ModSourceID::modenv2, index (ParamID::osc1_pan), 0.1f, ModScope::per_voice, false);
    matrix().addRouting (ModSourceID::lfo1, index (ParamID::osc1_pan), 0.1f, ModScope::global, false);
    writer.set (ParamID::lfo2_depth, 0.0f);

    EXPECT_TRUE (startAnimation (ParamID::filt_reso, writer));
    EXPECT_EQ (routings().back().source, ModSourceID::lfo2);
    EXPECT_EQ (routings().back().scope, ModScope::global);
    EXPECT_FLOAT_EQ (routings().back().depth, 0.5f);
    // The resonance recipe on an LFO: rate 1.0, routing depth 0.5, global scope.
    EXPECT_FLOAT_EQ (hostValue (ParamID::lfo2_rate), 1.0f);
    EXPECT_FLOAT_EQ (hostValue (ParamID::lfo2_depth), 1.0f);
}

// Sources the page's steps use are the animation's last resort: the LFO a
// movement map drives, the envelopes a punch map shapes.
TEST_F (SimpleCharacterMapState, AnAnimationKeepsOffSourcesTheStepsUseWhileAnotherIsFree)
{
    struct Case
    {
        const char* what;
        // Sources given a hand-made routing before the animation starts, and the source the
        // animation should land on.
        std::vector<ModSourceID> busy;
        ModSourceID expected;
    };
    // The Movement map's step sets LFO1's rate and the Punch map's step routes ModEnv1. With
    // nothing else busy, the Tone block therefore skips LFO1 for LFO2. With LFO2 to LFO4 busy,
    // LFO1 is the only free LFO left.
    const Case cases[] = {
        { "LFO1 and both envelopes are the steps'", {}, ModSourceID::lfo2 },
        { "other LFOs busy", { ModSourceID::lfo2, ModSourceID::lfo3, ModSourceID::lfo4 }, ModSourceID::lfo1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<ModRouting> busy;
        for (const auto source : c.busy)
            busy.push_back ({ source, index (ParamID::osc1_pan), 0.1f, ModScope::global, false });
        matrix().replaceRoutings (busy);
        std::vector<CharacterMap> maps;
        // Only block 0, Tone, is animated. The other two maps are never applied, yet their steps
        // still mark their sources.
        maps.push_back ({ "Tone", { step ({ { ParamID::filt_cutoff, 3000.0f } }) }, -1 });
        maps.push_back ({ "Movement", { step ({ { ParamID::lfo1_rate, 1.0f } }) }, -1 });
        maps.push_back ({ "Punch", { step ({}, { { ModSourceID::modenv1, ParamID::filt_cutoff, 0.3f, ModScope::per_voice } }) }, -1 });
        SimpleChoices choices (std::move (maps));
        choices.toggleAnimation (0, writer);
        ASSERT_TRUE (choices.block (0).animating());
        EXPECT_EQ (choices.block (0).animation->source, c.expected);
    }
}

TEST_F (SimpleCharacterMapState, StoppingRemovesOnlyTheAnimationsRouting)
{
    auto choices = toneLike();
    choices.applyStep (0, 0, writer); // LFO1 onto cutoff, ModEnv1 onto resonance
    // LFO4 is taken by hand, and macro1 also targets cutoff. With LFO1 and LFO2 belonging to the
    // steps, the animation must take LFO3.
    matrix().addRouting (ModSourceID::lfo4, index (ParamID::master_vol), 0.2f, ModScope::global, false);
    matrix().addRouting (ModSourceID::macro1, cutoff, 0.2f, ModScope::global, false);
    // The snapshot is taken before the animation starts, so stopping it must bring back exactly
    // this list.
    const auto before = connections (routings());
    choices.toggleAnimation (0, writer);
    ASSERT_TRUE (choices.block (0).animating());
    EXPECT_EQ (routings().back().source, ModSourceID::lfo3) << "LFO1 and LFO2 are the steps', LFO4 the hand-made one's";

    choices.toggleAnimation (0, writer);
    EXPECT_FALSE (choices.block (0).animating());
    EXPECT_EQ (connections (routings()), before) << "the step's and the hand-made routings onto the map stay";
}

// The animation's source settings survive the next block's parameter push:
// with the host's LFO depth at 0 the routing would otherwise move nothing.
TEST_F (SimpleCharacterMapState, AnAnimatedBlockMovesItsTargetInRenderedAudio)
{
    // Renders one note and measures the 1.5 to 6 kHz band energy in 2048-sample windows from
    // sample 12000 on. It returns the loudest window's energy divided by the quietest's. A still
    // filter gives a ratio near 1, and a moving cutoff gives a wide one.
    const auto highBandSwing = [this] (bool animate)
    {
        // Effects are bypassed so their tails cannot smear the band energy across windows.
        writer.set (ParamID::reverb_bypass, 1.0f);
        writer.set (ParamID::delay_bypass, 1.0f);
        writer.set (ParamID::chorus_bypass, 1.0f);
        writer.set (ParamID::osc1_unison, 1.0f); // one bright voice: no unison beating
        writer.set (ParamID::osc1_wt_pos, 1.0f);
        auto tone = block ({ step ({ { ParamID::filt_cutoff, 2000.0f } }) });
        tone.applyStep (0, 0, writer);
        // The step leaves LFO1's depth at 0, so a swing can only come from the animation raising
        // it.
        EXPECT_EQ (hostValue (ParamID::lfo1_depth), 0.0f);
        if (animate)
            tone.toggleAnimation (0, writer);

        const auto signal = render (1.2, noteOn (57));
        std::vector<double> levels;
        constexpr std::size_t window = 2048;
        for (std::size_t start = 12000; start + window <= signal.left.size(); start += window)
        {
            const std::vector<float> part (signal.left.begin() + static_cast<long> (start), signal.left.begin() + static_cast<long> (start + window));
            const auto spectrum = plumora::test::amplitudeSpectrum (part);
            levels.push_back (plumora::test::bandEnergy (spectrum, kRate, 1500.0, 6000.0));
        }
        // Releasing the note and rendering on lets the next call's note start after this one's
        // release.
        render (2.0, noteOff (57));
        const auto [low, high] = std::minmax_element (levels.begin(), levels.end());
        return *high / *low;
    };

    const double still = highBandSwing (false);
    const double animated = highBandSwing (true);
    // The still cutoff stays within a factor of 2. The animated one must swing by more than a
    // factor of 10.
    EXPECT_LT (still, 2.0);
    EXPECT_GT (animated, 10.0);

    // After the animated run, both host and engine hold LFO1 at full depth and at cutoff's rate of
    // 2.0.
    EXPECT_EQ (hostValue (ParamID::lfo1_depth), 1.0f);
    EXPECT_FLOAT_EQ (hostValue (ParamID::lfo1_rate), 2.0f);
    EXPECT_EQ (engineValue (ParamID::lfo1_depth), 1.0f);
}

TEST_F (SimpleCharacterMapState, TheResonanceEnvelopesAttackSurvivesTheParameterPush)
{
    auto resonance = block ({ step ({ { ParamID::filt_reso, 0.4f } }) });
    resonance.toggleAnimation (0, writer);
    ASSERT_TRUE (resonance.block (0).animating());
    // Rendering runs the parameter push, after which the envelope attack the animation set must
    // still read 0.3 in host and engine.
    render (0.05);
    EXPECT_FLOAT_EQ (hostValue (ParamID::modenv1_attack), 0.3f);
    EXPECT_FLOAT_EQ (engineValue (ParamID::modenv1_attack), 0.3f);
}
