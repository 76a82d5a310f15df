/*
 * Draws and edits the modulation matrix: rows are modulation sources taken in enum order, and
 * columns are targets from a fixed table, plus, when expanded, the other targets that routings
 * use. refresh copies the engine's routings into routingCache, and painting and tooltips read only
 * that copy, while each edit looks up the live routing index again through routingAt. Geometry is
 * recomputed from the component's size on every call, so hit-testing and painting always agree. A
 * press on an empty cell adds a routing. A press on a dot arms either a depth drag (after a small
 * vertical move) or a delayed removal that a double-click cancels in favour of a typed depth. The
 * keyboard and accessibility paths act on a separate cursor cell.
 */
#include "ModMatrixGrid.h"

#include "editor/controls/Accessibility.h"
#include "editor/controls/ModSourceInfo.h"
#include "editor/look/Palette.h"
#include "editor/look/PlumoraLookAndFeel.h"

#include <algorithm>

#include <cmath>

namespace plumora
{
namespace
{
// For example, a drag 50 px upward adds 0.5 to the depth, or 0.05 with Shift held.
constexpr float kDepthDragPixels = 100.0f; // a drag of this many pixels moves the depth by 1
constexpr float kFineScale = 0.1f;
// Vertical pixels a press on a dot must move before it becomes a depth drag; a smaller move still
// counts as a click.
constexpr int kDragThreshold = 2;

// A row number is a source's enum value, so row 0 is the first source.
ModSourceID rowSource (int row) noexcept { return static_cast<ModSourceID> (row); }

// Scope of a routing made in the grid.
ModScope gridScope (ModSourceID source) noexcept
{
    if (source == ModSourceID::modenv1 || source == ModSourceID::modenv2)
        return ModScope::per_voice;
    return source == ModSourceID::velocity ? ModScope::per_note_capture : ModScope::global;
}

// Shades alternate groups of five: indices 5 to 9 and 15 to 19 are banded (7 / 5 = 1, odd), while
// 10 to 14 are not.
bool isBanded (int index) noexcept { return (index / 5) % 2 == 1; }
} // namespace

ModMatrixGrid::ModMatrixGrid (EditorContext& editorContext) : context (editorContext)
{
    setOpaque (true);
    setTitle ("Modulation matrix");
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false); // the on-screen keyboard keeps the focus
    // Needed here because refresh returns early while the engine has no routings, since an empty
    // snapshot equals the empty cache.
    chooseTargets();
    refresh();
}

const std::array<ParamID, ModMatrixGrid::columnCount>& ModMatrixGrid::columns() noexcept
{
    // The table's order is the left-to-right column order of the common targets.
    static const std::array<ParamID, columnCount> table {
        ParamID::osc1_wt_pos, ParamID::osc2_wt_pos, ParamID::osc1_tune, ParamID::osc2_tune, ParamID::osc1_level,
        ParamID::osc2_level, ParamID::osc1_pan, ParamID::osc2_pan, ParamID::osc1_detune, ParamID::osc2_detune,
        ParamID::filt_cutoff, ParamID::filt_reso, ParamID::filt_drive, ParamID::chorus_rate, ParamID::chorus_depth,
        ParamID::chorus_mix, ParamID::delay_mix, ParamID::delay_feedback, ParamID::reverb_mix, ParamID::reverb_size,
        ParamID::master_vol, ParamID::lfo1_rate, ParamID::lfo2_rate, ParamID::macro1, ParamID::macro2,
    };
    return table;
}

ModMatrixGrid::Geometry ModMatrixGrid::geometry() const noexcept
{
    const int w = getWidth(), h = getHeight();
    // Label margins: at least 40 px, or a tenth of the width for source names and a sixth of the
    // height for rotated target names.
    const int left = std::max (40, w / 10), top = std::max (40, h / 6);
    const int columnsShown = std::max (shownColumnCount(), 1);
    // The largest square cell that fits every row and every shown column, at least 10 px. For
    // example, 600x400 gives left 60 and top 66, then min(334 / 19, 540 / 25) = min(17, 21) = 17.
    const int cell = (w - left <= 0 || h - top <= 0) ? 14 : std::max (10, std::min ((h - top) / rowCount, (w - left) / columnsShown));
    return { left, top, cell };
}

