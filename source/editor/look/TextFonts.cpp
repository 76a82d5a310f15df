/*
 * Picks a font family for user-typed text whose characters the editor's own typeface cannot draw,
 * and builds the font used to draw that text. On Linux and BSD a single FontCoverage object asks
 * fontconfig two questions and caches both answers under one mutex: which characters a family
 * covers, and which sans-serif family first covers a given character. fallbackFamilyFor finds the
 * first non-ASCII character the editor's typeface lacks and asks for a family that has it.
 * fontForText uses that family when there is one and the palette font otherwise. On other
 * platforms no family is ever returned.
 */
#include "TextFonts.h"

#include "Palette.h"

#if JUCE_LINUX || JUCE_BSD
 #include <fontconfig/fontconfig.h>
#endif

#include <map>
#include <mutex>

namespace plumora
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
// What fontconfig says, asked once per family or character (message thread
// mostly; painting may come from elsewhere, so a lock).
class FontCoverage
{
public:
    // A function-local static is built once, on first use, and its construction is thread-safe
    // under C++11, so FcInit runs before the first query from any thread.
    static FontCoverage& instance()
    {
        static FontCoverage coverage;
        return coverage;
    }

    // Whether the family fontconfig gives for name has the character.
    bool has (const juce::String& family, juce::juce_wchar c)
    {
        const std::lock_guard<std::mutex> hold (lock);
        // operator[] inserts a null entry for an unseen family; an entry that is still null is
        // asked for again on the next call.
        auto& set = charsets[family];
        if (set == nullptr)
            set = charsetOf (family);
        return set != nullptr && FcCharSetHasChar (set, static_cast<FcChar32> (c));
    }

    // The first family, in fontconfig's order of preference for a
    // sans-serif text with the character, whose font has it.
    juce::String familyWith (juce::juce_wchar c)
    {
        const std::lock_guard<std::mutex> hold (lock);
        // Empty results are cached too, so a character that no installed font has is not looked up
        // twice.
        if (const auto known = chosen.find (c); known != chosen.end())
            return known->second;
        juce::String family;
        // The pattern asks for sans-serif with a charset holding c, which steers fontconfig's
        // ranking toward fonts that cover c.
        if (auto* pattern = FcNameParse (reinterpret_cast<const FcChar8*> ("sans-serif")))
        {
            auto* wanted = FcCharSetCreate();
            FcCharSetAddChar (wanted, static_cast<FcChar32> (c));
            FcPatternAddCharSet (pattern, FC_CHARSET, wanted);
            // Config and default substitution must run on the pattern before sorting, or the match
            // ignores the user's fontconfig rules.
            FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute (pattern);
            FcResult result {};
            // With trim off, FcFontSort returns every font in preference order without filtering,
            // so each font's charset is checked for c below.
            if (auto* fonts = FcFontSort (nullptr, pattern, FcFalse, nullptr, &result))
            {
                // The loop stops at the first font that has c, because family is then no longer
                // empty.
                for (int i = 0; i < fonts->nfont && family.isEmpty(); ++i)
                {
                    FcCharSet* has = nullptr;
                    FcChar8* name = nullptr;
                    if (FcPatternGetCharSet (fonts->fonts[i], FC_CHARSET, 0, &has) == FcResultMatch
                        && FcCharSetHasChar (has, static_cast<FcChar32> (c))
                        && FcPatternGetString (fonts->fonts[i], FC_FAMILY, 0, &name) == FcResultMatch)
                        family = juce::String::fromUTF8 (reinterpret_cast<const char*> (name));
                }
                FcFontSetDestroy (fonts);
            }
            FcCharSetDestroy (wanted);
            FcPatternDestroy (pattern);
        }
        chosen[c] = family;
        return family;
    }

private:
    FontCoverage() { FcInit(); }
    // Only the charsets are fontconfig objects owned here (each one is a copy from charsetOf);
    // chosen holds plain strings.
    ~FontCoverage()
    {
        for (auto& entry : charsets)
            if (entry.second != nullptr)
                FcCharSetDestroy (entry.second);
    }

    // Takes the best match for the family name and copies its charset, because the matched pattern
    // that holds the original is destroyed before returning; the map owns the copy.
    static FcCharSet* charsetOf (const juce::String& family)
    {
        FcCharSet* copy = nullptr;
        if (auto* pattern = FcNameParse (reinterpret_cast<const FcChar8*> (family.toRawUTF8())))
        {
            FcConfigSubstitute (nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute (pattern);
            FcResult result {};
            if (auto* match = FcFontMatch (nullptr, pattern, &result))
            {
                FcCharSet* set = nullptr;
                if (FcPatternGetCharSet (match, FC_CHARSET, 0, &set) == FcResultMatch)
                    copy = FcCharSetCopy (set);
                FcPatternDestroy (match);
            }
            FcPatternDestroy (pattern);
        }
        return copy;
    }

    std::mutex lock;
    std::map<juce::String, FcCharSet*> charsets;
    std::map<juce::juce_wchar, juce::String> chosen;
};
#endif
} // namespace

juce::String fallbackFamilyFor (const juce::String& text)
{
#if JUCE_LINUX || JUCE_BSD
    // The height only serves to reach the typeface; coverage is keyed by the typeface's name.
    const auto own = palette::font (12.0f).getTypefacePtr();
    if (own == nullptr)
        return {};
    auto& coverage = FontCoverage::instance();
    // Characters up to 0x7f are taken as covered. The first character the typeface lacks chooses
    // the family for the whole text, so later characters are not checked.
    for (const auto c : text)
        if (c > 0x7f && ! coverage.has (own->getName(), c))
            return coverage.familyWith (c);
#else
    juce::ignoreUnused (text);
#endif
    return {};
}

// For example, a preset name mixing ASCII with one character the typeface lacks is drawn entirely
// in the family fontconfig picked for that character, at the requested height.
juce::Font fontForText (const juce::String& text, float height)
{
    if (const auto family = fallbackFamilyFor (text); family.isNotEmpty())
        return juce::Font (family, height, juce::Font::plain);
    return palette::font (height);
}

} // namespace plumora
