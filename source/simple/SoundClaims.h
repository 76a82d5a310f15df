#pragma once

#include "CharacterMap.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace plumora
{

// Who made a setting on the S!MPLE page: one block's chosen step, one
// block's animation, or the sound map.
struct ClaimHolder
{
    enum class Kind { step, animation, soundMap };
    Kind kind = Kind::step;
    int block = -1;

    static ClaimHolder stepOf (int block) noexcept { return { Kind::step, block }; }
    static ClaimHolder animationOf (int block) noexcept { return { Kind::animation, block }; }
    static ClaimHolder soundMap() noexcept { return { Kind::soundMap, -1 }; }
    bool operator== (const ClaimHolder& other) const noexcept { return kind == other.kind && block == other.block; }
};

struct ModConnection
{
    ModSourceID source = ModSourceID::unknown;
    ParamID target = ParamID::filt_cutoff;
    bool operator== (const ModConnection& other) const noexcept { return source == other.source && target == other.target; }
};

// The parameter values the S!MPLE controls set, and in which order. A
// parameter holds its newest claim's value; when that claim goes, the one
// beneath it shows again. Message thread only.
class ValueClaims
{
public:
    // The holder's value becomes the newest claim on id.
    void claim (ClaimHolder, ParamID, float value);
    // Below every other claim on id; a holder that already has one keeps its
    // place and takes the new value.
    void claimBeneath (ClaimHolder, ParamID, float value);
    // Drops the holder's claim. Returns the value now on top when the
    // dropped claim was the newest and another remains: what the parameter
    // should show again.
    std::optional<float> release (ClaimHolder, ParamID);
    void releaseAll (ClaimHolder);

    std::optional<float> newest (ParamID) const;
    bool isNewest (ClaimHolder, ParamID) const;
    bool holds (ClaimHolder, ParamID) const;
    std::vector<ParamID> heldBy (ClaimHolder) const;

private:
    struct Entry
    {
        ClaimHolder holder;
        ParamID id;
        float value;
        std::int64_t order;
    };
    const Entry* top (ParamID) const;
    std::vector<Entry> entries;
    std::int64_t newestOrder = 0, lowestOrder = 0;
};

// The routings the S!MPLE blocks put into the engine's list. One routing
// per connection, with the newest claim's depth and scope; a routing that
// was there before any block claimed its connection (the preset's own, one
// made by hand) is kept aside and comes back when the last claim goes, so a
// block takes away only what it made. The list is edited in place; the
// caller hands it to the engine once.
class RoutingClaims
{
public:
    void claim (std::vector<ModRouting>& list, ClaimHolder, const StepRouting&);
    // A restored sound's routing as the holder's, added by it; false (and no
    // claim) when the list does not hold the connection.
    bool adopt (const std::vector<ModRouting>& list, ClaimHolder, ModConnection);
    void release (std::vector<ModRouting>& list, ClaimHolder, ModConnection);
    void releaseAll (std::vector<ModRouting>& list, ClaimHolder);
    // Forgets claims without touching any list: the holder's, or those whose
    // connection the list no longer holds (a sound loaded over them).
    void forget (ClaimHolder);
    void forgetVanished (const std::vector<ModRouting>& list);

    bool holds (ClaimHolder, ModConnection) const;
    std::vector<ModConnection> heldBy (ClaimHolder) const;

private:
    struct Entry
    {
        ClaimHolder holder;
        StepRouting routing;
        std::int64_t order;
    };
    struct SetAside
    {
        ModConnection connection;
        ModRouting routing;
    };
    const Entry* top (ModConnection) const;
    std::vector<Entry> entries;
    std::vector<SetAside> setAside;
    std::int64_t newestOrder = 0;
};

} // namespace plumora