std::optional<ModMatrixGrid::Cell> ModMatrixGrid::cellAt (juce::Point<int> position) const noexcept
{
    const auto g = geometry();
    if (position.x < g.left || position.y < g.top)
        return std::nullopt;
    // Integer division floors the offsets into cell indices; positions past the shown cells are
    // rejected on the next line.
    const int column = (position.x - g.left) / g.cell, row = (position.y - g.top) / g.cell;
    if (column >= shownColumnCount() || row >= shownRows())
        return std::nullopt;
    return Cell { row, column };
}

int ModMatrixGrid::shownRows() const noexcept
{
    const auto g = geometry();
    // Only rows that fit whole in the height are shown. For example, height 200 with top 40 gives
    // cell 10 and 160 / 10 = 16 rows, so the last three sources disappear.
    return juce::jlimit (0, rowCount, (getHeight() - g.top) / std::max (g.cell, 1));
}

int ModMatrixGrid::hiddenRoutingCount() const
{
    const int rows = shownRows();
    int hidden = 0;
    for (const auto& routing : context.routings())
    {
        // A routing counts once, whether its source row is cut off, its target is not a column, or
        // both.
        const bool inColumn = std::any_of (targets.begin(), targets.end(), [&routing] (ParamID id) { return index (id) == routing.target; });
        if (static_cast<int> (routing.source) >= rows || ! inColumn)
            ++hidden;
    }
    return hidden;
}

// The snapshot includes depth, so a depth change alone also repaints; an identical snapshot skips
// both the column choice and the repaint.
void ModMatrixGrid::refresh()
{
    std::vector<CachedRouting> now;
    now.reserve (context.routings().size());
    for (const auto& routing : context.routings())
        now.push_back ({ routing.source, routing.target, routing.depth });
    if (now == routingCache)
        return;
    routingCache = std::move (now);
    // Columns are chosen again because the expanded grid's extra columns come from the cached
    // routings.
    chooseTargets();
    repaint();
}

void ModMatrixGrid::showEveryTarget (bool every)
{
    everyTarget = every;
    chooseTargets();
    repaint();
}

// The common targets, then (when every routing is to be seen) the other
// targets the routings use, in the catalogue's order.
void ModMatrixGrid::chooseTargets()
{
    // Starting from the fixed table each time drops extra columns whose routings are gone.
    targets.assign (columns().begin(), columns().end());
    if (! everyTarget)
        return;
    std::vector<int> others;
    for (const auto& routing : routingCache)
        if (std::none_of (targets.begin(), targets.end(), [&routing] (ParamID id) { return index (id) == routing.target; })
            && routing.target >= 0 && routing.target < kNumParameters)
            others.push_back (routing.target);
    // Sorting and removing duplicates gives each extra target one column, in parameter index
    // order.
    std::sort (others.begin(), others.end());
    others.erase (std::unique (others.begin(), others.end()), others.end());
    for (const int other : others)
        targets.push_back (static_cast<ParamID> (other));
    // Keeps the keyboard cursor on an existing column when extra columns disappear.
    cursor.column = std::min (cursor.column, shownColumnCount() - 1);
}

// Reads the snapshot rather than the engine; the pointer stays valid only until the next refresh
// replaces the cache.
const ModMatrixGrid::CachedRouting* ModMatrixGrid::cachedAt (Cell cell) const noexcept
{
    const auto source = rowSource (cell.row);
    const int target = index (targetOf (cell.column));
    for (const auto& routing : routingCache)
        if (routing.source == source && routing.target == target)
            return &routing;
    return nullptr;
}

// Searched afresh on every call, because removing a routing shifts the indices of those after it.
std::optional<std::size_t> ModMatrixGrid::routingAt (Cell cell) const
{
    const auto source = rowSource (cell.row);
    const int target = index (targetOf (cell.column));
    const auto& routings = context.routings();
    for (std::size_t i = 0; i < routings.size(); ++i)
        if (routings[i].source == source && routings[i].target == target)
            return i;
    return std::nullopt;
}

