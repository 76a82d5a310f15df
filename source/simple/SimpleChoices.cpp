/*
 * Records what the S!MPLE page's choices set as claims in ValueClaims and RoutingClaims. The
 * choices are each block's step and animation, plus the sound map. Each editing operation copies
 * the engine's routing list, changes the copy through RoutingClaims, and hands it back at the end.
 * Parameter values are written through the ParameterWriter. When a claim is released, the value
 * claimed beneath it is written, or the parameter's default where asked. The restore and forget
 * operations only rebuild or drop claims to match a loaded sound; they write no parameters.
 */
#include "SimpleChoices.h"

#include <algorithm>

namespace plumora
{
namespace
{
// One hand-over for the whole edit, and none when it changed nothing.
void publishIfChanged (ModMatrix& matrix, std::vector<ModRouting> routings)
{
    // Skipping an unchanged list avoids a needless hand-over to the engine.
    if (routings != matrix.routings())
        matrix.replaceRoutings (std::move (routings));
}

bool sets (const CharacterStep& step, ParamID id)
{
    return std::any_of (step.params.begin(), step.params.end(), [id] (const ParameterSetting& s) { return s.id == id; });
}

int asBlock (std::size_t block) noexcept { return static_cast<int> (block); }
} // namespace

SimpleChoices::SimpleChoices (std::vector<CharacterMap> maps)
{
    blocks.reserve (maps.size());
    for (auto& map : maps)
        blocks.emplace_back (std::move (map));
}

// Writes only when this holder was on top. The value then shown is the claim beneath, or the
// default when nothing remains and defaultWhenUnclaimed is set. With defaultWhenUnclaimed false,
// as on a step change, an unclaimed parameter keeps its current value.
void SimpleChoices::release (ClaimHolder holder, ParamID id, const ParameterWriter& writer, bool defaultWhenUnclaimed)
{
    if (const auto shown = values.release (holder, id))
        writer.set (id, *shown);
    else if (defaultWhenUnclaimed && ! values.newest (id))
        writer.setToDefault (id);
}

// In file order: a parameter listed twice holds its last value, as the sound does.
void SimpleChoices::claimStep (std::size_t block, const CharacterStep& step)
{
    // claim replaces the holder's earlier entry for the same id with a newer one, so a later
    // duplicate also ends up on top.
    for (const auto& setting : step.params)
        values.claim (ClaimHolder::stepOf (asBlock (block)), setting.id, setting.value);
}

void SimpleChoices::applyStep (std::size_t block, int stepIndex, const ParameterWriter& writer)
{
    if (block >= blocks.size() || ! blocks[block].hasStep (stepIndex))
        return;
    auto& state = blocks[block];
    const auto holder = ClaimHolder::stepOf (asBlock (block));
    const auto& step = state.map.steps[static_cast<std::size_t> (stepIndex)];

    auto& matrix = writer.engine().modMatrix();
    auto routings = matrix.routings();
    // heldBy returns a copy, so releasing claims inside the loop does not disturb the iteration.
    // Only connections the new step does not make are released.
    for (const auto connection : routes.heldBy (holder))
        if (std::none_of (step.routings.begin(), step.routings.end(),
                          [connection] (const StepRouting& r) { return r.source == connection.source && r.target == connection.target; }))
            routes.release (routings, holder, connection);
    // A connection the step makes replaces one already there (a preset's own,
    // or one made by hand) rather than doubling its depth; that one comes
    // back when the block lets go of it.
    for (const auto& routing : step.routings)
        routes.claim (routings, holder, routing);

    // What the previous step set and this one does not stays as it is, unless
    // another choice lies beneath it.
    for (const auto id : values.heldBy (holder))
        if (! sets (step, id))
            release (holder, id, writer, false);
    // Values are written and claimed only after the old step's leftovers are released, so the new
    // step's claims are the newest.
    for (const auto& setting : step.params)
        writer.set (setting.id, setting.value);
    claimStep (block, step);

    state.currentStep = stepIndex;
    // Published unconditionally, unlike reset and stopping an animation, which use
    // publishIfChanged.
    matrix.replaceRoutings (std::move (routings));
}

// Edits the caller's routing copy without publishing it, and does no range check; callers check
// the block first. Released values fall back to their defaults when nobody else claims them.
void SimpleChoices::stopAnimation (std::size_t block, std::vector<ModRouting>& routings, const ParameterWriter& writer)
{
    const auto holder = ClaimHolder::animationOf (asBlock (block));
    routes.releaseAll (routings, holder);
    for (const auto id : values.heldBy (holder))
        release (holder, id, writer, true);
    blocks[block].animation.reset();
}

void SimpleChoices::reset (std::size_t block, const ParameterWriter& writer)
{
    if (block >= blocks.size())
        return;
    auto& state = blocks[block];
    auto& matrix = writer.engine().modMatrix();
    auto routings = matrix.routings();
    stopAnimation (block, routings, writer);

    const auto holder = ClaimHolder::stepOf (asBlock (block));
    routes.releaseAll (routings, holder);
    // Includes map parameters the holder may not claim. Releasing an unheld id writes nothing
    // unless no claim at all remains, in which case it returns to its default.
    auto ids = state.mapParameters;
    for (const auto id : values.heldBy (holder))
        if (std::find (ids.begin(), ids.end(), id) == ids.end())
            ids.push_back (id);
    for (const auto id : ids)
        release (holder, id, writer, true);

    // -1 means no step is chosen.
    state.currentStep = -1;
    publishIfChanged (matrix, std::move (routings));
}

std::vector<ModSourceID> SimpleChoices::sourcesOfSteps() const
{
    std::vector<ModSourceID> sources;
    // Covers every block, including the one asking; duplicates only cost extra comparisons.
    for (const auto& state : blocks)
        for (const auto source : sourcesUsedBy (state))
            sources.push_back (source);
    return sources;
}

bool SimpleChoices::canStartAnimation (std::size_t block, const std::vector<ModRouting>& routings) const
{
    if (block >= blocks.size())
        return false;
    const auto& state = blocks[block];
    // Runs the same checks, in the same order, that toggleAnimation makes before it starts an
    // animation.
    return ! state.animating() && ! state.mapParameters.empty()
           && planAnimation (animationTarget (state), routings, sourcesOfSteps()).has_value();
}

void SimpleChoices::toggleAnimation (std::size_t block, const ParameterWriter& writer)
{
    if (block >= blocks.size())
        return;
    auto& state = blocks[block];
    auto& matrix = writer.engine().modMatrix();
    auto routings = matrix.routings();
    if (state.animating())
    {
        stopAnimation (block, routings, writer);
        publishIfChanged (matrix, std::move (routings));
        return;
    }
    if (state.mapParameters.empty())
        return;
    const auto plan = planAnimation (animationTarget (state), routings, sourcesOfSteps());
    if (! plan)
        return;

    // The source's settings go through the host parameters too: the next
    // block's parameter push would otherwise put back the host's values
    // (an LFO depth of 0 would leave the routing moving nothing).
    const auto holder = ClaimHolder::animationOf (asBlock (block));
    // Each setting is both written and claimed by the animation holder, so stopping the animation
    // can restore what lies beneath.
    for (const auto& setting : plan->settings)
    {
        writer.set (setting.id, setting.value);
        values.claim (holder, setting.id, setting.value);
    }
    routes.claim (routings, holder, plan->routing);
    // Records only the connection; its depth lives in the routing claim.
    state.animation = ModConnection { plan->routing.source, plan->routing.target };
    matrix.replaceRoutings (std::move (routings));
}

void SimpleChoices::mapMoved (const std::vector<ParameterSetting>& written)
{
    // Plain claim: the map's values go on top of the steps' claims.
    for (const auto& setting : written)
        values.claim (ClaimHolder::soundMap(), setting.id, setting.value);
}

void SimpleChoices::mapReapplied (const std::vector<ParameterSetting>& written, const ParameterWriter& writer)
{
    for (const auto& setting : written)
    {
        // A claim beneath keeps its old order if the map already held one, so only the value
        // changes.
        values.claimBeneath (ClaimHolder::soundMap(), setting.id, setting.value);
        // Writes whichever claim is on top, which may be a step's value rather than the map's.
        writer.set (setting.id, values.newest (setting.id).value_or (setting.value));
    }
}

void SimpleChoices::reassert (const std::vector<ParamID>& written, const ParameterWriter& writer) const
{
    // Parameters that nobody claims keep whatever the timbre wrote.
    for (const auto id : written)
        if (const auto value = values.newest (id))
            writer.set (id, *value);
}

void SimpleChoices::restoreStep (std::size_t block, int stepIndex, const std::vector<ModRouting>& routings)
{
    if (block >= blocks.size() || ! blocks[block].hasStep (stepIndex))
        return;
    const auto holder = ClaimHolder::stepOf (asBlock (block));
    // The claims are dropped with forget, not release, so the routing list and the parameters stay
    // as the loaded sound has them.
    values.releaseAll (holder);
    routes.forget (holder);
    const auto& step = blocks[block].map.steps[static_cast<std::size_t> (stepIndex)];
    claimStep (block, step);
    for (const auto& routing : step.routings)
        routes.adopt (routings, holder, { routing.source, routing.target });
    // The step is recorded as current even when some of its routings were missing.
    blocks[block].currentStep = stepIndex;
}

void SimpleChoices::restoreAnimation (std::size_t block, std::optional<ModConnection> animation, const std::vector<ModRouting>& routings)
{
    if (block >= blocks.size())
        return;
    const auto holder = ClaimHolder::animationOf (asBlock (block));
    values.releaseAll (holder);
    routes.forget (holder);
    blocks[block].animation.reset();
    // The animation is recorded only if its routing is in the list.
    if (! animation || ! routes.adopt (routings, holder, *animation))
        return;
    // Claims the values planAnimation would have written, without writing them.
    for (const auto& setting : animationSettings (animation->source, animation->target))
        values.claim (holder, setting.id, setting.value);
    blocks[block].animation = animation;
}

void SimpleChoices::restoreMapPoint (const std::vector<ParameterSetting>& settings)
{
    values.releaseAll (ClaimHolder::soundMap());
    // The map's point goes beneath every step and animation claim.
    for (const auto& setting : settings)
        values.claimBeneath (ClaimHolder::soundMap(), setting.id, setting.value);
}

void SimpleChoices::forgetVanished (const std::vector<ModRouting>& routings)
{
    routes.forgetVanished (routings);
    for (std::size_t block = 0; block < blocks.size(); ++block)
    {
        auto& animation = blocks[block].animation;
        // Animations whose routing claim went with the vanished routings lose their value claims
        // too, again without writing.
        if (animation && ! routes.holds (ClaimHolder::animationOf (asBlock (block)), *animation))
        {
            values.releaseAll (ClaimHolder::animationOf (asBlock (block)));
            animation.reset();
        }
    }
}

} // namespace plumora
