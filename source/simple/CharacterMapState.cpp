/*
 * Chooses what a character block animates and which modulation source drives it. It produces a
 * plan made of one routing plus the settings the source needs. candidateSources orders the
 * possible sources, planAnimation takes the first free one in two passes (non-avoided sources
 * first, then avoided ones), and animationSettings supplies the source's rate, depth or attack.
 * sourcesUsedBy lists the sources a map's steps depend on, so callers can pass them as the sources
 * to avoid. startAnimation applies a plan directly: it writes the settings through the writer and
 * then adds the routing to the engine's matrix.
 */
#include "CharacterMapState.h"

#include <algorithm>
#include <array>

namespace plumora
{
namespace
{
// The parameters an animation prefers, when a map sets any of them.
constexpr std::array<ParamID, 4> kPreferredAnimationTargets {
    ParamID::filt_cutoff, ParamID::osc1_wt_pos, ParamID::osc1_detune, ParamID::reverb_mix
};

struct LfoParameters { ModSourceID source; ParamID rate, depth; };
constexpr std::array<LfoParameters, 4> kLfos { {
    { ModSourceID::lfo1, ParamID::lfo1_rate, ParamID::lfo1_depth },
    { ModSourceID::lfo2, ParamID::lfo2_rate, ParamID::lfo2_depth },
    { ModSourceID::lfo3, ParamID::lfo3_rate, ParamID::lfo3_depth },
    { ModSourceID::lfo4, ParamID::lfo4_rate, ParamID::lfo4_depth },
} };

struct EnvelopeParameters { ModSourceID source; ParamID attack; };
constexpr std::array<EnvelopeParameters, 2> kEnvelopes { {
    { ModSourceID::modenv1, ParamID::modenv1_attack },
    { ModSourceID::modenv2, ParamID::modenv2_attack },
} };

// The LFO's own depth parameter is set to full; how far the target moves comes from the routing
// depth instead.
constexpr float kAnimationLfoDepth = 1.0f;
// Attack written to a mod envelope chosen for resonance.
constexpr float kResonanceAttackSeconds = 0.3f;
constexpr float kResonanceDepth = 0.5f;

struct LfoRecipe { float rateHz, depth; };
struct TargetRecipe { ParamID target; LfoRecipe recipe; };
// Per target, the LFO rate in Hz and the routing depth. For example, filt_cutoff gets a 2 Hz LFO
// routed at depth 0.5.
constexpr TargetRecipe kTargetRecipes[] = {
    { ParamID::osc1_wt_pos, { 0.1f, 0.6f } }, { ParamID::osc2_wt_pos, { 0.1f, 0.6f } },
    { ParamID::osc1_tune, { 5.0f, 0.05f } }, { ParamID::osc2_tune, { 5.0f, 0.05f } },
    { ParamID::osc1_detune, { 0.5f, 0.2f } }, { ParamID::osc2_detune, { 0.5f, 0.2f } },
    { ParamID::osc2_level, { 1.0f, 0.3f } }, { ParamID::osc2_pan, { 1.0f, 0.3f } }, { ParamID::master_vol, { 1.0f, 0.3f } },
    { ParamID::filt_cutoff, { 2.0f, 0.5f } },
};
// Used for any target not listed. filt_reso, for instance, gets a 1 Hz rate, while planAnimation
// overrides its depth with kResonanceDepth.
constexpr LfoRecipe kOtherTargetRecipe { 1.0f, 0.4f };

LfoRecipe lfoRecipeFor (ParamID target) noexcept
{
    // Linear scan; the first entry matching the target wins.
    for (const auto& entry : kTargetRecipes)
        if (entry.target == target)
            return entry.recipe;
    return kOtherTargetRecipe;
}

bool isUsedAsSource (const std::vector<ModRouting>& routings, ModSourceID source)
{
    return std::any_of (routings.begin(), routings.end(), [source] (const ModRouting& routing) { return routing.source == source; });
}

bool isEnvelope (ModSourceID source) noexcept { return source == ModSourceID::modenv1 || source == ModSourceID::modenv2; }

template <class Container, class Value>
bool contains (const Container& container, const Value& value)
{
    return std::find (container.begin(), container.end(), value) != container.end();
}

// The sources that may animate target, in the order they are tried.
std::vector<ModSourceID> candidateSources (ParamID target)
{
    std::vector<ModSourceID> sources;
    // Only resonance may use an envelope, and envelopes are tried before LFOs: modenv1, modenv2,
    // then lfo1 to lfo4.
    if (target == ParamID::filt_reso)
        for (const auto& envelope : kEnvelopes)
            sources.push_back (envelope.source);
    for (const auto& lfo : kLfos)
        sources.push_back (lfo.source);
    return sources;
}
} // namespace

CharacterMapState::CharacterMapState (CharacterMap characterMap)
    : map (std::move (characterMap)), currentStep (map.initialStep)
{
    for (const auto& step : map.steps)
        for (const auto& setting : step.params)
            mapParameters.push_back (setting.id);
    // Sorting and removing duplicates leaves each parameter once, in ParamID's ascending order. A
    // parameter set by several steps appears once.
    std::sort (mapParameters.begin(), mapParameters.end());
    mapParameters.erase (std::unique (mapParameters.begin(), mapParameters.end()), mapParameters.end());
}

ParamID animationTarget (const CharacterMapState& state)
{
    // The first match in ascending ParamID order wins, not the first in kPreferredAnimationTargets
    // order.
    for (const auto id : state.mapParameters) // ascending
        if (contains (kPreferredAnimationTargets, id))
            return id;
    // Requires a non-empty list; SimpleChoices checks mapParameters before calling.
    return state.mapParameters.front();
}

std::vector<ParameterSetting> animationSettings (ModSourceID source, ParamID target)
{
    // An envelope source sets only its attack (0.3 s). An LFO sets its rate from the target's
    // recipe and its depth to 1. Any other source yields no settings.
    for (const auto& envelope : kEnvelopes)
        if (envelope.source == source)
            return { { envelope.attack, kResonanceAttackSeconds } };
    for (const auto& lfo : kLfos)
        if (lfo.source == source)
            return { { lfo.rate, lfoRecipeFor (target).rateHz }, { lfo.depth, kAnimationLfoDepth } };
    return {};
}

std::optional<AnimationPlan> planAnimation (ParamID target, const std::vector<ModRouting>& routings, const std::vector<ModSourceID>& avoid)
{
    const auto candidates = candidateSources (target);
    // Pass one skips avoided sources and pass two takes only them. Sources already routed are
    // skipped in both passes. Example: with avoid {lfo1} and lfo2 routed, lfo3 is chosen; if lfo2,
    // lfo3 and lfo4 are all routed, pass two picks lfo1.
    for (const bool takeAvoided : { false, true })
        for (const auto source : candidates)
        {
            if (isUsedAsSource (routings, source) || contains (avoid, source) != takeAvoided)
                continue;
            AnimationPlan plan;
            // Resonance moves by half its range whichever source drives it;
            // an envelope acts per voice, at each note's start.
            const float depth = target == ParamID::filt_reso ? kResonanceDepth : lfoRecipeFor (target).depth;
            // Envelopes are routed per voice; LFOs are routed globally.
            plan.routing = { source, target, depth, isEnvelope (source) ? ModScope::per_voice : ModScope::global };
            plan.settings = animationSettings (source, target);
            return plan;
        }
    return std::nullopt;
}

std::vector<ModSourceID> sourcesUsedBy (const CharacterMapState& state)
{
    std::vector<ModSourceID> sources;
    // May hold duplicates; callers only test membership.
    for (const auto& step : state.map.steps)
        for (const auto& routing : step.routings)
            sources.push_back (routing.source);
    for (const auto& lfo : kLfos)
        if (contains (state.mapParameters, lfo.rate) || contains (state.mapParameters, lfo.depth))
            sources.push_back (lfo.source);
    for (const auto& envelope : kEnvelopes)
        if (contains (state.mapParameters, envelope.attack))
            sources.push_back (envelope.source);
    return sources;
}

bool startAnimation (ParamID target, const ParameterWriter& writer)
{
    auto& matrix = writer.engine().modMatrix();
    // Passes no avoid list, so any free source in candidate order is taken.
    const auto plan = planAnimation (target, matrix.routings());
    if (! plan)
        return false;
    // The source's settings go through the host parameters too: the next
    // block's parameter push would otherwise put back the host's values
    // (an LFO depth of 0 would leave the routing moving nothing).
    for (const auto& setting : plan->settings)
        writer.set (setting.id, setting.value);
    const auto& routing = plan->routing;
    matrix.addRouting (routing.source, index (routing.target), routing.depth, routing.scope, false);
    return true;
}

} // namespace plumora
