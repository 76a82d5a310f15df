/*
 * Draws one character map as a clickable row and turns clicks, arrow keys and screen-reader text
 * into edits on one block of a `SimpleChoices`. Every read goes through `state()`: the block at
 * `blockIndex` in the shared page choices, or in a one-map choices the component owns. Every
 * change opens an `EditorContext::Edit` named after the map, calls `SimpleChoices` with the
 * context's parameter writer, and repaints. `layout()` is recomputed from the current bounds by
 * `paint`, `mouseDown` and `tooltipAt` alike, so what is hit is always what is drawn. One glyph
 * path per step is built once, in `setUp`.
 */
#include "CharacterBlockComponent.h"

#include "CharacterGlyphs.h"
#include "editor/controls/Accessibility.h"
#include "editor/look/Palette.h"
#include "editor/look/PlumoraLookAndFeel.h"
#include "editor/presets/PresetMessages.h"

#include <cmath>

namespace plumora
{

namespace
{
// Wraps a single map in its own `SimpleChoices`, so a standalone block runs through the same code
// as a page block, at index 0.
std::unique_ptr<SimpleChoices> choicesOfOne (CharacterMap map)
{
    std::vector<CharacterMap> maps;
    maps.push_back (std::move (map));
    return std::make_unique<SimpleChoices> (std::move (maps));
}
} // namespace

// `mapKind` is computed through `state()`, which reads `choices` and `blockIndex`. Both are
// declared before `mapKind` in the class, so they are initialised by then.
CharacterBlockComponent::CharacterBlockComponent (EditorContext& editorContext, SimpleChoices& pageChoices, std::size_t index)
    : context (editorContext), choices (pageChoices), blockIndex (index), mapKind (characterMapKind (state().map.name))
{
    setUp();
}

// `ownChoices` is declared before `choices`, so the owned object exists when the reference binds
// to it.
CharacterBlockComponent::CharacterBlockComponent (EditorContext& editorContext, CharacterMap characterMap)
    : context (editorContext), ownChoices (choicesOfOne (std::move (characterMap))), choices (*ownChoices), blockIndex (0),
      mapKind (characterMapKind (state().map.name))
{
    setUp();
}

void CharacterBlockComponent::setUp()
{
    setName (state().map.name);
    setTitle (state().map.name);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false); // the on-screen keyboard keeps the focus
    showNotice = [this] (const juce::String& title, const juce::String& text) { showWarningOver (*this, title, text); };
    // `glyphs` is filled index for index with `map.steps`. `paint` reads `glyphs[i]` for every
    // step box, so the two must keep the same length.
    for (const auto& step : state().map.steps)
        glyphs.push_back (characterGlyph (mapKind, step));
}

void CharacterBlockComponent::setStep (int stepIndex)
{
    const auto& steps = state().map.steps;
    // The edit takes the step's label in its name; an index out of range gives just the map name
    // and ": ". It lives until the function returns, so the parameter writes below fall inside it.
    const EditorContext::Edit edit (context, state().map.name + ": "
                                                 + (stepIndex >= 0 && stepIndex < static_cast<int> (steps.size()) ? steps[static_cast<std::size_t> (stepIndex)].label : juce::String()));
    choices.applyStep (blockIndex, stepIndex, context.parameterWriter());
    repaint();
}

void CharacterBlockComponent::reset()
{
    const EditorContext::Edit edit (context, "Reset " + state().map.name);
    choices.reset (blockIndex, context.parameterWriter());
    repaint();
}

juce::String CharacterBlockComponent::noFreeSourceText() const
{
    return "All four LFOs already move something, so " + state().map.name
           + " cannot be animated. Stop another animation, or remove a routing from an LFO on the PRO page, and try again.";
}

// With no source free the button changes nothing, and says why rather than
// seeming broken.
void CharacterBlockComponent::toggleAnimation()
{
    // Only starting is refused; a block that is animating can always stop.
    if (! state().animating() && ! choices.canStartAnimation (blockIndex, context.routings()))
    {
        // The notice appears only when a handler is set and the map has parameters; otherwise the
        // refusal is silent.
        if (showNotice && ! state().mapParameters.empty())
            showNotice ("No free LFO", noFreeSourceText());
        return;
    }
    const EditorContext::Edit edit (context, "Animate " + state().map.name);
    choices.toggleAnimation (blockIndex, context.parameterWriter());
    repaint();
}

