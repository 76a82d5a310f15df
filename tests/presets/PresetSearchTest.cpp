// The preset browser's search: words, filters and both orders over a small
// bank of factory and user documents, some named in other scripts.

#include "presets/PresetSearch.h"

#include <gtest/gtest.h>

using namespace plumora;

namespace
{
PresetDocument document (const char* utf8Name, const char* category, juce::StringArray character, PresetScope scope = PresetScope::complete,
                         const char* complexity = "Simple")
{
    PresetDocument d;
    d.name = juce::String::fromUTF8 (utf8Name);
    d.tags = { juce::String::fromUTF8 (category), complexity, character };
    d.scope = scope;
    return d;
}

const std::vector<PresetDocument> factory {
    document ("Warm Pad", "Pad", { "Warm", "Evolving" }, PresetScope::complete, "Moderate"),
    document ("Reese Bass", "Bass", { "Dark", "Gritty" }),
    document ("bright lead", "Lead", { "Bright" }),
    document ("Warm Lowpass", "", { "Warm" }, PresetScope::filter),
};
const std::vector<PresetDocument> user {
    document ("\xc3\x89lan Strings", "pad", { "Lush" }),                                            // Élan Strings
    document ("\xd0\x94\xd1\x8b\xd0\xbc", "Texture", { juce::String::fromUTF8 ("\xd0\xa2\xd1\x91\xd0\xbc\xd0\xbd\xd1\x8b\xd0\xb9") }), // Дым, Тёмный
    document ("Acid Line", "Bass", { "Squelchy" }, PresetScope::oscillators),
};

juce::String names (const std::vector<const PresetEntry*>& entries)
{
    juce::StringArray list;
    for (const auto* entry : entries)
        list.add (entry->document->name);
    return list.joinIntoString (", ");
}

PresetQuery typed (const char* utf8)
{
    PresetQuery query;
    query.text = juce::String::fromUTF8 (utf8);
    return query;
}
} // namespace

// Every word must match somewhere (name, category, tags, complexity or
// origin), in any letter case and script; the name order is the manager's.
TEST (PresetSearch, TypedWordsMustAllMatchInAnyCaseAndScript)
{
    const PresetIndex index (factory, user);
    const struct
    {
        const char* text;
        const char* expected; // UTF-8
    } cases[] = {
        { "", "Acid Line, bright lead, Reese Bass, Warm Lowpass, Warm Pad, \xc3\x89lan Strings, \xd0\x94\xd1\x8b\xd0\xbc" },
        { "warm", "Warm Lowpass, Warm Pad" },
        { "  WARM   pad ", "Warm Pad" },             // a word of the name and one of the category
        { "pad warm", "Warm Pad" },                   // in any order
        { "evolving moderate", "Warm Pad" },          // character and complexity
        { "warm zzz", "" },                           // every word, not any
        { "ar", "Warm Lowpass, Warm Pad, Reese Bass" }, // inside words too (Dark); names holding it first
        { "pad", "Warm Pad, \xc3\x89lan Strings" },   // the name first, then the category
        { "user bass", "Acid Line" },                 // the origin stands for the author
        { "Factory BASS", "Reese Bass" },
        { "\xc3\xa9lan", "\xc3\x89lan Strings" },     // é finds É
        { "\xc3\x89LAN", "\xc3\x89lan Strings" },
        { "\xd0\xb4\xd1\x8b\xd0\xbc", "\xd0\x94\xd1\x8b\xd0\xbc" },   // дым finds Дым
        { "\xd0\xa2\xd0\x81\xd0\x9c", "\xd0\x94\xd1\x8b\xd0\xbc" },   // ТЁМ finds the tag Тёмный
        { "bassbass", "" },                           // no match across two fields (name, category)
    };
    for (const auto& c : cases)
        EXPECT_EQ (names (index.search (typed (c.text))), juce::String::fromUTF8 (c.expected)) << "typed \"" << c.text << "\"";
}

