// The S!MPLE page's choices on a real processor: each block takes back only
// what it set, a choice beneath one taken back shows again, the sound map's
// re-application for a timbre stays beneath the chosen steps, and a restored
// sound's choices own what the sound holds.

#include "simple/SimpleChoices.h"
#include "SimpleTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace plumora;
using plumora::test::SimpleSynth;

namespace
{
// Block indexes in the order the shipped maps load, which kBlockNames and Page::kSteps follow too.
enum Block : std::size_t { tone, punch, movement, space, density };
const char* const kBlockNames[] = { "Tone", "Punch", "Movement", "Space", "Density" };

// ModRouting stores its target as an int, so the ParamID is converted through index() before
// comparing.
int count (const std::vector<ModRouting>& routings, ModSourceID source, ParamID target)
{
    return static_cast<int> (std::count_if (routings.begin(), routings.end(), [&] (const ModRouting& r)
    {
        return r.source == source && r.target == index (target);
    }));
}

// First routing from source onto target, or nullptr; the target is already an int index here.
const ModRouting* find (const std::vector<ModRouting>& routings, ModSourceID source, int target)
{
    for (const auto& routing : routings)
        if (routing.source == source && routing.target == target)
            return &routing;
    return nullptr;
}

// Depth is compared exactly: a routing no action should touch must keep its depth unchanged.
bool sameRouting (const ModRouting& a, const ModRouting& b)
{
    return a.source == b.source && a.target == b.target && a.depth == b.depth && a.scope == b.scope && a.audioRate == b.audioRate;
}

// The parameters and connections a block may change: its map's parameters,
// its steps' routings, and its animation's source settings and routing.
struct Reach
{
    std::vector<ParamID> parameters;
    std::vector<std::pair<ModSourceID, int>> connections;
};

// The animation before and the one after the action both count, because toggling or resetting
// removes one connection and may add another; for example, resetting a block that animated from
// LFO2 puts that LFO2 connection and its source settings in reach even though the block no longer
// animates.
Reach reachOf (const CharacterMapState& state, std::optional<ModConnection> animationBefore, std::optional<ModConnection> animationAfter)
{
    Reach reach { state.mapParameters, {} };
    for (const auto& step : state.map.steps)
        for (const auto& routing : step.routings)
            reach.connections.emplace_back (routing.source, index (routing.target));
    // An empty optional adds nothing, so a block that never animated reaches only its map's
    // parameters and its steps' routings.
    for (const auto& animation : { animationBefore, animationAfter })
        if (animation)
        {
            reach.connections.emplace_back (animation->source, index (animation->target));
            for (const auto& setting : animationSettings (animation->source, animation->target))
                reach.parameters.push_back (setting.id);
        }
    return reach;
}

template <class Container, class Value>
bool contains (const Container& c, const Value& v) { return std::find (c.begin(), c.end(), v) != c.end(); }

// The five shipped blocks with chosen steps, two of them animating, and
// routings made by hand onto Tone's and Space's parameters.
struct Page
{
    // Each Page builds its own synth and choices, so every case in the first test starts from
    // identical state.
    std::unique_ptr<SimpleSynth> synth = std::make_unique<SimpleSynth>();
    SimpleChoices choices { loadCharacterMaps (test::shippedResources()) };
    // Indexed by Block, so Tone takes step 0, Punch step 2, and Movement, Space and Density step
    // 3.
    static constexpr int kSteps[] = { 0, 2, 3, 3, 3 }; // Open, Pluck, Wobble, Cathedral, Wide

    Page()
    {
        auto& matrix = synth->processor.engine().modMatrix();
        // Both come from macros, which no block's steps route from, so no action may remove or
        // change them even though they target Tone's and Space's parameters.
        matrix.addRouting (ModSourceID::macro1, index (ParamID::filt_cutoff), 0.3f, ModScope::global, false);
        matrix.addRouting (ModSourceID::macro2, index (ParamID::reverb_mix), 0.2f, ModScope::global, false);
        // All steps are applied before the animations start, so Tone's and Space's animation
        // routings sit on top of the chosen steps.
        for (std::size_t b = 0; b < 5; ++b)
            choices.applyStep (b, kSteps[b], synth->writer);
        for (const auto b : { tone, space })
            choices.toggleAnimation (b, synth->writer);
    }