CharacterBlockComponent::Layout CharacterBlockComponent::layout() const noexcept
{
    Layout l;
    auto area = getLocalBounds();
    // Worked layout for a 400 x 60 block: name at x 0–70, a 6-pixel gap, and the button column at
    // x 370–400. The buttons are 28 high each with 4 between. After the right gap, steps fill x
    // 76–364; with four steps each box is (288 − 15) / 4 = 68 wide, at x 76, 149, 222 and 295.
    l.name = area.removeFromLeft (std::min (area.getWidth(), 70));
    area.removeFromLeft (std::min (area.getWidth(), 6));
    auto column = area.removeFromRight (std::min (area.getWidth(), 30));
    // `half` is floored at zero, so a block under 4 pixels high gives empty buttons rather than
    // negative heights.
    const int h = column.getHeight(), half = std::max ((h - 4) / 2, 0);
    l.animate = column.removeFromTop (std::min (h, half));
    column.removeFromTop (std::min (column.getHeight(), 4));
    l.reset = column.removeFromTop (std::min (column.getHeight(), half));
    area.removeFromRight (std::min (area.getWidth(), 6));

    const int n = static_cast<int> (state().map.steps.size());
    if (n > 0)
    {
        // Floored at zero, so a narrow block gets empty boxes instead of negative widths; boxes
        // are 5 pixels apart.
        const int boxWidth = std::max ((area.getWidth() - (n - 1) * 5) / n, 0);
        for (int i = 0; i < n; ++i)
            l.steps.push_back ({ area.getX() + i * (boxWidth + 5), area.getY(), boxWidth, area.getHeight() });
    }
    return l;
}

juce::String CharacterBlockComponent::tooltipAt (juce::Point<int> position) const
{
    const auto l = layout();
    if (l.animate.contains (position))
    {
        if (state().animating())
            return "Stop animation";
        // The refusal text doubles as the tooltip, so the user sees why before clicking.
        return choices.canStartAnimation (blockIndex, context.routings()) ? "Animate this dimension with an LFO" : noFreeSourceText();
    }
    if (l.reset.contains (position))
        return "Reset " + state().map.name + " to default";
    for (std::size_t i = 0; i < l.steps.size(); ++i)
        if (l.steps[i].contains (position))
            return state().map.steps[i].label + characterStepDescription (mapKind, state().map.steps[i]);
    return characterMapDescription (mapKind);
}

void CharacterBlockComponent::mouseDown (const juce::MouseEvent& e)
{
    const auto l = layout();
    const auto p = e.getPosition();
    // Step boxes are tested first; a hit applies that step and returns.
    for (std::size_t i = 0; i < l.steps.size(); ++i)
        if (l.steps[i].contains (p))
            return setStep (static_cast<int> (i));
    if (l.animate.contains (p))
        toggleAnimation();
    else if (l.reset.contains (p))
        reset();
}

void CharacterBlockComponent::paint (juce::Graphics& g)
{
    // The focus outline is drawn first, so the row's contents paint over it.
    if (hasKeyboardFocus (false))
        PlumoraLookAndFeel::drawFocusOutline (g, getLocalBounds().toFloat());
    const auto l = layout();
    g.setColour (palette::textDim);
    g.setFont (palette::font (13.0f));
    g.drawText (state().map.name, l.name, juce::Justification::centredRight, true);

    for (std::size_t i = 0; i < l.steps.size(); ++i)
    {
        // A current step of −1, or any index outside the steps, leaves every box unchosen.
        const bool chosen = static_cast<int> (i) == state().currentStep;
        const auto box = l.steps[i].toFloat();
        g.setColour (chosen ? palette::selected : palette::blockBox);
        g.fillRoundedRectangle (box, 4.0f);
        g.setColour (palette::line);
        g.drawRoundedRectangle (box.reduced (0.5f), 4.0f, 1.0f);

        auto pictureArea = box.reduced (6.0f, 4.0f);
        // The label takes the bottom 20 pixels, or all of a shorter box, and the glyph gets what
        // remains.
        const auto labelStrip = pictureArea.removeFromBottom (std::min (pictureArea.getHeight(), 20.0f));
        if (! glyphs[i].isEmpty() && ! pictureArea.isEmpty())
        {
            g.setColour (chosen ? palette::text : palette::textDim);
            // The transform stretches x and y by the picture area's size and shifts them to its
            // corner, so glyph coordinates from 0 to 1 span that area.
            const auto scaled = juce::AffineTransform::scale (pictureArea.getWidth(), pictureArea.getHeight())
                                    .translated (pictureArea.getX(), pictureArea.getY());
            g.strokePath (glyphs[i], juce::PathStrokeType (chosen ? 1.8f : 1.2f), scaled);
        }
        g.setColour (chosen ? palette::text : palette::textDim);
        g.setFont (palette::font (11.0f));
        g.drawText (state().map.steps[i].label, labelStrip, juce::Justification::centred, true);
    }
    paintAnimateButton (g, l.animate.toFloat());
    paintResetButton (g, l.reset.toFloat());
}

