#pragma once

#include "PresetDocument.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plumora
{

// Where a preset comes from. Documents name no author, so this is what a
// search for an author matches: "Factory" or "User".
enum class PresetOrigin
{
    factory,
    user
};

juce::String originName (PresetOrigin origin);

// A preset's name for lists kept outside the manager (favourites): the origin
// and the name, "factory:Warm Pad". It stays the same across upgrades and
// rescans, where a position in a list or a file name would not.
juce::String presetIdentity (const PresetDocument& document, PresetOrigin origin);
juce::String presetIdentity (const juce::String& name, PresetOrigin origin);

// Lower case in every script, whatever C locale the host runs with: JUCE's
// toLowerCase goes through towlower, which in the "C" locale changes only
// A to Z, so "É" would never find "é".
juce::String foldCase (const juce::String& text);

// One preset as the browser searches it. What a keystroke compares is made
// once, when the list is built.
struct PresetEntry
{
    const PresetDocument* document = nullptr;
    PresetOrigin origin = PresetOrigin::factory;
    juce::String identity;
    // Name, category, character, complexity and origin, case-folded, one per
    // line (so no word matches across two fields). UTF-8, searched by bytes.
    std::string searchText;
    juce::String foldedCategory;
    bool favourite = false;
};

enum class PresetOrder
{
    name,     // as the manager lists them: case-insensitive, factory and user interleaved
    category, // by category (uncategorised last), then by name
};

// What the browser asks for. Every whitespace-separated word of text must
// occur in the name, category, tags or origin; presets whose names hold
// every word are listed first.
struct PresetQuery
{
    juce::String text;
    juce::String category; // empty: every category; otherwise the same ignoring case
    std::optional<PresetScope> scope;
    bool favouritesOnly = false;
    PresetOrder order = PresetOrder::name;
};

// The manager's two lists, ready for searching. Building it (when the browser
// opens or the lists change) sorts both orders and folds the texts; a search
// is then one scan. Points into the lists given: rebuild it after a rescan.
class PresetIndex
{
public:
    PresetIndex() = default;
    PresetIndex (const std::vector<PresetDocument>& factory, const std::vector<PresetDocument>& user);

    // The entries whose identity is in identities are favourites, the others not.
    void markFavourites (const std::set<juce::String>& identities);

    std::vector<const PresetEntry*> search (const PresetQuery& query) const;

    const std::vector<PresetEntry>& entries() const noexcept { return all; }
    const PresetEntry* find (const juce::String& identity) const;
    // The categories some preset has, each once (ignoring case), in name order.
    juce::StringArray categories() const;
    // The scopes some preset has, in scope order.
    std::vector<PresetScope> scopes() const;

private:
    std::vector<PresetEntry> all;
    std::vector<std::size_t> byName, byCategory;
};

// The document delta steps away from the one named current (ignoring case)
// in list, wrapping at both ends; with current not in the list, +1 gives the
// first and -1 the last. Null for an empty list.
const PresetDocument* presetAfterStep (const std::vector<const PresetDocument*>& list, const juce::String& current, int delta);

} // namespace plumora
