/*
 * Builds an index over the factory and user preset lists for the preset browser, and steps through
 * a preset list. Each entry keeps the preset's identity ("factory:" or "user:" before its name),
 * one case-folded text holding all its searchable fields, and its folded category. The name order
 * and the category-then-name order are sorted once, when the index is built, and a search walks
 * whichever order the query asks for, filtering as it goes. Entries point into the two vectors
 * given, so those must outlive the index and stay unchanged while it is used.
 */
#include "PresetSearch.h"

#include <algorithm>

#if JUCE_WINDOWS
 #include <locale.h>
 #include <wctype.h>
#else
 #include <locale.h>
 #include <wctype.h>
 #if JUCE_MAC
  #include <xlocale.h>
 #endif
#endif

namespace plumora
{
namespace
{
// A locale whose case tables cover Unicode, made once; none where the system
// has none of these (then only A to Z fold, as with JUCE).
#if JUCE_WINDOWS
_locale_t unicodeCaseLocale()
{
    // Made on the first call and kept from then on; the first name the system accepts wins, and an
    // empty locale means none could be made.
    static const _locale_t locale = []
    {
        for (const char* name : { ".UTF8", "en-US", "English" })
            if (auto made = _create_locale (LC_CTYPE, name))
                return made;
        return _locale_t {};
    }();
    return locale;
}

juce::juce_wchar lowerCase (juce::juce_wchar c)
{
    // wint_t is 16 bits on Windows, so characters above 0xffff go to JUCE's folding, as do all
    // characters when no locale was made.
    if (c > 0xffff || unicodeCaseLocale() == nullptr)
        return juce::CharacterFunctions::toLowerCase (c);
    return static_cast<juce::juce_wchar> (_towlower_l (static_cast<wint_t> (c), unicodeCaseLocale()));
}
#else
locale_t unicodeCaseLocale()
{
    static const locale_t locale = []
    {
        for (const char* name : { "C.UTF-8", "C.utf8", "en_US.UTF-8", "UTF-8" })
            if (auto made = newlocale (LC_CTYPE_MASK, name, locale_t {}))
                return made;
        return locale_t {};
    }();
    return locale;
}

juce::juce_wchar lowerCase (juce::juce_wchar c)
{
    if (unicodeCaseLocale() == locale_t {})
        return juce::CharacterFunctions::toLowerCase (c);
    return static_cast<juce::juce_wchar> (towlower_l (static_cast<wint_t> (c), unicodeCaseLocale()));
}
#endif

// The manager's list order: bytes with only ASCII letters folded, so the
// browser's name order is the order of the editor's preset menu.
std::string listOrderKey (const juce::String& text)
{
    // Only the bytes A to Z change. The UTF-8 bytes of other letters stay raw, so "Épée" (lead
    // byte 0xC3) sorts after every ASCII name.
    std::string bytes (text.toRawUTF8());
    for (auto& c : bytes)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char> (c - 'A' + 'a');
    return bytes;
}

bool bytesBefore (const std::string& a, const std::string& b)
{
    // Compares bytes as unsigned, so UTF-8 bytes from 0x80 up sort after ASCII rather than before
    // it, where signed chars would put them.
    return std::lexicographical_compare (a.begin(), a.end(), b.begin(), b.end(),
                                         [] (char p, char q) { return static_cast<unsigned char> (p) < static_cast<unsigned char> (q); });
}

std::string searchTextOf (const PresetDocument& document, PresetOrigin origin)
{
    // The name comes first, then the category, character tags, complexity and "Factory" or "User",
    // one per line; empty fields are dropped.
    juce::StringArray fields { document.name, document.tags.category };
    fields.addArray (document.tags.character);
    fields.add (document.tags.complexity);
    fields.add (originName (origin));
    fields.removeEmptyStrings();
    return foldCase (fields.joinIntoString ("\n")).toStdString();
}

bool matchesEveryWord (const std::string& text, const std::vector<std::string>& words)
{
    return std::all_of (words.begin(), words.end(), [&text] (const std::string& word) { return text.find (word) != std::string::npos; });
}

// The name is the search text's first line.
bool nameHoldsEveryWord (const std::string& text, const std::vector<std::string>& words)
{
    // Each word counts only where it is first found. Example: in "warm pad\npads", "pad" is first
    // found at 5 and ends at 8, which is the newline's position, so it lies inside the name. A
    // text with no newline counts as all name.
    const auto nameEnd = text.find ('\n');
    return std::all_of (words.begin(), words.end(), [&] (const std::string& word)
    {
        const auto at = text.find (word);
        return at != std::string::npos && (nameEnd == std::string::npos || at + word.size() <= nameEnd);
    });
}
} // namespace

juce::String originName (PresetOrigin origin) { return origin == PresetOrigin::factory ? "Factory" : "User"; }

juce::String presetIdentity (const PresetDocument& document, PresetOrigin origin) { return presetIdentity (document.name, origin); }

juce::String presetIdentity (const juce::String& name, PresetOrigin origin)
{
    return (origin == PresetOrigin::factory ? "factory:" : "user:") + name;
}

juce::String foldCase (const juce::String& text)
{
    std::vector<juce::juce_wchar> folded;
    folded.reserve (static_cast<std::size_t> (text.length()) + 1);
    // Below 0x80 only A to Z fold. Every other character goes through lowerCase.
    for (const auto c : text)
        folded.push_back (c < 0x80 ? (c >= 'A' && c <= 'Z' ? static_cast<juce::juce_wchar> (c + ('a' - 'A')) : c) : lowerCase (c));
    // The zero ends the UTF-32 text that the String is built from.
    folded.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (folded.data()));
}

