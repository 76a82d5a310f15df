/*
 * Two claim stacks: ValueClaims for parameter values and RoutingClaims for mod routings. Each
 * entry has an order number. claim takes ++newestOrder, so the entry goes on top, while
 * ValueClaims::claimBeneath takes --lowestOrder, so it goes under every existing entry. top finds
 * the entry with the highest order by a linear scan. RoutingClaims also edits a routing list owned
 * by the caller, keeping it in step with its entries. It keeps copies (setAside) of routings found
 * before any claim, so the last release can put them back.
 */
#include "SoundClaims.h"

#include <algorithm>

namespace plumora
{
namespace
{
template <class Entries, class Match>
void eraseWhere (Entries& entries, Match&& match)
{
    entries.erase (std::remove_if (entries.begin(), entries.end(), match), entries.end());
}

ModConnection connectionOf (const StepRouting& routing) noexcept { return { routing.source, routing.target }; }

bool isConnection (const ModRouting& routing, ModConnection connection) noexcept
{
    // The routing stores its target as an index, so the connection's ParamID is converted before
    // comparing.
    return routing.source == connection.source && routing.target == index (connection.target);
}

std::vector<ModRouting>::iterator find (std::vector<ModRouting>& list, ModConnection connection)
{
    return std::find_if (list.begin(), list.end(), [connection] (const ModRouting& routing) { return isConnection (routing, connection); });
}

bool listHolds (const std::vector<ModRouting>& list, ModConnection connection)
{
    return std::any_of (list.begin(), list.end(), [connection] (const ModRouting& routing) { return isConnection (routing, connection); });
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Values

const ValueClaims::Entry* ValueClaims::top (ParamID id) const
{
    // nullptr when nothing claims id; otherwise the entry with the highest order.
    const Entry* found = nullptr;
    for (const auto& entry : entries)
        if (entry.id == id && (found == nullptr || entry.order > found->order))
            found = &entry;
    return found;
}

void ValueClaims::claim (ClaimHolder holder, ParamID id, float value)
{
    // Keeps one entry per holder and id; claiming again moves that claim to the top with its new
    // value.
    eraseWhere (entries, [&] (const Entry& e) { return e.holder == holder && e.id == id; });
    entries.push_back ({ holder, id, value, ++newestOrder });
}

void ValueClaims::claimBeneath (ClaimHolder holder, ParamID id, float value)
{
    // An existing entry keeps its order, so a claim that was on top stays on top and only its
    // value changes.
    for (auto& entry : entries)
        if (entry.holder == holder && entry.id == id)
        {
            entry.value = value;
            return;
        }
    // New entries go below every entry already present.
    entries.push_back ({ holder, id, value, --lowestOrder });
}

std::optional<float> ValueClaims::release (ClaimHolder holder, ParamID id)
{
    const bool wasNewest = isNewest (holder, id);
    eraseWhere (entries, [&] (const Entry& e) { return e.holder == holder && e.id == id; });
    // Returns a value only when this holder was on top: the newest remaining claim, or none if
    // nothing remains. Releasing a claim that was not on top returns none, so callers write
    // nothing.
    return wasNewest ? newest (id) : std::nullopt;
}

void ValueClaims::releaseAll (ClaimHolder holder)
{
    eraseWhere (entries, [&] (const Entry& e) { return e.holder == holder; });
}

std::optional<float> ValueClaims::newest (ParamID id) const
{
    if (const auto* entry = top (id))
        return entry->value;
    return std::nullopt;
}

bool ValueClaims::isNewest (ClaimHolder holder, ParamID id) const
{
    const auto* entry = top (id);
    return entry != nullptr && entry->holder == holder;
}

bool ValueClaims::holds (ClaimHolder holder, ParamID id) const
{
    return std::any_of (entries.begin(), entries.end(), [&] (const Entry& e) { return e.holder == holder && e.id == id; });
}

std::vector<ParamID> ValueClaims::heldBy (ClaimHolder holder) const
{
    std::vector<ParamID> ids;
    for (const auto& entry : entries)
        if (entry.holder == holder)
            ids.push_back (entry.id);
    return ids;
}

// ---------------------------------------------------------------------------------------------
// Routings

const RoutingClaims::Entry* RoutingClaims::top (ModConnection connection) const
{
    const Entry* found = nullptr;
    for (const auto& entry : entries)
        if (connectionOf (entry.routing) == connection && (found == nullptr || entry.order > found->order))
            found = &entry;
    return found;
}

void RoutingClaims::claim (std::vector<ModRouting>& list, ClaimHolder holder, const StepRouting& routing)
{
    const auto connection = connectionOf (routing);
    const auto existing = find (list, connection);
    // A routing already in the list with no claim on it predates every claim, so a copy is kept to
    // restore later.
    if (existing != list.end() && top (connection) == nullptr)
        setAside.push_back ({ connection, *existing });

    eraseWhere (entries, [&] (const Entry& e) { return e.holder == holder && connectionOf (e.routing) == connection; });
    entries.push_back ({ holder, routing, ++newestOrder });

    // Depth and scope come from the step's routing.
    const ModRouting made { routing.source, index (routing.target), routing.depth, routing.scope, false };
    if (existing != list.end())
        *existing = made; // in place: the list keeps its order
    else
        list.push_back (made);
}

bool RoutingClaims::adopt (const std::vector<ModRouting>& list, ClaimHolder holder, ModConnection connection)
{
    // Takes depth and scope from the routing found in the list. Nothing is set aside, so releasing
    // the last claim on it later erases the routing.
    const auto found = std::find_if (list.begin(), list.end(), [connection] (const ModRouting& r) { return isConnection (r, connection); });
    if (found == list.end())
        return false;
    eraseWhere (entries, [&] (const Entry& e) { return e.holder == holder && connectionOf (e.routing) == connection; });
    entries.push_back ({ holder, { connection.source, connection.target, found->depth, found->scope }, ++newestOrder });
    return true;
}

void RoutingClaims::release (std::vector<ModRouting>& list, ClaimHolder holder, ModConnection connection)
{
    const auto* newest = top (connection);
    const bool wasNewest = newest != nullptr && newest->holder == holder;
    eraseWhere (entries, [&] (const Entry& e) { return e.holder == holder && connectionOf (e.routing) == connection; });
    // If the holder was not on top, only its entry goes and the list keeps the newer claim's
    // routing.
    if (! wasNewest)
        return;

    const auto* below = top (connection);
    std::optional<ModRouting> original;
    const auto aside = std::find_if (setAside.begin(), setAside.end(), [connection] (const SetAside& s) { return s.connection == connection; });
    // The original comes back only when no claim remains on the connection.
    if (below == nullptr && aside != setAside.end())
    {
        original = aside->routing;
        setAside.erase (aside);
    }

    const auto existing = find (list, connection);
    // The set-aside copy has already been removed, even in this case.
    if (existing == list.end())
        return; // gone already (taken away by hand)
    if (below != nullptr)
    {
        // Source and target already match, so only depth and scope are taken from the claim
        // beneath.
        existing->depth = below->routing.depth;
        existing->scope = below->routing.scope;
    }
    else if (original)
        *existing = *original;
    else
        list.erase (existing);
}

void RoutingClaims::releaseAll (std::vector<ModRouting>& list, ClaimHolder holder)
{
    // Iterates a copy from heldBy, since release removes entries as it goes.
    for (const auto connection : heldBy (holder))
        release (list, holder, connection);
}

void RoutingClaims::forget (ClaimHolder holder)
{
    eraseWhere (entries, [&] (const Entry& e) { return e.holder == holder; });
    // Drops set-aside routings that no remaining claim covers.
    eraseWhere (setAside, [this] (const SetAside& s) { return top (s.connection) == nullptr; });
}

void RoutingClaims::forgetVanished (const std::vector<ModRouting>& list)
{
    // Drops claims on any connection the list no longer has, then any set-aside routing left
    // uncovered.
    eraseWhere (entries, [&list] (const Entry& e) { return ! listHolds (list, connectionOf (e.routing)); });
    eraseWhere (setAside, [this] (const SetAside& s) { return top (s.connection) == nullptr; });
}

bool RoutingClaims::holds (ClaimHolder holder, ModConnection connection) const
{
    return std::any_of (entries.begin(), entries.end(),
                        [&] (const Entry& e) { return e.holder == holder && connectionOf (e.routing) == connection; });
}

std::vector<ModConnection> RoutingClaims::heldBy (ClaimHolder holder) const
{
    std::vector<ModConnection> connections;
    for (const auto& entry : entries)
        if (entry.holder == holder)
            connections.push_back (connectionOf (entry.routing));
    return connections;
}

} // namespace plumora