    const std::vector<ModRouting>& routings() const { return synth->processor.engine().modMatrix().routings(); }
    // One host value per parameter in row order, so the before and after vectors compare index by
    // index.
    std::vector<float> hostValues() const
    {
        std::vector<float> values;
        for (int row = 0; row < kNumParameters; ++row)
            values.push_back (synth->hostValue (static_cast<ParamID> (row)));
        return values;
    }
};
} // namespace

// Five blocks times four actions gives 20 cases, each on a fresh Page.
TEST (SimpleChoices, EachBlockTakesBackOnlyWhatItSetWhileTheOthersHaveChosen)
{
    enum class Action { reset, sameStepAgain, otherStep, toggleAnimation };
    const std::pair<Action, const char*> actions[] = {
        { Action::reset, "reset" }, { Action::sameStepAgain, "same step again" },
        { Action::otherStep, "another step" }, { Action::toggleAnimation, "animate button" },
    };
    for (std::size_t b = 0; b < 5; ++b)
        for (const auto& [action, actionName] : actions)
        {
            SCOPED_TRACE (std::string (kBlockNames[b]) + ": " + actionName);
            Page page;
            ASSERT_EQ (page.choices.size(), 5u);
            ASSERT_TRUE (page.choices.block (tone).animating() && page.choices.block (space).animating());
            // Wobble, Pluck and Tone's animation all route onto the cutoff.
            ASSERT_EQ (count (page.routings(), ModSourceID::lfo1, ParamID::filt_cutoff), 1);
            ASSERT_EQ (count (page.routings(), ModSourceID::modenv1, ParamID::filt_cutoff), 1);

            // The routings before are copied, while after is a reference into the live matrix
            // taken once the action has run.
            const auto routingsBefore = page.routings();
            const auto valuesBefore = page.hostValues();
            std::vector<std::pair<int, bool>> othersBefore;
            for (std::size_t c = 0; c < 5; ++c)
                othersBefore.emplace_back (page.choices.block (c).currentStep, page.choices.block (c).animating());
            // Copied before the action, since reset and toggleAnimation replace it.
            const auto animationBefore = page.choices.block (b).animation;

            const auto& writer = page.synth->writer;
            switch (action)
            {
                case Action::reset: page.choices.reset (b, writer); break;
                case Action::sameStepAgain: page.choices.applyStep (b, Page::kSteps[b], writer); break;
                // Wraps at five: Tone goes from 0 to 1, Punch from 2 to 3, and the blocks on step
                // 3 go to 4.
                case Action::otherStep: page.choices.applyStep (b, (Page::kSteps[b] + 1) % 5, writer); break;
                case Action::toggleAnimation: page.choices.toggleAnimation (b, writer); break;
            }
            const auto& after = page.routings();
            const auto valuesAfter = page.hostValues();
            // Uses the block's state after the action, so a step's routings and either animation
            // fall inside the reach.
            const auto reach = reachOf (page.choices.block (b), animationBefore, page.choices.block (b).animation);

            // The others' routings (and the hand-made ones) are there as they were, once.
            for (const auto& routing : routingsBefore)
            {
                // A routing inside the block's reach may change or vanish; every other one must
                // still be there with every field equal.
                if (contains (reach.connections, std::pair { routing.source, routing.target }))
                    continue;
                const auto* now = find (after, routing.source, routing.target);
                ASSERT_NE (now, nullptr) << modSourceId (routing.source) << " onto " << parameterSpec (static_cast<ParamID> (routing.target)).id;
                EXPECT_TRUE (sameRouting (*now, routing)) << modSourceId (routing.source);
            }
            // Equal counts before and after, together with the loop above, mean no routing
            // appeared outside the block's reach.
            const auto outsideReach = [&reach] (const std::vector<ModRouting>& list)
            {
                return std::count_if (list.begin(), list.end(), [&reach] (const ModRouting& r)
                                      { return ! contains (reach.connections, std::pair { r.source, r.target }); });
            };
            EXPECT_EQ (outsideReach (after), outsideReach (routingsBefore)) << "nothing added outside the block's reach";
            // Also covers connections inside the reach: a reapplied step or a restarted animation
            // must not leave a second copy.
            for (const auto& routing : after)
                EXPECT_EQ (count (after, routing.source, static_cast<ParamID> (routing.target)), 1) << "no connection twice";

            // The others' values too.
            for (int row = 0; row < kNumParameters; ++row)
            {
                // Compared exactly, so even a rounding drift in a parameter outside the reach
                // fails.
                if (! contains (reach.parameters, static_cast<ParamID> (row)))
                {
                    EXPECT_EQ (valuesAfter[static_cast<std::size_t> (row)], valuesBefore[static_cast<std::size_t> (row)])
                        << parameterSpec (static_cast<ParamID> (row)).id;
                }
            }
            // The other blocks' step and animation flag must be as they were before the action.
            for (std::size_t c = 0; c < 5; ++c)
            {
                if (c != b)
                {
                    EXPECT_EQ (othersBefore[c], std::pair (page.choices.block (c).currentStep, page.choices.block (c).animating()))
                        << kBlockNames[c] << " still shows what it did";
                }
            }

            // And the block itself did what was asked.
            const auto& state = page.choices.block (b);
            // A reset must clear routings from every one of the map's steps, not just the current
            // one, and return each parameter in reach to its default, the previous animation's
            // settings included.
            if (action == Action::reset)
            {
                EXPECT_EQ (state.currentStep, -1);
                EXPECT_FALSE (state.animating());
                for (const auto& step : state.map.steps)
                    for (const auto& routing : step.routings)
                        EXPECT_EQ (count (after, routing.source, routing.target), 0) << modSourceId (routing.source);
                for (const auto id : reach.parameters)
                    EXPECT_FLOAT_EQ (page.synth->hostValue (id), parameterSpec (id).defaultValue) << parameterSpec (id).id;
            }
            else if (action != Action::toggleAnimation)
            {
                // For the two step actions currentStep is a valid index, so the step's routings
                // can be checked at their own depths.
                const auto& step = state.map.steps[static_cast<std::size_t> (state.currentStep)];
                for (const auto& routing : step.routings)
                {
                    ASSERT_EQ (count (after, routing.source, routing.target), 1);
                    EXPECT_FLOAT_EQ (find (after, routing.source, index (routing.target))->depth, routing.depth);
                }
                EXPECT_EQ (state.animating(), animationBefore.has_value()) << "a step leaves the animation running";
            }
            else
            {
                // The flag must flip; the connection is then present exactly once when animating
                // and gone when not.
                EXPECT_NE (state.animating(), animationBefore.has_value());
                if (state.animating())
                    EXPECT_EQ (count (after, state.animation->source, state.animation->target), 1);
                else
                    EXPECT_EQ (count (after, animationBefore->source, animationBefore->target), 0);
            }
        }
}

