#pragma once

#include "CharacterMap.h"
#include "ParameterWriter.h"
#include "SoundClaims.h"

#include <optional>
#include <vector>

namespace plumora
{

// One character block's working state: its map, the chosen step, the
// routing its animation added (none while still), and every parameter any of
// its steps sets (sorted). What the block set in the sound is kept with the
// page's other choices (SimpleChoices).
struct CharacterMapState
{
    explicit CharacterMapState (CharacterMap characterMap);

    bool animating() const noexcept { return animation.has_value(); }
    bool hasStep (int stepIndex) const noexcept { return stepIndex >= 0 && stepIndex < static_cast<int> (map.steps.size()); }

    CharacterMap map;
    int currentStep = -1;
    std::optional<ModConnection> animation;
    std::vector<ParamID> mapParameters;
};

// An animation: the routing it adds and its source's settings (an LFO's
// rate and full depth, or a mod envelope's attack).
struct AnimationPlan
{
    StepRouting routing;
    std::vector<ParameterSetting> settings;
};

// The parameter a block animates: the first of its map's parameters, in
// ascending order, that is cutoff, table position, detune or reverb mix;
// otherwise its first parameter. The map must have parameters.
ParamID animationTarget (const CharacterMapState& state);

// Animates target from the first source no routing in the list uses: a
// free LFO (for filt_reso a free mod envelope first). Sources in avoid are
// taken only when no other is free. None when every suitable source is busy.
std::optional<AnimationPlan> planAnimation (ParamID target, const std::vector<ModRouting>& routings,
                                            const std::vector<ModSourceID>& avoid = {});

// What an animation of target from source sets, as planAnimation would.
std::vector<ParameterSetting> animationSettings (ModSourceID source, ParamID target);

// The sources a block's steps lean on: those they route from and those
// whose rate, depth or attack the map sets. An animation keeps off them
// while it can, or a block's next step would move it.
std::vector<ModSourceID> sourcesUsedBy (const CharacterMapState& state);

// Adds planAnimation's routing to the engine and writes its settings.
// Returns false, changing nothing, when no suitable source is free.
bool startAnimation (ParamID target, const ParameterWriter& writer);

} // namespace plumora