juce::String ModMatrixGrid::tooltipAt (juce::Point<int> position) const
{
    const auto g = geometry();
    // Computed before the bounds checks; the checks on the next lines require the position to be
    // at or past the margins before an index is used.
    const int column = (position.x - g.left) / g.cell, row = (position.y - g.top) / g.cell;
    const bool validColumn = position.x >= g.left && column < shownColumnCount();
    const bool validRow = position.y >= g.top && row < shownRows();

    // Over a column's label: the target's name and its range with two decimals.
    if (position.y < g.top && validColumn)
    {
        const auto& target = parameterSpec (targetOf (column));
        return juce::String ("Target: ") + target.name + " (" + juce::String (target.min, 2) + " - " + juce::String (target.max, 2) + ")";
    }
    if (position.x < g.left && validRow)
        return modSourceShortName (rowSource (row)) + ": " + modSourceDescription (rowSource (row));
    if (! validRow || ! validColumn)
        return {};

    const Cell cell { row, column };
    auto text = modSourceShortName (rowSource (row)) + juce::String (juce::CharPointer_UTF8 (" \xe2\x86\x92 "))
                + parameterSpec (targetOf (column)).name;
    if (const auto* routing = cachedAt (cell))
        return text + "  (depth " + depthText (routing->depth) + juce::String (juce::CharPointer_UTF8 (") \xe2\x80\x94 click to remove"));
    return text + juce::String (juce::CharPointer_UTF8 ("  \xe2\x80\x94 click to add routing"));
}

void ModMatrixGrid::paint (juce::Graphics& g)
{
    const auto geo = geometry();
    g.fillAll (palette::background);
    const int rows = shownRows();
    // Labels are 60% of the cell height, at least 7 px; a 17 px cell gives 10.2.
    const float fontHeight = std::max (0.6f * static_cast<float> (geo.cell), 7.0f);
    g.setFont (palette::font (fontHeight));

    g.setColour (palette::textDim);
    for (int c = 0; c < shownColumnCount(); ++c)
    {
        juce::Graphics::ScopedSaveState state (g);
        // Rotating by -90 degrees makes the x axis point up, and the translation moves the origin
        // to the column's centre on the grid's top edge, so each name reads upward into the top
        // margin.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi)
                            .translated (static_cast<float> (geo.left + geo.cell / 2 + c * geo.cell), static_cast<float> (geo.top)));
        // Centred on the column: the rotated box spans half a cell either side.
        g.drawText (parameterSpec (targetOf (c)).name, juce::Rectangle<int> (0, -geo.cell / 2, geo.top, geo.cell),
                    juce::Justification::centredLeft, true);
    }
    for (int r = 0; r < rows; ++r)
    {
        g.setColour (modSourceColour (rowSource (r)));
        // Source names are right-aligned 2 px left of the grid, in the source's colour.
        g.drawText (modSourceShortName (rowSource (r)), juce::Rectangle<int> (0, geo.top + r * geo.cell, geo.left - 2, geo.cell),
                    juce::Justification::centredRight, true);
    }

    g.setColour (palette::matrixBand);
    // Bands cover only the shown rows and columns, not the whole component.
    for (int c = 0; c < shownColumnCount(); ++c)
        if (isBanded (c))
            g.fillRect (geo.left + c * geo.cell, geo.top, geo.cell, rows * geo.cell);
    for (int r = 0; r < rows; ++r)
        if (isBanded (r))
            g.fillRect (geo.left, geo.top + r * geo.cell, shownColumnCount() * geo.cell, geo.cell);

    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < shownColumnCount(); ++c)
        {
            const auto bounds = geo.cellBounds (r, c);
            g.setColour (palette::matrixCellOutline);
            g.drawRect (bounds, 1);
            if (const auto* routing = cachedAt ({ r, c }))
            {
                // The dot grows with |depth| up to cell - 4 px, at least 5 px: with a 17 px cell,
                // depth 0.5 gives 6.5 and depth 0.1 gives 5.
                const float diameter = std::max (5.0f, std::abs (routing->depth) * static_cast<float> (geo.cell - 4));
                const auto dot = juce::Rectangle<float> (diameter, diameter).withCentre (bounds.toFloat().getCentre());
                g.setColour (modSourceColour (rowSource (r)));
                if (routing->depth >= 0.0f)
                    g.fillEllipse (dot);
                else
                    g.drawEllipse (dot.reduced (0.75f), 1.5f); // a negative depth is a ring
            }
        }
    // What the grid cannot show, said in its free corner (above the source
    // names, left of the targets) rather than left out.
    if (const int hidden = hiddenRoutingCount(); hidden > 0)
    {
        g.setColour (palette::text);
        g.setFont (palette::font (10.0f));
        // For example, three hidden routings read "+3 not shown" over two lines in the top-left
        // corner.
        g.drawFittedText ("+" + juce::String (hidden) + " not\nshown", juce::Rectangle<int> (0, 0, geo.left - 2, geo.top - 2),
                          juce::Justification::bottomRight, 2);
    }
    // The cursor is outlined only with keyboard focus, which mouse clicks do not take.
    if (hasKeyboardFocus (false))
        PlumoraLookAndFeel::drawFocusOutline (g, geo.cellBounds (cursor.row, cursor.column).toFloat().expanded (1.0f));
}