// The two buttons share their body: a dark box with a faint outline.
static void paintButtonBody (juce::Graphics& g, juce::Rectangle<float> r)
{
    g.setColour (palette::blockBox);
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (palette::line.withMultipliedAlpha (0.3f));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

void CharacterBlockComponent::paintAnimateButton (juce::Graphics& g, juce::Rectangle<float> r) const
{
    if (r.isEmpty())
        return;
    paintButtonBody (g, r);

    // The mark takes the LFO source colour while animating, and half-faded dim text otherwise.
    const auto colour = state().animating() ? palette::sourceLfo : palette::textDim.withMultipliedAlpha (0.5f);
    const auto c = r.getCentre();
    const float side = std::min (r.getWidth(), r.getHeight());
    g.setColour (colour);
    g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (c));
    // Two arcs at 0.22 and 0.352 of the shorter side, each running ±0.8 or ±0.6 radians about
    // JUCE's zero angle at twelve o'clock. With a 28-pixel button their radii are 6.16 and 9.86.
    for (const auto& [radius, span] : { std::pair<float, float> { 0.22f, 0.8f }, { 0.352f, 0.6f } })
    {
        juce::Path arc;
        arc.addCentredArc (c.x, c.y, radius * side, radius * side, 0.0f, -span, span, true);
        g.strokePath (arc, juce::PathStrokeType (1.2f));
    }
}

void CharacterBlockComponent::paintResetButton (juce::Graphics& g, juce::Rectangle<float> r) const
{
    if (r.isEmpty())
        return;
    paintButtonBody (g, r);
    // The cross is inset by 0.3 of the shorter side on every edge. In a 28-pixel button that is
    // 8.4, leaving an 11.2-pixel cross.
    const float inset = 0.3f * std::min (r.getWidth(), r.getHeight());
    const auto cross = r.reduced (inset);
    g.setColour (palette::textDim.withMultipliedAlpha (0.5f));
    g.drawLine ({ cross.getTopLeft(), cross.getBottomRight() }, 1.5f);
    g.drawLine ({ cross.getTopRight(), cross.getBottomLeft() }, 1.5f);
}

bool CharacterBlockComponent::keyPressed (const juce::KeyPress& key)
{
    // An empty result means the key is not a step key, so it is left for other handlers.
    const auto step = choiceAfterArrowKey (key, state().currentStep, static_cast<int> (state().map.steps.size()));
    if (! step)
        return false;
    setStep (*step);
    // Announced after the step is applied, so a screen reader reads the new step.
    announceValueChange (*this);
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> CharacterBlockComponent::createAccessibilityHandler()
{
    return drawnControlHandler (*this, juce::AccessibilityRole::group,
                                [this]
                                {
                                    // A current step outside the list is read as "No step".
                                    const auto step = state().currentStep;
                                    return step >= 0 && step < static_cast<int> (state().map.steps.size())
                                               ? state().map.steps[static_cast<std::size_t> (step)].label
                                               : juce::String ("No step");
                                },
                                [this] (const juce::String& text)
                                {
                                    // The typed text is trimmed and compared to each label,
                                    // ignoring case. No match changes nothing; if labels repeat,
                                    // each match is applied in turn and the last one stays.
                                    for (std::size_t i = 0; i < state().map.steps.size(); ++i)
                                        if (state().map.steps[i].label.equalsIgnoreCase (text.trim()))
                                            setStep (static_cast<int> (i));
                                });
}

} // namespace plumora
