/*
 * Draws the sub-oscillator and noise controls itself, in the top and bottom halves of the panel,
 * with no child components. hits() works out every clickable rectangle from the current size, and
 * both paint and the mouse handlers use it, so drawing and hit testing match. Clicks on the shape
 * or filter buttons set their parameter directly. A click on a bar starts a host gesture that
 * lasts until mouse up, and each drag turns x into a value on that parameter's knob scale. refresh
 * repaints only when the five watched values differ from those stored at the last paint.
 */
#include "SubNoisePanel.h"

#include "editor/controls/Accessibility.h"
#include "editor/controls/MusicalScale.h"
#include "editor/look/Palette.h"
#include "editor/look/PlumoraLookAndFeel.h"
#include "parameters/ParameterText.h"

#include <cmath>

namespace plumora
{
namespace
{
// A bar's travel, as its parameter's knob would turn: the cutoff on the
// musical (logarithmic) scale, the levels straight.
juce::NormalisableRange<double> barScale (ParamID id)
{
    const auto& row = parameterSpec (id);
    const juce::NormalisableRange<float> range (row.min, row.max);
    // turnsLogarithmically decides per parameter; the other parameters map linearly from min to
    // max.
    return turnsLogarithmically (row) ? logarithmicRange (range) : juce::NormalisableRange<double> (row.min, row.max);
}

void drawBar (juce::Graphics& g, juce::Rectangle<float> r, float proportion, juce::Colour colour, const juce::String& text)
{
    g.setColour (palette::line);
    g.fillRoundedRectangle (r, 3.0f);
    // The proportion is clamped to 0 to 1, and the fill is drawn only when wider than one pixel,
    // so a value near zero draws no sliver.
    const float fill = r.getWidth() * juce::jlimit (0.0f, 1.0f, proportion);
    if (fill > 1.0f)
    {
        g.setColour (colour);
        g.fillRoundedRectangle (r.withWidth (fill), 3.0f);
    }
    g.setColour (palette::text);
    g.setFont (palette::font (9.0f));
    g.drawText (text, r.reduced (4.0f, 0.0f), juce::Justification::centredLeft, false);
}

void fillButton (juce::Graphics& g, juce::Rectangle<float> r, bool selected)
{
    g.setColour (selected ? palette::selected : palette::buttonOff);
    g.fillRoundedRectangle (r, 3.0f);
}
} // namespace

SubNoisePanel::SubNoisePanel (EditorContext& editorContext) : context (editorContext)
{
    setName ("SUB / NOISE");
    setTitle ("Sub oscillator and noise");
}

SubNoisePanel::Hits SubNoisePanel::hits() const noexcept
{
    Hits h;
    // For a 200 by 160 panel, half is 80 and inner is 192.
    const float w = static_cast<float> (getWidth()), half = static_cast<float> (getHeight()) / 2.0f;
    const float x = 4.0f, inner = std::max (w - 8.0f, 0.0f);

    // Sub: header, shape buttons, level bar.
    const float subBody = std::max (half - 16.0f, 0.0f);
    // In that example subBody is 64, so shapeHeight is min (21.3, 28) − 4 ≈ 17.3 and each button
    // is 92 wide, the second at x 100.
    const float shapeHeight = std::max (std::min (subBody / 3.0f, 28.0f) - 4.0f, 0.0f);
    const float buttonWidth = std::max (inner / 2.0f - 4.0f, 0.0f);
    h.shapeButtons = { juce::Rectangle<float> (x, 16.0f, buttonWidth, shapeHeight),
                       juce::Rectangle<float> (x + inner / 2.0f, 16.0f, buttonWidth, shapeHeight) };
    h.subLevel = { x, 16.0f + shapeHeight + 4.0f, inner, 16.0f };

    // Noise: header, filter buttons, level and cutoff bars.
    const float top = half + 16.0f, noiseBody = std::max (half - 16.0f, 0.0f);
    // In the same example, top is 96 and filterHeight is min (16, 18) − 2 = 14.
    const float filterHeight = std::max (std::min (noiseBody / 4.0f, 18.0f) - 2.0f, 0.0f);
    const float third = inner / 3.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float left = x + third * static_cast<float> (i);
        // The last button takes whatever width remains, so rounding leaves no gap at the right;
        // with third 64, all three buttons are 60 wide, at x 4, 68 and 132.
        const float width = i < 2 ? third - 4.0f : x + inner - left - 4.0f;
        h.filterButtons[static_cast<std::size_t> (i)] = { left, top, std::max (width, 0.0f), filterHeight };
    }
    h.noiseLevel = { x, top + filterHeight + 2.0f, inner, 16.0f };
    h.noiseCutoff = { x, h.noiseLevel.getBottom() + 4.0f, inner, 16.0f };
    return h;
}