// Two blocks on the same parameter and the same connection: the newest
// choice is what the sound holds, and taking one back shows the one beneath.
TEST (SimpleChoices, TakingBackAChoiceShowsTheOneBeneathIt)
{
    // Each test step sets only the cutoff, plus the routings it is given.
    const auto step = [] (const char* label, float cutoff, std::vector<StepRouting> routings)
    { return CharacterStep { label, { { ParamID::filt_cutoff, cutoff } }, std::move (routings) }; };
    // A and B route the same LFO3 connection onto the cutoff with different depths and scopes, so
    // only one of them can hold it at a time.
    const StepRouting fromA { ModSourceID::lfo3, ParamID::filt_cutoff, 0.2f, ModScope::global };
    const StepRouting fromB { ModSourceID::lfo3, ParamID::filt_cutoff, 0.7f, ModScope::per_voice };
    // none is -1 because every real depth in the cases is positive.
    const float none = -1.0f, byDefault = parameterSpec (ParamID::filt_cutoff).defaultValue;

    struct Case
    {
        const char* operations; // A0 A1 B0: a block's step; rA rB: its reset
        bool handMade;          // LFO3 onto the cutoff at 0.9 before any block
        float cutoff, depth;    // depth -1: no such routing
    };
    // For "A0 B0 rB", B's reset brings back A's cutoff of 1000 and depth 0.2; in "A0 B0 A1 rB", A1
    // has replaced A0 and holds no routing, so after B's reset none is left; with the hand-made
    // routing, once every block is reset the 0.9 routing and the default cutoff show again.
    const Case cases[] = {
        { "A0 B0", false, 8000.0f, 0.7f },
        { "A0 B0 rB", false, 1000.0f, 0.2f },
        { "A0 B0 rA", false, 8000.0f, 0.7f },
        { "A0 B0 rA rB", false, byDefault, none },
        { "B0 A0 rA", false, 8000.0f, 0.7f },
        { "A0 B0 A1", false, 2000.0f, 0.7f },
        { "A0 B0 A1 rB", false, 2000.0f, none },
        { "A0 rA", true, byDefault, 0.9f },
        { "A0 B0 rA rB", true, byDefault, 0.9f },
        { "A0 B0 rB rA", true, byDefault, 0.9f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.operations) + (c.handMade ? " over a hand-made routing" : ""));
        SimpleSynth synth;
        if (c.handMade)
            synth.processor.engine().modMatrix().addRouting (ModSourceID::lfo3, index (ParamID::filt_cutoff), 0.9f, ModScope::global, false);
        std::vector<CharacterMap> maps;
        // Map A has two steps and map B one; only A0 and B0 carry routings.
        maps.push_back ({ "A", { step ("a0", 1000.0f, { fromA }), step ("a1", 2000.0f, {}) }, -1 });
        maps.push_back ({ "B", { step ("b0", 8000.0f, { fromB }) }, -1 });
        SimpleChoices choices (std::move (maps));

        juce::StringArray operations;
        operations.addTokens (c.operations, " ", "");
        for (const auto& operation : operations)
        {
            // A token containing A picks block 0 ("rA" included), any other picks block 1; a
            // leading r resets, and otherwise the last character is the step number.
            const std::size_t block = operation.containsChar ('A') ? 0 : 1;
            if (operation.startsWithChar ('r'))
                choices.reset (block, synth.writer);
            else
                choices.applyStep (block, operation.getLastCharacters (1).getIntValue(), synth.writer);
            // Checked after every operation, not only at the end, so no intermediate state may
            // double the connection.
            ASSERT_LE (count (synth.routings(), ModSourceID::lfo3, ParamID::filt_cutoff), 1) << "after " << operation;
        }
        EXPECT_EQ (synth.hostValue (ParamID::filt_cutoff), c.cutoff);
        const auto* routing = find (synth.routings(), ModSourceID::lfo3, index (ParamID::filt_cutoff));
        if (c.depth == none)
            EXPECT_EQ (routing, nullptr);
        else
        {
            ASSERT_NE (routing, nullptr);
            EXPECT_FLOAT_EQ (routing->depth, c.depth);
        }
    }
}

