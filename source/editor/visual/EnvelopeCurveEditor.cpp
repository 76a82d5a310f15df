/*
 * Draws a modulation envelope as a filled polyline through four handles and turns a drag on a
 * handle into a value for that stage's parameter. setValues supplies the values drawn,
 * handlePoints turns them into pixels, and paint and labelAreas both build on those points.
 * mouseDown picks a handle within 8 px and opens a parameter gesture, mouseDrag writes inside it,
 * and mouseUp ends it. A dragged value changes the curve only once setValues hands it back.
 */
#include "EnvelopeCurveEditor.h"

#include "editor/controls/Accessibility.h"
#include "editor/look/Palette.h"
#include "parameters/ParameterText.h"

#include <algorithm>
#include <cmath>

namespace plumora
{
namespace
{
// A drag across part of the width sweeps a time over 1 ms ... 10 s.
float sweptTime (float fraction) noexcept { return std::pow (10000.0f, juce::jlimit (0.0f, 1.0f, fraction)) * 0.001f; }
} // namespace

// Index 0 picks envelope 1's parameters and any other index envelope 2's, in the order attack,
// decay, sustain, release that the Handle values index.
EnvelopeCurveEditor::EnvelopeCurveEditor (EditorContext& editorContext, int envelopeIndex)
    : context (editorContext),
      parameters (envelopeIndex == 0 ? std::array<ParamID, 4> { ParamID::modenv1_attack, ParamID::modenv1_decay, ParamID::modenv1_sustain, ParamID::modenv1_release }
                                     : std::array<ParamID, 4> { ParamID::modenv2_attack, ParamID::modenv2_decay, ParamID::modenv2_sustain, ParamID::modenv2_release })
{
    setTitle ("Envelope " + juce::String (envelopeIndex + 1));
}

void EnvelopeCurveEditor::setValues (float newAttack, float newDecay, float newSustain, float newRelease)
{
    // Repeated calls with the same values do not repaint.
    if (newAttack == attack && newDecay == decay && newSustain == sustain && newRelease == release)
        return;
    attack = newAttack;
    decay = newDecay;
    sustain = newSustain;
    release = newRelease;
    repaint();
}

std::array<juce::Point<float>, 4> EnvelopeCurveEditor::handlePoints() const noexcept
{
    // The three times share 80% of the inner width in proportion and sustain takes a fixed 20%.
    // Example: 208 x 108 px gives b 200 and d 100; times 0.01, 0.3 and 0.5 sum to 0.81, so scale
    // is about 197.5 and the handles fall near x 6, 65, 105 and 204; sustain 0.5 sets y 54. The
    // 0.01 floor keeps all-zero times from dividing by zero.
    const float b = std::max (static_cast<float> (getWidth()) - 8.0f, 0.0f), d = std::max (static_cast<float> (getHeight()) - 8.0f, 0.0f);
    const float scale = 0.8f * b / std::max (0.01f, attack + decay + release);
    const juce::Point<float> a { 4.0f + attack * scale, 4.0f };
    const juce::Point<float> dp { a.x + decay * scale, 4.0f + d * (1.0f - sustain) };
    const juce::Point<float> s { dp.x + 0.2f * b, dp.y };
    const juce::Point<float> r { s.x + release * scale, 4.0f + d };
    return { a, dp, s, r };
}

// Each value as its knob and the host show it.
std::array<juce::String, 4> EnvelopeCurveEditor::labelTexts() const
{
    const char* const names[] = { "Attack: ", "Decay: ", "Sustain: ", "Release: " };
    const float values[] = { attack, decay, sustain, release };
    std::array<juce::String, 4> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = names[i] + juce::String (parameterValueText (parameterSpec (parameters[i]), values[i]).value_or (""));
    return texts;
}

std::array<juce::Rectangle<int>, 4> EnvelopeCurveEditor::labelAreas() const
{
    const auto points = handlePoints();
    std::array<juce::Rectangle<int>, 4> areas;
    for (std::size_t i = 0; i < areas.size(); ++i)
    {
        const auto& p = points[i];
        // 90 px wide and starting 45 px left of the handle, kept from 2 px past the left edge to
        // 92 px before the right, and 20 px above it but no higher than 2 px.
        const int x = static_cast<int> (std::max (2.0f, std::min (p.x - 45.0f, static_cast<float> (getWidth()) - 92.0f)));
        const int y = static_cast<int> (std::max (2.0f, p.y - 20.0f));
        // Handles close together (no sustain, short times) would print their
        // labels over each other: a label that would touch one already
        // placed moves a line up, or down when there is no room above.
        const juce::Rectangle<int> wanted (x, y, 90, 16);
        // Only labels placed earlier are checked, so attack keeps its spot and later labels move.
        const auto touches = [&areas, i] (juce::Rectangle<int> r)
        {
            return std::any_of (areas.begin(), areas.begin() + static_cast<std::ptrdiff_t> (i),
                                [r] (juce::Rectangle<int> other) { return other.intersects (r); });
        };
        auto label = wanted;
        // Up in 16 px steps, one label height, while it stays at least 2 px below the top.
        while (touches (label) && label.getY() - 16 >= 2)
            label.translate (0, -16);
        // Still touching at the top: start again from the wanted spot and step down while it fits
        // 2 px above the bottom.
        if (touches (label))
            for (label = wanted; touches (label) && label.getBottom() + 16 <= getHeight() - 2;)
                label.translate (0, 16);
        areas[i] = label;
    }
    return areas;
}

void EnvelopeCurveEditor::paint (juce::Graphics& g)
{
    // Nothing is drawn inside the 4 px margins when there is no room past them.
    if (getWidth() <= 8 || getHeight() <= 8)
        return;
    const auto frame = getLocalBounds().reduced (2).toFloat();
    g.setColour (palette::background);
    g.fillRect (frame);

    const auto points = handlePoints();
    // The curve starts at the bottom left and climbs to the attack handle at the top.
    const juce::Point<float> start { 4.0f, static_cast<float> (getHeight()) - 4.0f };
    juce::Path curve;
    curve.startNewSubPath (start);
    for (const auto& p : points)
        curve.lineTo (p);
    auto fill = curve;
    // The fill closes along the bottom from under the release handle back to the start.
    fill.lineTo (points[releaseHandle].x, start.y);
    fill.closeSubPath();
    g.setColour (palette::envelopeFill);
    g.fillPath (fill);
    g.setColour (palette::envelopeCurve);
    g.strokePath (curve, juce::PathStrokeType (1.5f));

    const auto labels = labelTexts();
    g.setFont (palette::font (12.0f));
    const auto areas = labelAreas();
    for (int i = 0; i < 4; ++i)
    {
        const auto& p = points[static_cast<std::size_t> (i)];
        const float radius = i == dragHandle ? 6.0f : 4.0f;
        g.setColour (palette::text);
        g.fillEllipse (p.x - radius, p.y - radius, 2.0f * radius, 2.0f * radius);
        g.setColour (palette::envelopeLabel);
        g.drawText (labels[i], areas[static_cast<std::size_t> (i)], juce::Justification::centred, false);
    }
    g.setColour (palette::line);
    g.drawRect (frame, 1.0f);
}

void EnvelopeCurveEditor::mouseDown (const juce::MouseEvent& e)
{
    // A press away from every handle leaves noHandle and no gesture, so the drag that follows does
    // nothing.
    dragGesture.reset();
    dragHandle = noHandle;
    const auto points = handlePoints();
    // Handles are tested in attack-to-release order, so of handles drawn close together the first
    // within 8 px wins.
    for (int i = 0; i < 4; ++i)
        if (points[static_cast<std::size_t> (i)].getDistanceFrom (e.position) < 8.0f)
        {
            dragHandle = i;
            setMouseCursor (i == sustainHandle ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::LeftRightResizeCursor);
            // The gesture opens before the first value is written.
            dragGesture.emplace (context, parameters[static_cast<std::size_t> (i)]);
            break;
        }
    repaint();
}

void EnvelopeCurveEditor::mouseDrag (const juce::MouseEvent& e)
{
    // The drag maps over the area inside a 6 px margin on each side.
    const float bw = static_cast<float> (getWidth()) - 12.0f, bh = static_cast<float> (getHeight()) - 12.0f;
    if (dragHandle == noHandle || bw <= 0.0f || bh <= 0.0f)
        return;
    const float x = juce::jlimit (6.0f, 6.0f + bw, e.position.x), y = juce::jlimit (6.0f, 6.0f + bh, e.position.y);
    const float fx = (x - 6.0f) / bw;
    float value = 0.0f;
    switch (dragHandle)
    {
        // Attack spans the first 30% of the width, decay 15% to 60%, release 60% to 100%; each
        // maps its band onto 1 ms ... 10 s on a log scale. Example: attack at fx 0.15 gives 0.5,
        // so 10000^0.5 x 0.001 = 0.1 s. Sustain reads height instead: 1 at the top, 0 at the
        // bottom.
        case attackHandle:  value = sweptTime (fx / 0.3f); break;
        case decayHandle:   value = sweptTime ((fx - 0.15f) / 0.45f); break;
        case sustainHandle: value = juce::jlimit (0.0f, 1.0f, 1.0f - (y - 6.0f) / bh); break;
        default:            value = sweptTime ((fx - 0.6f) / 0.4f); break;
    }
    const auto id = parameters[static_cast<std::size_t> (dragHandle)];
    // The value is clamped to the parameter's own range before writing.
    context.setParameterValueInGesture (id, parameterSpec (id).clamp (value));
    repaint();
}

void EnvelopeCurveEditor::mouseUp (const juce::MouseEvent&)
{
    // Resetting the optional ends the gesture.
    dragGesture.reset();
    dragHandle = noHandle;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaint();
}

std::unique_ptr<juce::AccessibilityHandler> EnvelopeCurveEditor::createAccessibilityHandler()
{
    return drawnControlHandler (*this, juce::AccessibilityRole::group,
                                [this] { return spokenParameters (context, { parameters[0], parameters[1], parameters[2], parameters[3] }); });
}

} // namespace plumora