std::array<float, 5> SubNoisePanel::shownValues() const noexcept
{
    return { context.parameterValue (ParamID::sub_shape), context.parameterValue (ParamID::sub_level), context.parameterValue (ParamID::noise_level),
             context.parameterValue (ParamID::noise_cutoff), context.parameterValue (ParamID::noise_filter_mode) };
}

void SubNoisePanel::refresh()
{
    // drawn is updated in paint, so an unchanged set of values causes no repaint.
    if (shownValues() != drawn)
        repaint();
}

void SubNoisePanel::paint (juce::Graphics& g)
{
    drawn = shownValues();
    PlumoraLookAndFeel::drawSectionPanel (g, getLocalBounds().toFloat());
    const float w = static_cast<float> (getWidth()), half = static_cast<float> (getHeight()) / 2.0f;
    g.setColour (palette::line);
    g.drawHorizontalLine (static_cast<int> (half), 4.0f, w - 4.0f);
    PlumoraLookAndFeel::drawSectionHeader (g, "SUB", { 4, 0, std::max (getWidth() - 8, 0), 14 });
    PlumoraLookAndFeel::drawSectionHeader (g, "NOISE", { 4, static_cast<int> (half), std::max (getWidth() - 8, 0), 14 });

    const auto h = hits();
    // A shape value of 0.5 or more counts as square, which selects button 1.
    const bool square = context.parameterValue (ParamID::sub_shape) >= 0.5f;
    for (int i = 0; i < 2; ++i)
    {
        const auto r = h.shapeButtons[static_cast<std::size_t> (i)];
        const bool selected = (i == 1) == square;
        fillButton (g, r, selected);
        juce::Path icon;
        const float left = r.getX() + 4.0f, right = r.getRight() - 4.0f, mid = r.getCentreY(), amp = 0.3f * r.getHeight();
        // Button 0 gets one period of a sine traced through 21 points, and button 1 gets one
        // square-wave cycle.
        if (i == 0)
            for (int p = 0; p <= 20; ++p)
            {
                const float t = static_cast<float> (p) / 20.0f;
                const juce::Point<float> point { left + (right - left) * t, mid - amp * std::sin (juce::MathConstants<float>::twoPi * t) };
                p == 0 ? icon.startNewSubPath (point) : icon.lineTo (point);
            }
        else
        {
            const float centre = (left + right) / 2.0f;
            icon.startNewSubPath (left, mid + amp);
            icon.lineTo (left, mid - amp);
            icon.lineTo (centre, mid - amp);
            icon.lineTo (centre, mid + amp);
            icon.lineTo (right, mid + amp);
        }
        g.setColour (selected ? palette::accent : palette::textDim);
        g.strokePath (icon, juce::PathStrokeType (1.5f));
    }
    drawBar (g, h.subLevel, barProportion (ParamID::sub_level), palette::levelBar, barText (ParamID::sub_level));

    // The mode is rounded and clamped to 0 to 2, the indices of LP, HP and BP.
    const int mode = juce::jlimit (0, 2, juce::roundToInt (context.parameterValue (ParamID::noise_filter_mode)));
    const char* const names[] = { "LP", "HP", "BP" };
    for (int i = 0; i < 3; ++i)
    {
        const auto r = h.filterButtons[static_cast<std::size_t> (i)];
        fillButton (g, r, i == mode);
        g.setColour (i == mode ? palette::text : palette::textDim);
        g.setFont (palette::font (9.0f));
        g.drawText (names[i], r, juce::Justification::centred, false);
    }
    drawBar (g, h.noiseLevel, barProportion (ParamID::noise_level), palette::levelBar, barText (ParamID::noise_level));
    drawBar (g, h.noiseCutoff, barProportion (ParamID::noise_cutoff), palette::cutoffBar, barText (ParamID::noise_cutoff));
}