// The sound rule: the latest choice wins, and a timbre's re-application of
// the map does not count as one.
TEST (SimpleChoices, TheMapsReapplicationForATimbreStaysBeneathTheChosenStep)
{
    const float open = 16000.0f, dragged = 500.0f, byDefault = parameterSpec (ParamID::filt_cutoff).defaultValue;
    struct Case
    {
        const char* operations; // open: Tone's step; drag: the map moved; timbre: the map re-applied; reset: Tone's
        float cutoff;
    };
    // The latest real choice wins: "drag open timbre" keeps the step's 16000, "open drag timbre"
    // keeps the drag's 500, and "open timbre reset" shows the reapplied 500 beneath the step once
    // the step is taken back.
    const Case cases[] = {
        { "open timbre", open },
        { "drag open timbre", open },
        { "open drag timbre", dragged },
        { "open timbre reset", dragged },
        { "open reset", byDefault },
        { "drag open reset", dragged },
        { "timbre open timbre", open },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.operations);
        SimpleSynth synth;
        std::vector<CharacterMap> maps;
        // The map's only step sets the cutoff and the high EQ gain and holds no routings.
        maps.push_back ({ "Tone", { { "Open", { { ParamID::filt_cutoff, open }, { ParamID::eq_high_gain, 3.0f } }, {} } }, -1 });
        SimpleChoices choices (std::move (maps));
        // The cutoff overlaps the step; the resonance is a value no step holds.
        const std::vector<ParameterSetting> mapSettings { { ParamID::filt_cutoff, dragged }, { ParamID::filt_reso, 0.3f } };

        juce::StringArray operations;
        operations.addTokens (c.operations, " ", "");
        for (const auto& operation : operations)
            if (operation == "open")
                choices.applyStep (0, 0, synth.writer);
            else if (operation == "reset")
                choices.reset (0, synth.writer);
            else if (operation == "drag")
            {
                // A drag writes its values directly and only tells the choices afterwards, since
                // mapMoved takes no writer; a timbre passes the writer to mapReapplied, which
                // decides what is actually written.
                for (const auto& setting : mapSettings)
                    synth.writer.set (setting.id, setting.value);
                choices.mapMoved (mapSettings);
            }
            else
                choices.mapReapplied (mapSettings, synth.writer);
        EXPECT_EQ (synth.hostValue (ParamID::filt_cutoff), c.cutoff);
        // The resonance is never held by the step, so it keeps the map's 0.3 even after a reset
        // and stays at its default only when the map never moved.
        EXPECT_FLOAT_EQ (synth.hostValue (ParamID::filt_reso), operations.contains ("timbre") || operations.contains ("drag") ? 0.3f
                                                                                                                         : parameterSpec (ParamID::filt_reso).defaultValue)
            << "the map's other values, which no step holds";
    }
}

