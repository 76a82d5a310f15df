/*
 * Browses timbre categories and applies a chosen timbre to the sound. A tile click, an arrow key
 * or selectByNames goes through chooseTimbre, which opens one undoable edit, writes the timbre's
 * levels and extras through the parameter writer, returns the previous timbre's extras to their
 * defaults and points the strip at the table now playing; showByNames takes the same path but
 * writes nothing. A category change rebuilds the thumbnails and layout, and a size change rebuilds
 * the layout and the strip's frame traces. The traces read layout.strip, so layOut must run before
 * rebuildTraces. The strip writes the oscillator 1 table position straight from the pointer's x.
 */
#include "TimbreLibrary.h"

#include <optional>

#include "TimbreWaveforms.h"
#include "dsp/FactoryWavetables.h"
#include "editor/controls/Accessibility.h"

namespace plumora
{
namespace
{
// applyTimbre installs a table whatever the timbre names; a timbre naming no
// factory table keeps the one the sound plays and brings only its levels.
std::vector<ParamID> applyKeepingTable (const Timbre& timbre, const std::vector<ParamID>& previous, WavetableCache& cache,
                                        const ParameterWriter& writer)
{
    // The table and its id are read before applyTimbre so they can be put back afterwards; the
    // pointer comparison below restores them only if the apply swapped the table.
    auto& engine = writer.engine();
    const auto keptTable = engine.wavetable (0);
    const auto keptId = engine.wavetableId (0);
    auto levelsOnly = timbre;
    levelsOnly.wavetable = keptId; // a factory name gives back the very table playing
    auto applied = applyTimbre (levelsOnly, previous, cache, writer);
    if (engine.wavetable (0) != keptTable)
        engine.setWavetable (0, keptTable, keptId);
    return applied;
}

juce::String unknownTableNote (const juce::String& name)
{
    // An empty name reads "No table named - table kept"; a name such as Foo reads "Unknown table
    // "Foo" - table kept".
    return (name.isEmpty() ? juce::String ("No table named") : "Unknown table \"" + name + "\"") + " - table kept";
}
} // namespace

TimbreLibrary::TimbreLibrary (EditorContext& editorContext, std::vector<TimbreCategory> library)
    : context (editorContext), categories (std::move (library))
{
    setTitle ("Timbre library");
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false); // the on-screen keyboard keeps the focus
    // Shown where the sound is now; read only, so building writes nothing.
    position = soundsWtPosition();
    // An empty library leaves category at -1, so shownTimbres returns null and there are no tiles.
    if (categories.empty())
        note = "No timbres found";
    else
        selectCategory (0);
}

const std::vector<Timbre>* TimbreLibrary::shownTimbres() const noexcept
{
    // category is -1 or an index selectCategory has range-checked, so only the sign is tested.
    return category >= 0 ? &categories[static_cast<std::size_t> (category)].timbres : nullptr;
}

const Timbre* TimbreLibrary::selectedTimbre() const noexcept
{
    const auto* timbres = shownTimbres();
    // timbre is -1 after each category change until a tile is chosen.
    return timbres != nullptr && timbre >= 0 ? &(*timbres)[static_cast<std::size_t> (timbre)] : nullptr;
}

juce::String TimbreLibrary::selectedCategoryName() const
{
    return category >= 0 && category < static_cast<int> (categories.size()) ? categories[static_cast<std::size_t> (category)].name : juce::String();
}

void TimbreLibrary::selectCategory (int index)
{
    if (index < 0 || index >= static_cast<int> (categories.size()))
        return;
    category = index;
    timbre = -1;
    // The thumbnails and the layout follow the new category's timbre count; the sound is not
    // touched.
    rebuildThumbnails();
    layOut();
    repaint();
}

float TimbreLibrary::soundsWtPosition() const
{
    const auto* parameter = context.parameter (ParamID::osc1_wt_pos);
    // The host's normalised value is mapped back into the parameter's own range; a missing
    // parameter gives 0.
    return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
}

void TimbreLibrary::selectTimbre (int index) { chooseTimbre (index, true); }