TEST (PresetSearch, CategoryScopeAndFavouriteFiltersCombineWithWords)
{
    PresetIndex index (factory, user);
    index.markFavourites ({ "factory:Reese Bass", juce::String::fromUTF8 ("user:\xd0\x94\xd1\x8b\xd0\xbc"), "user:Reese Bass", "factory:Gone" });

    const auto query = [] (const char* text, const char* category, std::optional<PresetScope> scope, bool favouritesOnly)
    {
        auto q = typed (text);
        q.category = category;
        q.scope = scope;
        q.favouritesOnly = favouritesOnly;
        return q;
    };
    const struct
    {
        PresetQuery query;
        const char* expected;
    } cases[] = {
        { query ("", "Pad", {}, false), "Warm Pad, \xc3\x89lan Strings" }, // "pad" and "Pad" are one category
        { query ("", "bass", {}, false), "Acid Line, Reese Bass" },
        { query ("", "Pa", {}, false), "" },                                 // a whole category, not a prefix
        { query ("", "", PresetScope::filter, false), "Warm Lowpass" },
        { query ("", "", PresetScope::complete, false), "bright lead, Reese Bass, Warm Pad, \xc3\x89lan Strings, \xd0\x94\xd1\x8b\xd0\xbc" },
        { query ("", "", PresetScope::effects, false), "" },
        { query ("", "", {}, true), "Reese Bass, \xd0\x94\xd1\x8b\xd0\xbc" }, // by identity: the user has no "Reese Bass"
        { query ("dark", "Bass", PresetScope::complete, true), "Reese Bass" },
        { query ("user", "Bass", {}, false), "Acid Line" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (names (index.search (c.query)), juce::String::fromUTF8 (c.expected))
            << "\"" << c.query.text << "\" in \"" << c.query.category << "\", scope " << (c.query.scope ? static_cast<int> (*c.query.scope) : -1);

    index.markFavourites ({ "factory:Warm Pad", juce::String::fromUTF8 ("user:\xd0\x94\xd1\x8b\xd0\xbc") });
    EXPECT_EQ (names (index.search (query ("", "", {}, true))), juce::String::fromUTF8 ("Warm Pad, \xd0\x94\xd1\x8b\xd0\xbc"));
}

// By category: categories in name order ignoring case, uncategorised last,
// names in list order within each. The menus offer what the lists hold.
TEST (PresetSearch, SortsByCategoryThenNameAndListsWhatIsPresent)
{
    const PresetIndex index (factory, user);
    PresetQuery byCategory;
    byCategory.order = PresetOrder::category;
    EXPECT_EQ (names (index.search (byCategory)),
               juce::String::fromUTF8 ("Acid Line, Reese Bass, bright lead, Warm Pad, \xc3\x89lan Strings, \xd0\x94\xd1\x8b\xd0\xbc, Warm Lowpass"));
    byCategory.text = "warm";
    EXPECT_EQ (names (index.search (byCategory)), "Warm Pad, Warm Lowpass") << "the order holds for a filtered list";

    EXPECT_EQ (index.categories().joinIntoString (","), "Bass,Lead,Pad,Texture") << "one \"Pad\" for \"Pad\" and \"pad\"";
    EXPECT_EQ (index.scopes(), (std::vector<PresetScope> { PresetScope::complete, PresetScope::oscillators, PresetScope::filter }));

    EXPECT_TRUE (PresetIndex().search ({}).empty());
    EXPECT_TRUE (PresetIndex().categories().isEmpty());
}

// A factory and a user preset of the same name are two presets: starring
// one leaves the other.
TEST (PresetSearch, IdentitiesTellFactoryAndUserApart)
{
    const std::vector<PresetDocument> sameName { document ("Warm Pad", "Pad", {}) };
    PresetIndex index (sameName, sameName);
    ASSERT_EQ (index.entries().size(), 2u);
    EXPECT_EQ (index.entries()[0].identity, "factory:Warm Pad");
    EXPECT_EQ (index.entries()[1].identity, "user:Warm Pad");
    index.markFavourites ({ "user:Warm Pad" });
    EXPECT_FALSE (index.entries()[0].favourite);
    EXPECT_TRUE (index.entries()[1].favourite);
    EXPECT_EQ (index.find ("user:Warm Pad"), &index.entries()[1]);
    EXPECT_EQ (index.find ("Warm Pad"), nullptr);
}

// The top bar's arrows walk the browser's list from the current preset.
TEST (PresetSearch, StepsThroughAListFromTheCurrentPresetAndWrap)
{
    const auto a = document ("Alpha", "", {}), b = document ("Beta", "", {}), c = document ("Gamma", "", {});
    const std::vector<const PresetDocument*> list { &a, &b, &c };
    const struct
    {
        const char* current;
        int delta;
        const PresetDocument* expected;
    } cases[] = {
        { "Beta", 1, &c }, { "beta", -1, &a }, { "Gamma", 1, &a }, { "Alpha", -1, &c }, { "Not Listed", 1, &a }, { "Not Listed", -1, &c },
    };
    for (const auto& step : cases)
        EXPECT_EQ (presetAfterStep (list, step.current, step.delta), step.expected) << step.current << " " << step.delta;
    EXPECT_EQ (presetAfterStep ({}, "Alpha", 1), nullptr);
}