// A sound loaded with its choices holds their routings: the blocks own
// those it holds, and nothing it lacks.
TEST (SimpleChoices, ARestoredSoundsChoicesOwnOnlyTheRoutingsItHolds)
{
    SimpleSynth synth;
    SimpleChoices choices (loadCharacterMaps (test::shippedResources()));
    auto& matrix = synth.processor.engine().modMatrix();
    // As a preset saved with Wobble chosen and Tone animating from LFO2 holds them.
    matrix.addRouting (ModSourceID::lfo1, index (ParamID::filt_cutoff), 0.6f, ModScope::global, false);
    // LFO1 onto the cutoff is the routing Wobble's step holds, and LFO2 onto the cutoff is Tone's
    // animation.
    matrix.addRouting (ModSourceID::lfo2, index (ParamID::filt_cutoff), 0.5f, ModScope::global, false);
    const auto loaded = matrix.routings();

    // The restore calls take the loaded routings only to decide what each block owns; they are
    // given no writer.
    choices.restoreStep (movement, 3, loaded);
    choices.restoreAnimation (tone, ModConnection { ModSourceID::lfo2, ParamID::filt_cutoff }, loaded);
    // LFO3 onto the reverb mix is absent from the loaded routings, so Space must not claim an
    // animation.
    choices.restoreAnimation (space, ModConnection { ModSourceID::lfo3, ParamID::reverb_mix }, loaded); // not in the sound
    EXPECT_EQ (synth.routings().size(), loaded.size()) << "restoring writes nothing";
    EXPECT_EQ (choices.block (movement).currentStep, 3);
    EXPECT_TRUE (choices.block (tone).animating());
    EXPECT_FALSE (choices.block (space).animating()) << "its routing is not in the sound";

    // The animate button stops the restored animation: no second LFO on top.
    choices.toggleAnimation (tone, synth.writer);
    EXPECT_FALSE (choices.block (tone).animating());
    EXPECT_EQ (count (synth.routings(), ModSourceID::lfo2, ParamID::filt_cutoff), 0);
    // Only LFO2 to LFO4 are counted, because LFO1 onto the cutoff is still Wobble's restored
    // routing; exactly one new animation routing must appear.
    choices.toggleAnimation (tone, synth.writer);
    int ontoCutoffFromFreeLfos = 0;
    for (const auto lfo : { ModSourceID::lfo2, ModSourceID::lfo3, ModSourceID::lfo4 })
        ontoCutoffFromFreeLfos += count (synth.routings(), lfo, ParamID::filt_cutoff);
    EXPECT_EQ (ontoCutoffFromFreeLfos, 1);

    // Another sound loaded over them: what it lacks is no longer theirs.
    matrix.replaceRoutings ({ { ModSourceID::lfo1, index (ParamID::filt_cutoff), 0.6f, ModScope::global, false } });
    // The replaced matrix holds only the LFO1 routing, so Tone's LFO animation vanishes while
    // Movement still owns Wobble's connection.
    choices.forgetVanished (synth.routings());
    EXPECT_FALSE (choices.block (tone).animating());
    // Resetting Movement removes the one routing left, proving ownership survived the reload.
    choices.reset (movement, synth.writer);
    EXPECT_TRUE (synth.routings().empty()) << "Wobble's routing, still in the sound, was Movement's";
}
