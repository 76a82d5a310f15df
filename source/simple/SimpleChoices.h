#pragma once

#include "CharacterMapState.h"
#include "SoundClaims.h"

#include <vector>

namespace plumora
{

// The S!MPLE page's choices (each character block's step and animation,
// and the sound map's point) and what each of them set in the sound.
//
// Each block owns the routings and values it set. Every setting is a claim,
// newest last: a parameter holds its newest claim's value, and one routing
// per connection carries its newest claim's depth. A block's reset or step
// takes back only its own claims; where it was on top, the claim beneath
// shows again (another block's, the sound map's), and a parameter nobody
// claims any more returns to its default. Routings that were there before
// any block (a preset's, hand-made ones) come back rather than go.
//
// The sound rule: the latest choice wins. A drag on the sound map is a new
// choice, over the steps; a timbre's re-application of the map goes beneath
// them, so a chosen step keeps its values, and the steps' values are written
// again over whatever the timbre itself set.
//
// Message thread only; every operation hands the engine at most one new
// routing list.
class SimpleChoices
{
public:
    explicit SimpleChoices (std::vector<CharacterMap> maps);

    std::size_t size() const noexcept { return blocks.size(); }
    const CharacterMapState& block (std::size_t i) const { return blocks[i]; }

    // A click on a step: sets its values and puts its routings in place of
    // the block's previous step's. An index outside the steps is ignored.
    void applyStep (std::size_t block, int stepIndex, const ParameterWriter&);
    // No step, no animation: the block's routings go, and its map's
    // parameters return to what other choices set, or to their defaults.
    void reset (std::size_t block, const ParameterWriter&);
    // Stops the block's animation, or starts one on its map's main parameter
    // from a source no block's steps use (while one is free).
    void toggleAnimation (std::size_t block, const ParameterWriter&);
    // Whether the block's animation could start with these routings: a
    // source it may use is free (false also when it is animating already or
    // has nothing to move).
    bool canStartAnimation (std::size_t block, const std::vector<ModRouting>& routings) const;

    // The sound map wrote these values: moved by the user (newest), or
    // re-applied for a new timbre (beneath every other choice; where one is
    // newer, its value is written back).
    void mapMoved (const std::vector<ParameterSetting>& written);
    void mapReapplied (const std::vector<ParameterSetting>& written, const ParameterWriter&);
    // Writes back the newest choice's value of each listed parameter that
    // one holds (after a timbre set them).
    void reassert (const std::vector<ParamID>& written, const ParameterWriter&) const;

    // A restored sound holds the choices' values and routings already: these
    // record them as made, writing nothing. Routings the sound does not hold
    // are not claimed; an animation whose routing is missing stays off.
    void restoreStep (std::size_t block, int stepIndex, const std::vector<ModRouting>& routings);
    void restoreAnimation (std::size_t block, std::optional<ModConnection> animation, const std::vector<ModRouting>& routings);
    void restoreMapPoint (const std::vector<ParameterSetting>& settings);
    // After a sound change: claims on routings the engine no longer holds
    // are dropped, and so are animations that lost theirs.
    void forgetVanished (const std::vector<ModRouting>& routings);

    const ValueClaims& valueClaims() const noexcept { return values; }
    const RoutingClaims& routingClaims() const noexcept { return routes; }

private:
    void claimStep (std::size_t block, const CharacterStep&);
    void stopAnimation (std::size_t block, std::vector<ModRouting>& routings, const ParameterWriter&);
    // Takes back the holder's claim on id, writing what should show instead.
    void release (ClaimHolder, ParamID, const ParameterWriter&, bool defaultWhenUnclaimed);
    // Sources an animation keeps off while another is free: any block's
    // next step would move them.
    std::vector<ModSourceID> sourcesOfSteps() const;

    std::vector<CharacterMapState> blocks;
    ValueClaims values;
    RoutingClaims routes;
};

} // namespace plumora