PresetIndex::PresetIndex (const std::vector<PresetDocument>& factory, const std::vector<PresetDocument>& user)
{
    all.reserve (factory.size() + user.size());
    // Factory entries go into all before user ones. The stable sorts below keep that order between
    // equal keys.
    for (const auto& [list, origin] : { std::pair { &factory, PresetOrigin::factory }, std::pair { &user, PresetOrigin::user } })
        for (const auto& document : *list)
            all.push_back ({ &document, origin, presetIdentity (document, origin), searchTextOf (document, origin),
                             foldCase (document.tags.category), false });

    // Both orders once, with their keys made once: a sort compares each
    // entry many times.
    std::vector<std::string> nameKeys, categoryKeys;
    for (const auto& entry : all)
    {
        nameKeys.push_back (listOrderKey (entry.document->name));
        categoryKeys.push_back (listOrderKey (entry.document->tags.category));
    }
    byName.resize (all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        byName[i] = i;
    byCategory = byName;
    std::stable_sort (byName.begin(), byName.end(), [&] (std::size_t a, std::size_t b) { return bytesBefore (nameKeys[a], nameKeys[b]); });
    std::stable_sort (byCategory.begin(), byCategory.end(), [&] (std::size_t a, std::size_t b)
    {
        const auto &x = categoryKeys[a], &y = categoryKeys[b];
        // Uncategorised presets go last. With keys "" and "bass", "bass" comes first; equal
        // categories fall back to the name order.
        if (x.empty() != y.empty())
            return y.empty();
        if (x != y)
            return bytesBefore (x, y);
        return bytesBefore (nameKeys[a], nameKeys[b]);
    });
}

void PresetIndex::markFavourites (const std::set<juce::String>& identities)
{
    for (auto& entry : all)
        entry.favourite = identities.count (entry.identity) > 0;
}

std::vector<const PresetEntry*> PresetIndex::search (const PresetQuery& query) const
{
    std::vector<std::string> words;
    // Splits on whitespace. Every word must appear somewhere in an entry's search text, in any
    // order.
    for (const auto& word : juce::StringArray::fromTokens (foldCase (query.text), false))
        if (word.isNotEmpty())
            words.push_back (word.toStdString());
    const auto category = foldCase (query.category);

    std::vector<const PresetEntry*> found;
    found.reserve (all.size());
    // found inherits the walked order, so no sorting is needed here.
    for (const auto i : query.order == PresetOrder::name ? byName : byCategory)
    {
        const auto& entry = all[i];
        if ((! query.favouritesOnly || entry.favourite)
            && (! query.scope.has_value() || entry.document->scope == *query.scope)
            && (category.isEmpty() || entry.foldedCategory == category)
            && matchesEveryWord (entry.searchText, words))
            found.push_back (&entry);
    }
    // Typing "warm pad" means the preset called so before one tagged warm
    // that is a pad: names holding every word come first, each part in the
    // chosen order.
    if (! words.empty())
        std::stable_partition (found.begin(), found.end(), [&words] (const PresetEntry* entry) { return nameHoldsEveryWord (entry->searchText, words); });
    return found;
}

const PresetEntry* PresetIndex::find (const juce::String& identity) const
{
    // A linear search that returns the first match. A factory and a user preset with the same name
    // never collide, because their prefixes differ.
    for (const auto& entry : all)
        if (entry.identity == identity)
            return &entry;
    return nullptr;
}

juce::StringArray PresetIndex::categories() const
{
    juce::StringArray found, folded;
    // Walking byCategory lists the categories in their sorted order. Each folded category is
    // listed once, spelled as its first entry in that order spells it, so "Bass" and "bass" give
    // one category.
    for (const auto i : byCategory)
    {
        const auto& entry = all[i];
        if (entry.foldedCategory.isNotEmpty() && ! folded.contains (entry.foldedCategory))
        {
            folded.add (entry.foldedCategory);
            found.add (entry.document->tags.category);
        }
    }
    return found;
}

std::vector<PresetScope> PresetIndex::scopes() const
{
    std::vector<PresetScope> found;
    // Scopes come in enum order, and only those that some preset has are listed.
    for (int value = 0; value < kNumPresetScopes; ++value)
    {
        const auto scope = static_cast<PresetScope> (value);
        if (std::any_of (all.begin(), all.end(), [scope] (const PresetEntry& entry) { return entry.document->scope == scope; }))
            found.push_back (scope);
    }
    return found;
}

const PresetDocument* presetAfterStep (const std::vector<const PresetDocument*>& list, const juce::String& current, int delta)
{
    const int count = static_cast<int> (list.size());
    if (count == 0)
        return nullptr;
    // Names are compared after case folding, so the current name "bass" finds "Bass".
    const auto wanted = foldCase (current);
    const auto at = std::find_if (list.begin(), list.end(), [&wanted] (const PresetDocument* d) { return foldCase (d->name) == wanted; });
    if (at == list.end())
        return delta >= 0 ? list.front() : list.back();
    const int position = static_cast<int> (at - list.begin());
    // Wraps both ways. Example: position 0, delta -1, count 5 gives (-1 % 5 + 5) % 5 = 4, which is
    // the last entry.
    return list[static_cast<std::size_t> (((position + delta) % count + count) % count)];
}

} // namespace plumora