void ModMatrixGrid::mouseDown (const juce::MouseEvent& e)
{
    // Clears what an earlier gesture left, so a drag can act only on a dot pressed in this
    // gesture.
    pressedDot.reset();
    depthDrag.reset();
    const auto cell = cellAt (e.getPosition());
    if (! cell)
        return;
    const auto existing = routingAt (*cell);
    if (! existing)
    {
        const auto source = rowSource (cell->row);
        // New routings start at depth 0.5. No press is recorded, so dragging after adding does
        // nothing.
        context.addRouting (source, targetOf (cell->column), 0.5f, gridScope (source));
        refresh();
        return;
    }
    // A popup-menu press on a dot asks before removing instead of arming a drag or delayed
    // removal.
    if (e.mods.isPopupMenu())
    {
        showRemoveMenu (*cell);
        return;
    }
    pressedDot = cell;
    // The drag sets the depth from this value plus the total movement since the press, so
    // movements do not accumulate error.
    depthAtPress = context.routings()[*existing].depth;
}

void ModMatrixGrid::mouseDrag (const juce::MouseEvent& e)
{
    // Movement under the threshold is ignored only until the drag starts; after that, returning
    // near the start point still updates the depth.
    if (! pressedDot || (! depthDrag && std::abs (e.getDistanceFromDragStartY()) < kDragThreshold))
        return;
    if (! depthDrag)
        depthDrag.emplace (context, "Modulation Depth"); // the whole drag, one step
    // Looked up on each event; if the routing has gone meanwhile, the drag does nothing.
    if (const auto existing = routingAt (*pressedDot))
    {
        const float scale = e.mods.isShiftDown() ? kFineScale : 1.0f;
        // Upward motion (a negative Y distance) raises the depth: from 0.5, 30 px up gives 0.8, or
        // 0.53 with Shift; 80 px up gives 1.3, clamped to 1.
        const float moved = static_cast<float> (-e.getDistanceFromDragStartY()) / kDepthDragPixels * scale;
        context.setRoutingDepth (static_cast<int> (*existing), juce::jlimit (-1.0f, 1.0f, depthAtPress + moved));
        refresh();
    }
}

void ModMatrixGrid::mouseUp (const juce::MouseEvent& e)
{
    // A single click on a dot without a drag arms a removal that fires after the double-click
    // timeout, unless a second click arrives first.
    if (pressedDot && ! depthDrag && e.getNumberOfClicks() == 1)
    {
        pendingRemoval = pressedDot;
        startTimer (juce::MouseEvent::getDoubleClickTimeout());
    }
    // Resetting depthDrag destroys the Edit, which closes the drag's single step.
    pressedDot.reset();
    depthDrag.reset();
}

void ModMatrixGrid::timerCallback()
{
    // The timer is one-shot for each armed removal.
    stopTimer();
    if (const auto cell = pendingRemoval)
    {
        pendingRemoval.reset();
        // The routing is found at removal time; if it is already gone, only refresh runs.
        removeRoutingAt (*cell);
    }
}

void ModMatrixGrid::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Cancels the removal armed by the first click of the double-click.
    stopTimer();
    pendingRemoval.reset();
    const auto cell = cellAt (e.getPosition());
    if (! cell || ! routingAt (*cell))
        return;
    // A 48x18 editor centred on the cell, moved inside the grid when the cell is near an edge.
    const auto bounds = geometry().cellBounds (cell->row, cell->column).withSizeKeepingCentre (48, 18).constrainedWithin (getLocalBounds());
    // The callback keeps the cell, not a routing index, and finds the routing again; text that
    // does not parse, or a routing removed meanwhile, leaves the depth unchanged.
    editor.open (*this, bounds, depthText (context.routings()[*routingAt (*cell)].depth), [this, target = *cell] (const juce::String& typed)
    {
        const auto depth = depthFromText (typed);
        const auto existing = routingAt (target);
        if (depth && existing)
            context.setRoutingDepth (static_cast<int> (*existing), *depth);
        refresh();
    });
}