void TimbreLibrary::chooseTimbre (int index, bool applyToSound)
{
    const auto* timbres = shownTimbres();
    // An index outside the shown category, or no category at all, changes nothing, not even the
    // undo history.
    if (timbres == nullptr || index < 0 || index >= static_cast<int> (timbres->size()))
        return;
    const auto& chosen = (*timbres)[static_cast<std::size_t> (index)];
    // A choice of the user's is one undoable step, what the page re-applies
    // after it included (opened before anything changes, the shown choice too).
    std::optional<EditorContext::Edit> edit;
    if (applyToSound)
        edit.emplace (context, "Timbre " + chosen.name);
    timbre = index;

    const auto writer = context.parameterWriter();
    const auto id = chosen.wavetable.toStdString();
    // note and lastWritten are cleared on every accepted choice, so a timbre only shown reports no
    // writes and no note.
    note.clear();
    lastWritten.clear();
    if (applyToSound)
    {
        lastWritten = extraParams; // the previous timbre's, back to their defaults
        const auto levelsAndExtras = parametersTimbreSets (chosen);
        lastWritten.insert (lastWritten.end(), levelsAndExtras.begin(), levelsAndExtras.end());
    }
    // Shown only: the extras are recorded so that the next applied timbre resets them, and the
    // strip follows the table and position the sound already holds.
    if (! applyToSound)
    {
        extraParams = extraParamIds (chosen);
        shownTable = context.wavetable (0);
        position = soundsWtPosition();
    }
    else if (isFactoryWavetableName (id))
    {
        // applyTimbre installs the factory table and returns the extras it set, which the next
        // choice resets.
        extraParams = applyTimbre (chosen, extraParams, tables, writer);
        shownTable = tables.get (id);
        // The strip marker jumps to the timbre's default position, clamped to 0 ... 1.
        position = juce::jlimit (0.0f, 1.0f, chosen.defaultWtPosition);
    }
    else
    {
        // A name that is not a factory table keeps the playing table and brings only the levels.
        extraParams = applyKeepingTable (chosen, extraParams, tables, writer);
        shownTable = context.wavetable (0);
        note = unknownTableNote (chosen.wavetable);
        position = juce::jlimit (0.0f, 1.0f, chosen.defaultWtPosition);
    }
    // Every branch above has set shownTable, which the traces are built from.
    rebuildTraces();

    // Called for shown and applied choices alike; for an applied one the edit is still open, so
    // whatever the page writes here joins the same undo step.
    if (onTimbreSelected)
        onTimbreSelected (chosen);
    repaint();
}

void TimbreLibrary::followSoundsWtPosition()
{
    const float now = juce::jlimit (0.0f, 1.0f, soundsWtPosition());
    // An exact comparison: only a real change repaints, and then only the strip.
    if (now == position)
        return;
    position = now;
    repaint (layout.strip.getSmallestIntegerContainer());
}

void TimbreLibrary::selectByNames (const juce::String& categoryName, const juce::String& timbreName)
{
    chooseByNames (categoryName, timbreName, true);
}

void TimbreLibrary::showByNames (const juce::String& categoryName, const juce::String& timbreName)
{
    chooseByNames (categoryName, timbreName, false);
}

void TimbreLibrary::chooseByNames (const juce::String& categoryName, const juce::String& timbreName, bool applyToSound)
{
    // The first category with the name wins; it is selected before the timbre search, so a missing
    // timbre still leaves that category selected with no timbre.
    for (std::size_t c = 0; c < categories.size(); ++c)
    {
        if (categories[c].name != categoryName)
            continue;
        selectCategory (static_cast<int> (c));
        const auto& timbres = categories[c].timbres;
        for (std::size_t t = 0; t < timbres.size(); ++t)
            if (timbres[t].name == timbreName)
                return chooseTimbre (static_cast<int> (t), applyToSound);
        return;
    }
}

void TimbreLibrary::layOut()
{
    const auto* timbres = shownTimbres();
    layout = layOutTimbreLibrary (static_cast<float> (getWidth()), static_cast<float> (getHeight()), static_cast<int> (categories.size()),
                                  timbres != nullptr ? static_cast<int> (timbres->size()) : 0);
}

void TimbreLibrary::resized()
{
    layOut();
    rebuildTraces();
}

void TimbreLibrary::rebuildThumbnails()
{
    // One thumbnail per timbre, in order, so tile i draws thumbnails[i]; a timbre naming no
    // factory table gets an empty path.
    thumbnails.clear();
    if (const auto* timbres = shownTimbres())
        for (const auto& each : *timbres)
        {
            const auto id = each.wavetable.toStdString();
            thumbnails.push_back (isFactoryWavetableName (id) ? waveformThumbnail (*tables.get (id), each.defaultWtPosition) : juce::Path());
        }
}

void TimbreLibrary::rebuildTraces()
{
    traces.clear();
    // With no timbre chosen the traces stay empty.
    if (timbre >= 0 && shownTable != nullptr)
        traces = frameTraces (*shownTable, layout.strip);
}

