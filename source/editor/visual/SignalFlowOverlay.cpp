/*
 * Draws a cable from each modulation source's anchor to the knob of the parameter it drives, over
 * a page, and takes no mouse clicks. tick finds the source in hand; update rebuilds the cable
 * list, repaints only cables that moved, appeared, vanished or changed fade, and keeps what it
 * drew in drawn. paint recomputes the cables and strokes each faint, or bright for the source in
 * hand. Anchors and knobs come from the sourceComponents and targetComponents maps, and a cable is
 * drawn only while both ends are visible up to the parent page.
 */
#include "SignalFlowOverlay.h"

#include "editor/controls/ModSourceInfo.h"
#include "editor/matrix/ModSourceDragHandle.h"

#include <cmath>

namespace plumora
{
namespace
{
juce::Path cablePath (juce::Point<float> start, juce::Point<float> end)
{
    juce::Path path;
    path.startNewSubPath (start);
    const float dx = end.x - start.x;
    // Control points sit 30% of the horizontal span in from each end at that end's height, so the
    // cable leaves and arrives level; equal x gives a straight line.
    path.cubicTo ({ start.x + 0.3f * dx, start.y }, { end.x - 0.3f * dx, end.y }, end);
    return path;
}
// Visible itself and through every parent up to the page the overlay covers.
bool isVisibleWithin (const juce::Component* component, const juce::Component* page)
{
    // Reaching null means the page is not an ancestor, which counts as hidden; the page's own
    // visibility is not checked.
    for (; component != nullptr && component != page; component = component->getParentComponent())
        if (! component->isVisible())
            return false;
    return component == page;
}
} // namespace

SignalFlowOverlay::SignalFlowOverlay (EditorContext& editorContext) : context (editorContext)
{
    setName ("SignalFlowOverlay");
    setInterceptsMouseClicks (false, false);
}

juce::Component* SignalFlowOverlay::anchorFor (ModSourceID source) const
{
    const auto found = sourceComponents.find (source);
    if (found == sourceComponents.end())
        return nullptr;
    // The first registered component of the source that is visible becomes the anchor.
    for (auto* candidate : found->second)
        if (isVisibleWithin (candidate, getParentComponent()))
            return candidate;
    return nullptr;
}

std::vector<SignalFlowOverlay::Cable> SignalFlowOverlay::cables() const
{
    std::vector<Cable> result;
    for (const auto& routing : context.routings())
    {
        const auto target = paramIDFromIndex (routing.target);
        // A target index naming no parameter gives no cable.
        if (! target)
            continue;
        const auto knob = targetComponents.find (*target);
        auto* anchor = anchorFor (routing.source);
        if (anchor == nullptr || knob == targetComponents.end() || ! isVisibleWithin (knob->second, getParentComponent()))
            continue;
        // The cable stops at the dial's rim, clear of its pointer.
        const auto start = getLocalPoint (anchor, anchor->getLocalBounds().toFloat().getCentre());
        const auto knobBounds = knob->second->getLocalBounds().toFloat();
        const auto centre = getLocalPoint (knob->second, knobBounds.getCentre());
        // Example: a 40 px knob has a 12 px rim, so a start 100 px away ends 12 px from the centre
        // on the line towards it; a start inside the rim ends at the centre.
        const float rim = 0.3f * std::min (knobBounds.getWidth(), knobBounds.getHeight());
        const float distance = start.getDistanceFrom (centre);
        const auto end = distance > rim ? centre + (start - centre) * (rim / distance) : centre;
        // Width grows with depth either sign: depth 0.5 or -0.5 gives 2.5 px, depth 0 gives 1 px.
        result.push_back ({ routing.source, start, end, std::abs (routing.depth) * 3.0f + 1.0f });
    }
    return result;
}

float SignalFlowOverlay::alphaOf (const Cable& cable) const noexcept
{
    // With no source in hand the optional matches no cable, so all are faint.
    return touchedSource == cable.source ? touchedAlpha : faintAlpha;
}

// The source being dragged, or the one whose handle is under the pointer.
std::optional<ModSourceID> SignalFlowOverlay::sourceInHand() const
{
    // An active drag whose description is an int names the source; any other description falls
    // through to the handle under the mouse.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (const_cast<SignalFlowOverlay*> (this)))
        if (container->isDragAndDropActive())
        {
            const auto description = container->getCurrentDragDescription();
            if (description.isInt())
                return static_cast<ModSourceID> (static_cast<int> (description));
        }
    auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    // Walks up from the component under the main mouse, so a child of a handle counts as the
    // handle.
    for (auto* component = under; component != nullptr; component = component->getParentComponent())
        if (auto* handle = dynamic_cast<ModSourceDragHandle*> (component))
            return handle->source();
    return std::nullopt;
}

// Small boxes along a cable, so a redraw covers the cable and not the page
// between its ends.
juce::RectangleList<int> SignalFlowOverlay::areaOf (const Cable& cable) const
{
    constexpr int kPieces = 6;
    juce::RectangleList<int> area;
    const auto path = cablePath (cable.start, cable.end);
    juce::PathFlatteningIterator points (path);
    // The path is cut about every sixth of its length, a 300 px cable into 50 px pieces; a path
    // under 1 px uses 1.
    const float piece = std::max (path.getLength(), 1.0f) / kPieces;
    juce::Point<float> previous = cable.start;
    juce::Rectangle<float> box (previous, previous);
    float travelled = 0.0f;
    while (points.next())
    {
        const juce::Point<float> point { points.x2, points.y2 };
        box = box.getUnion (juce::Rectangle<float> (previous, point));
        travelled += previous.getDistanceFrom (point);
        previous = point;
        if (travelled >= piece)
        {
            // Each box grows by the stroke width plus 1 px so the repaint covers the whole stroke.
            area.add (box.expanded (cable.width + 1.0f).getSmallestIntegerContainer());
            box = { point, point };
            travelled = 0.0f;
        }
    }
    // The leftover piece after the last cut.
    area.add (box.expanded (cable.width + 1.0f).getSmallestIntegerContainer());
    return area;
}

void SignalFlowOverlay::tick() { update (sourceInHand()); }

void SignalFlowOverlay::update (std::optional<ModSourceID> touched)
{
    // Set first, since alphaOf reads it.
    touchedSource = touched;
    const auto now = cables();
    std::vector<DrawnCable> next;
    next.reserve (now.size());
    for (std::size_t i = 0; i < now.size(); ++i)
    {
        const auto& cable = now[i];
        const float alpha = alphaOf (cable);
        // Cables are matched by index: the same source, ends and width at the same index count as
        // the same cable.
        const bool same = i < drawn.size() && drawn[i].cable.source == cable.source && drawn[i].cable.start == cable.start
                          && drawn[i].cable.end == cable.end && drawn[i].cable.width == cable.width;
        if (same && drawn[i].alpha == alpha)
        {
            next.push_back (std::move (drawn[i]));
            continue;
        }
        // A cable that only faded keeps its area; a moved one gets a new area, and both the old
        // and new areas are repainted.
        auto area = same ? drawn[i].area : areaOf (cable);
        if (i < drawn.size())
            for (const auto& r : drawn[i].area)
                repaint (r);
        for (const auto& r : area)
            repaint (r);
        // Counts cables redrawn, not rectangles.
        ++repaints;
        next.push_back ({ cable, alpha, std::move (area) });
    }
    // Cables gone since the last update repaint their old area.
    for (std::size_t i = now.size(); i < drawn.size(); ++i)
    {
        for (const auto& r : drawn[i].area)
            repaint (r);
        ++repaints;
    }
    drawn = std::move (next);
}

void SignalFlowOverlay::paint (juce::Graphics& g)
{
    // The cables are recomputed rather than taken from drawn, so paint shows the present routings
    // and layout.
    for (const auto& cable : cables())
    {
        g.setColour (modSourceColour (cable.source).withAlpha (alphaOf (cable)));
        g.strokePath (cablePath (cable.start, cable.end), juce::PathStrokeType (cable.width));
    }
}

} // namespace plumora