float SubNoisePanel::barProportion (ParamID id) const
{
    // The value is clamped to the parameter's range first, so the bar never reads beyond its ends.
    return static_cast<float> (barScale (id).convertTo0to1 (juce::jlimit (parameterSpec (id).min, parameterSpec (id).max, context.parameterValue (id))));
}

// The bar's name and the value as its knob would show it.
juce::String SubNoisePanel::barText (ParamID id) const
{
    const auto value = parameterValueText (parameterSpec (id), context.parameterValue (id));
    // When no value text comes back, only the "Cutoff " or "Level " prefix is shown.
    return juce::String (id == ParamID::noise_cutoff ? "Cutoff " : "Level ") + juce::String (value.value_or (""));
}

void SubNoisePanel::setBarFrom (float x)
{
    const auto h = hits();
    // Callers set activeBar first; the bar's rectangle comes from the same layout hits() gives
    // paint.
    const auto& r = *activeBar == ParamID::sub_level ? h.subLevel : *activeBar == ParamID::noise_level ? h.noiseLevel : h.noiseCutoff;
    // A zero-width bar would divide by zero, so nothing is set.
    if (r.getWidth() <= 0.0f)
        return;
    // On a bar at x 4 that is 192 wide, x 100 gives 0.5, the midpoint of the bar's scale, which is
    // logarithmic for the cutoff.
    const double fraction = juce::jlimit (0.0, 1.0, static_cast<double> ((x - r.getX()) / r.getWidth()));
    context.setParameterValueInGesture (*activeBar, static_cast<float> (barScale (*activeBar).convertFrom0to1 (fraction)));
    repaint();
}

void SubNoisePanel::mouseDown (const juce::MouseEvent& e)
{
    // Any gesture left from an earlier press ends before the new press is tested.
    barGesture.reset();
    activeBar.reset();
    const auto h = hits();
    const auto p = e.position;
    // The shape buttons are tested first and the filter buttons last; a click that hits nothing
    // changes nothing.
    if (h.shapeButtons[0].contains (p))
        context.setParameterValue (ParamID::sub_shape, 0.0f);
    else if (h.shapeButtons[1].contains (p))
        context.setParameterValue (ParamID::sub_shape, 1.0f);
    else if (h.subLevel.contains (p))
        activeBar = ParamID::sub_level;
    else if (h.noiseLevel.contains (p))
        activeBar = ParamID::noise_level;
    else if (h.noiseCutoff.contains (p))
        activeBar = ParamID::noise_cutoff;
    else
    {
        for (int i = 0; i < 3; ++i)
            if (h.filterButtons[static_cast<std::size_t> (i)].contains (p))
                context.setParameterValue (ParamID::noise_filter_mode, static_cast<float> (i));
    }
    if (activeBar)
    {
        barGesture.emplace (context, *activeBar); // a bar's drag is one touch for the host
        setBarFrom (p.x);
    }
    repaint();
}

void SubNoisePanel::mouseDrag (const juce::MouseEvent& e)
{
    if (activeBar)
        setBarFrom (e.position.x);
}

// Releasing the mouse ends the bar's host gesture and stops drags from setting values.
void SubNoisePanel::mouseUp (const juce::MouseEvent&)
{
    barGesture.reset();
    activeBar.reset();
}

std::unique_ptr<juce::AccessibilityHandler> SubNoisePanel::createAccessibilityHandler()
{
    // Exposed as one group, whose spoken text lists the five parameters through spokenParameters.
    return drawnControlHandler (*this, juce::AccessibilityRole::group, [this]
    {
        return spokenParameters (context, { ParamID::sub_shape, ParamID::sub_level, ParamID::noise_filter_mode, ParamID::noise_level, ParamID::noise_cutoff });
    });
}

} // namespace plumora