void TimbreLibrary::setPositionFromStrip (float x)
{
    const auto& strip = layout.strip;
    // Example: a strip at x 10 and 104 px wide has an inner width of 100; a pointer at x 62 gives
    // (62 - 12) / 100 = 0.5. A strip no wider than both insets writes nothing.
    const float inner = strip.getWidth() - 2.0f * kStripInset;
    if (inner <= 0.0f)
        return;
    position = juce::jlimit (0.0f, 1.0f, (x - (strip.getX() + kStripInset)) / inner);
    // Written on the press and on each drag step over the strip.
    context.parameterWriter().set (ParamID::osc1_wt_pos, position);
    repaint (strip.getSmallestIntegerContainer());
}

void TimbreLibrary::mouseDown (const juce::MouseEvent& e)
{
    // Reset on every press, so a drag moves the strip only when its press began there.
    pressedOnStrip = false;
    // Category buttons are tested first, then tiles, then the strip.
    if (const int button = indexAt (layout.categoryButtons, e.position); button >= 0)
        selectCategory (button);
    else if (const int tile = indexAt (layout.tiles, e.position); tile >= 0)
        selectTimbre (tile);
    else if (layout.strip.contains (e.position))
    {
        pressedOnStrip = true;
        setPositionFromStrip (e.position.x);
    }
}

void TimbreLibrary::mouseDrag (const juce::MouseEvent& e)
{
    // Only a press on the strip drags it, and only while over it.
    if (pressedOnStrip && layout.strip.contains (e.position))
        setPositionFromStrip (e.position.x);
}

juce::String TimbreLibrary::tooltipAt (juce::Point<float> point) const
{
    if (noticeArea().contains (point))
        return note; // in full, should the header have cut it short
    if (const int button = indexAt (layout.categoryButtons, point); button >= 0)
        return "Sound category: " + categories[static_cast<std::size_t> (button)].name + " - sets the base waveform character";
    // Tiles are laid out from the shown timbres' count, so a hit on one means a category is shown.
    if (const int tile = indexAt (layout.tiles, point); tile >= 0)
        return (*shownTimbres())[static_cast<std::size_t> (tile)].name + " - Click to load this wavetable as the sound source";
    if (layout.strip.contains (point))
        return "WT Position - Drag to morph between waveform shapes within the wavetable";
    return "Choose a sound source and wavetable position";
}

juce::String TimbreLibrary::getTooltip() { return tooltipAt (getMouseXYRelative().toFloat()); }

// Right of the caption in the header; nothing while there is no note or
// the library is empty (its note fills the tile area instead).
juce::Rectangle<float> TimbreLibrary::noticeArea() const
{
    if (note.isEmpty() || categories.empty())
        return {};
    // 68 px in, 4 px down and 14 px high, running to the header's right edge; a header ending
    // before 68 px gives zero width.
    return { 68.0f, 4.0f, std::max (layout.header.getRight() - 68.0f, 0.0f), 14.0f };
}

bool TimbreLibrary::keyPressed (const juce::KeyPress& key)
{
    const auto* timbres = shownTimbres();
    // Keys choiceAfterArrowKey gives no choice for return false and pass on to other components.
    const auto chosen = choiceAfterArrowKey (key, timbre, timbres != nullptr ? static_cast<int> (timbres->size()) : 0);
    if (! chosen)
        return false;
    // selectTimbre applies the timbre, so an arrow key is one undoable step like a click.
    selectTimbre (*chosen);
    announceValueChange (*this);
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> TimbreLibrary::createAccessibilityHandler()
{
    return drawnControlHandler (*this, juce::AccessibilityRole::group,
                                [this]
                                {
                                    const auto* chosen = selectedTimbre();
                                    return selectedCategoryName() + ": " + (chosen != nullptr ? chosen->name : juce::String ("no timbre chosen"));
                                },
                                [this] (const juce::String& text)
                                {
                                    // "Bass: Sub" gives category Bass and timbre Sub. Plain "Sub"
                                    // has no colon, so the selected category is kept;
                                    // fromFirstOccurrenceOf then returns empty and the whole
                                    // trimmed text is taken as the timbre's name.
                                    const auto categoryName = text.contains (":") ? text.upToFirstOccurrenceOf (":", false, false).trim()
                                                                                 : selectedCategoryName();
                                    const auto timbreName = text.fromFirstOccurrenceOf (":", false, false).trim();
                                    selectByNames (categoryName, timbreName.isNotEmpty() ? timbreName : text.trim());
                                });
}

} // namespace plumora
