/*
 * Draws a preset row and the column header, and gives the words the browser shows and reports.
 * presetRowColumns is the one geometry that paintPresetRow, paintPresetHeader and the browser's
 * star hit test all use, so the star, cells and titles line up. scopeDisplayName, spokenPresetRow
 * and presetCountText supply the scope menu items, each row's accessible name and the count label.
 */
#include "PresetBrowserRows.h"

#include "editor/look/Palette.h"
#include "editor/look/TextFonts.h"

namespace plumora
{
namespace
{
constexpr float kRowFontHeight = 14.0f;
constexpr int kTextInset = 6;

void drawCell (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.drawText (text, area.reduced (kTextInset, 0), juce::Justification::centredLeft, true);
}
} // namespace

PresetRowColumns presetRowColumns (int width, int height)
{
    // Negative sizes are clamped to zero, so every column is empty rather than inverted.
    juce::Rectangle<int> row (0, 0, juce::jmax (0, width), juce::jmax (0, height));
    PresetRowColumns columns;
    // The star column is at most 32 pixels wide.
    columns.star = row.removeFromLeft (juce::jmin (row.getWidth(), 32));
    // The name takes what the fixed columns leave, but never less than half.
    const int fixed = juce::jmin (row.getWidth() / 2, 150 + 130 + 80);
    auto tail = row.removeFromRight (fixed);
    columns.name = row;
    columns.origin = tail.removeFromRight (fixed * 80 / 360);
    columns.scope = tail.removeFromRight (fixed * 130 / 360);
    columns.category = tail;
    return columns;
}

juce::String scopeDisplayName (PresetScope scope)
{
    static const char* const names[kNumPresetScopes] = { "Complete",    "Oscillators", "Filter", "Modulation", "Effects", "Auto-filter",
                                                         "Distortion", "Chorus",      "Delay",  "Reverb",     "EQ" };
    const int value = static_cast<int> (scope);
    // A value outside the table falls back to the first name.
    return value >= 0 && value < kNumPresetScopes ? names[value] : names[0];
}

juce::String spokenPresetRow (const PresetEntry& entry)
{
    const auto& document = *entry.document;
    // Joined with commas in this order: name, category if any, scope, origin, then "favourite" if
    // starred.
    juce::StringArray parts { document.name };
    if (document.tags.category.isNotEmpty())
        parts.add (document.tags.category);
    parts.add (scopeDisplayName (document.scope));
    parts.add (originName (entry.origin));
    if (entry.favourite)
        parts.add ("favourite");
    return parts.joinIntoString (", ");
}

juce::String presetCountText (std::size_t shown, std::size_t total)
{
    const auto count = [] (std::size_t n) { return juce::String (static_cast<juce::int64> (n)); };
    // Examples: 0 of 0 gives "No presets", 0 of 5 gives "No preset matches", 5 of 5 gives "5
    // presets" and 3 of 40 gives "3 of 40 presets". The noun is singular only when the total is 1.
    if (shown == 0)
        return total == 0 ? "No presets" : "No preset matches";
    const auto noun = total == 1 ? " preset" : " presets";
    return shown == total ? count (total) + noun : count (shown) + " of " + count (total) + noun;
}

void paintPresetRow (juce::Graphics& g, const PresetEntry& entry, int width, int height, bool highlighted)
{
    const auto columns = presetRowColumns (width, height);
    if (highlighted)
    {
        g.setColour (palette::selected);
        g.fillRect (0, 0, width, height);
    }

    juce::Path star;
    const auto centre = columns.star.toFloat().getCentre();
    // The outer radius is capped at 7 pixels or 35% of the row height; a 26-pixel row gives min(7,
    // 9.1) = 7. The inner radius is 45% of that.
    const float radius = juce::jmin (7.0f, columns.star.getHeight() * 0.35f);
    star.addStar (centre, 5, radius * 0.45f, radius, 0.0f);
    if (entry.favourite)
    {
        // On the highlight fill the filled star uses the text colour, not the accent.
        g.setColour (highlighted ? palette::text : palette::accent);
        g.fillPath (star);
    }
    else
    {
        g.setColour (palette::textDim);
        g.strokePath (star, juce::PathStrokeType (1.0f));
    }

    const auto& document = *entry.document;
    // The name's font is picked for its own text; the other cells use the palette font.
    g.setFont (fontForText (document.name, kRowFontHeight)); // a name in any script
    g.setColour (palette::text);
    drawCell (g, document.name, columns.name);
    g.setFont (palette::font (kRowFontHeight));
    g.setColour (highlighted ? palette::text : palette::textDim);
    drawCell (g, document.tags.category, columns.category);
    drawCell (g, scopeDisplayName (document.scope), columns.scope);
    drawCell (g, originName (entry.origin), columns.origin);
}

void paintPresetHeader (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto columns = presetRowColumns (area.getWidth(), area.getHeight());
    g.setFont (palette::font (palette::headerFontHeight));
    g.setColour (palette::textDim);
    // The columns are laid out from origin 0, so each one is shifted into the header area before
    // drawing.
    const auto at = [&area] (juce::Rectangle<int> column) { return column.translated (area.getX(), area.getY()); };
    drawCell (g, "Name", at (columns.name));
    drawCell (g, "Category", at (columns.category));
    drawCell (g, "Scope", at (columns.scope));
    drawCell (g, "Source", at (columns.origin));
}

} // namespace plumora