void ModMatrixGrid::removeRoutingAt (Cell cell)
{
    // Refreshes even when nothing was removed, so the view matches the engine.
    if (const auto existing = routingAt (cell))
        context.removeRouting (static_cast<int> (*existing));
    refresh();
}

void ModMatrixGrid::showRemoveMenu (Cell cell)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (1, "Remove routing");
    // The menu answers later, after the grid may have been deleted; only a choice of item 1 on a
    // living grid removes anything.
    juce::Component::SafePointer<ModMatrixGrid> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safe, cell] (int result)
    {
        if (safe != nullptr && result == 1)
            safe->removeRoutingAt (cell);
    });
}

juce::String ModMatrixGrid::cellDescription (Cell cell) const
{
    const auto text = modSourceShortName (rowSource (cell.row)) + " to " + parameterSpec (targetOf (cell.column)).name;
    if (const auto existing = routingAt (cell))
        return text + ", depth " + depthText (context.routings()[*existing].depth);
    return text + ", no routing";
}

void ModMatrixGrid::moveKeyboardCell (int rows, int columnsToMove)
{
    // The cursor is clamped to the shown cells; max(..., 1) keeps the upper bound at least 0 when
    // nothing fits. Pressing up on row 0 stays on row 0.
    cursor = { juce::jlimit (0, std::max (shownRows(), 1) - 1, cursor.row + rows), juce::jlimit (0, std::max (shownColumnCount(), 1) - 1, cursor.column + columnsToMove) };
    repaint();
    // Screen readers hear the new cell's description.
    announceValueChange (*this);
}

void ModMatrixGrid::toggleRoutingAt (Cell cell)
{
    if (routingAt (cell))
        return removeRoutingAt (cell);
    const auto source = rowSource (cell.row);
    context.addRouting (source, targetOf (cell.column), 0.5f, gridScope (source));
    refresh();
}

void ModMatrixGrid::setDepthAt (Cell cell, float depth)
{
    // Rejects NaN and infinity, which parsed accessibility text can produce.
    if (! std::isfinite (depth))
        return;
    // Setting a depth on an empty cell creates a routing with that depth.
    depth = juce::jlimit (-1.0f, 1.0f, depth);
    if (const auto existing = routingAt (cell))
        context.setRoutingDepth (static_cast<int> (*existing), depth);
    else
    {
        const auto source = rowSource (cell.row);
        context.addRouting (source, targetOf (cell.column), depth, gridScope (source));
    }
    refresh();
}

bool ModMatrixGrid::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
        moveKeyboardCell (0, code == juce::KeyPress::leftKey ? -1 : 1);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        moveKeyboardCell (code == juce::KeyPress::upKey ? -1 : 1, 0);
    else if (code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey)
        toggleRoutingAt (cursor);
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        removeRoutingAt (cursor);
    else if (const auto character = key.getTextCharacter(); (character == '+' || character == '-') && routingAt (cursor))
        setDepthAt (cursor, context.routings()[*routingAt (cursor)].depth + (character == '+' ? 0.05f : -0.05f));
    else
        return false;
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> ModMatrixGrid::createAccessibilityHandler()
{
    return drawnControlHandler (*this, juce::AccessibilityRole::group,
                                [this] { return cellDescription (cursor); },
                                // A depth, alone or ending a text ("depth -0.25").
                                [this] (const juce::String& text)
                                {
                                    // Takes the last space-separated word: "depth -0.25" gives
                                    // "-0.25", and "0.3" alone stays "0.3".
                                    const auto number = text.trim().fromLastOccurrenceOf (" ", false, false);
                                    // Text without digits is ignored, since getFloatValue would
                                    // otherwise read it as 0.
                                    if (number.containsAnyOf ("0123456789"))
                                        setDepthAt (cursor, number.getFloatValue());
                                },
                                [this] { toggleRoutingAt (cursor); });
}

} // namespace plumora
