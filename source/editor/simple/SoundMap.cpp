/*
 * Shows a two-axis tone map as a draggable dot and turns the dot's normalised position into
 * parameter settings. `x` and `y` are held from 0 to 1, and `soundmap::pixelFor` and `mapPointFor`
 * convert them to and from component pixels. `moveTo` is the one place the dot moves: it records
 * the trail, updates the label, writes the settings and repaints only what changed. Mouse, arrow
 * keys, double-clicks on the trail and screen-reader text all reach it through `setPosition`,
 * `showPosition` or directly. A drag is bracketed by `beginEdit` on `mouseDown` and `endEdit` on
 * `mouseUp` or destruction; the other inputs open a scoped `Edit`.
 */
#include "SoundMap.h"

#include "editor/controls/Accessibility.h"
#include "editor/look/Palette.h"
#include "editor/look/PlumoraLookAndFeel.h"

namespace plumora
{
namespace
{
// All in component pixels.
constexpr float kLandmarkHideDistance = 25.0f;
constexpr float kTrailPickRadius = 10.0f;
constexpr float kOuterGlow = 24.0f;
constexpr float kLabelGap = 14.0f, kLabelWidth = 80.0f, kLabelHeight = 14.0f;
constexpr float kLandmarkDiameter = 7.0f, kLandmarkNameWidth = 60.0f, kLandmarkNameHeight = 14.0f;

juce::Rectangle<float> landmarkArea (juce::Point<float> centre)
{
    // Covers a landmark's marker and name: 60 wide, starting one diameter above the centre, and 7
    // + 14 + 4 = 25 high.
    return { centre.x - kLandmarkNameWidth / 2.0f, centre.y - kLandmarkDiameter, kLandmarkNameWidth,
             kLandmarkDiameter + kLandmarkNameHeight + 4.0f };
}

juce::Rectangle<float> labelArea (juce::Point<float> dot)
{
    // The dot's label is 80 x 14, starting 14 pixels below the dot.
    return { dot.x - kLabelWidth / 2.0f, dot.y + kLabelGap, kLabelWidth, kLabelHeight };
}

// A landmark under the dot, or under the dot's label, is not drawn: the
// label would sit on its marker and name.
bool dotHides (juce::Point<float> dot, juce::Point<float> landmark)
{
    // Worked case: a dot at (100, 100) has its label over x 60–140, y 114–128. A landmark at (150,
    // 120) is about 54 pixels away, but its area, x 120–180 and y 113–138, overlaps that label, so
    // it is hidden.
    return landmark.getDistanceFrom (dot) < kLandmarkHideDistance || landmarkArea (landmark).intersects (labelArea (dot));
}
} // namespace

juce::Rectangle<float> SoundMap::dotLabelArea() const { return labelArea (dotPosition()); }

std::vector<SoundMap::ShownLandmark> SoundMap::shownLandmarks() const
{
    std::vector<ShownLandmark> shown;
    const auto dot = dotPosition();
    for (const auto& mark : landmarks())
        if (const auto at = soundmap::pixelFor (mark.at, getLocalBounds().toFloat()); ! dotHides (dot, at))
            shown.push_back ({ mark.name, landmarkArea (at) });
    return shown;
}

SoundMap::SoundMap (EditorContext& editorContext) : context (editorContext)
{
    setTitle ("Sound map");
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false); // the on-screen keyboard keeps the focus
}

const std::vector<SoundMap::Landmark>& SoundMap::landmarks()
{
    // Positions are in map units from 0 to 1, converted to pixels against the current bounds each
    // time they are used.
    static const std::vector<Landmark> marks {
        { "Bass", { 0.2f, 0.7f } },  { "Lead", { 0.72f, 0.72f } }, { "Pad", { 0.25f, 0.28f } },
        { "Keys", { 0.52f, 0.48f } }, { "Pluck", { 0.75f, 0.32f } },
    };
    return marks;
}

juce::Point<float> SoundMap::dotPosition() const noexcept { return soundmap::pixelFor ({ x, y }, getLocalBounds().toFloat()); }

void SoundMap::setTimbreMaps (std::vector<float> brightness, std::vector<float> harshness, bool applyNow)
{
    brightnessMap = std::move (brightness);
    harshnessMap = std::move (harshness); // kept with the timbre; nothing reads it yet
    // With `applyNow` false the maps are only stored; they take effect at the next write.
    if (applyNow)
        applyToSound (false); // nothing drawn depends on the maps
}

// Recomputed from the position and brightness map on every call; nothing is cached.
std::vector<ParameterSetting> SoundMap::settings() const { return soundmap::settingsAt (x, y, brightnessMap); }

void SoundMap::applyToSound (bool byUser) const
{
    const auto written = settings();
    // A `writeSettings` callback, when set, takes over the writing entirely and receives `byUser`.
    // Otherwise each setting goes straight to the context's writer.
    if (writeSettings)
        return writeSettings (written, byUser);
    const auto writer = context.parameterWriter();
    for (const auto& setting : written)
        writer.set (setting.id, setting.value);
}

void SoundMap::setPosition (float newX, float newY)
{
    // Clamped to the map, then moved with a trail point and a write.
    moveTo ({ juce::jlimit (0.0f, 1.0f, newX), juce::jlimit (0.0f, 1.0f, newY) }, true);
}

void SoundMap::showPosition (float newX, float newY)
{
    // Moves the dot without a trail or a parameter write, so the display can follow a position set
    // elsewhere.
    moveTo ({ juce::jlimit (0.0f, 1.0f, newX), juce::jlimit (0.0f, 1.0f, newY) }, false, false);
}

void SoundMap::moveTo (juce::Point<float> mapPoint, bool leaveTrail, bool write)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto from = dotPosition();
    const auto to = soundmap::pixelFor (mapPoint, bounds);
    // Both the old and the new dot neighbourhoods need redrawing.
    auto dirty = areaAroundDot (from).getUnion (areaAroundDot (to));
    // Captured before `recordMove`, because recording can drop the oldest point, and that point's
    // old area must still be repainted.
    const auto trailBefore = history.bounds(); // the oldest point may drop out
    if (leaveTrail && history.recordMove (from, to))
        dirty = dirty.getUnion (trailBefore.expanded (4.0f)).getUnion (history.bounds().expanded (4.0f));

    x = mapPoint.x;
    y = mapPoint.y;
    // The label is derived from the already-clamped position.
    currentLabel = soundmap::characterLabel (x, y);
    if (write)
        applyToSound (true);
    repaint (dirty.getSmallestIntegerContainer());
}

// What a dot move can change: its glow and label, and landmarks it hides or
// uncovers.
juce::Rectangle<float> SoundMap::areaAroundDot (juce::Point<float> dot) const
{
    // 80 wide to match the label, which is wider than the 48-pixel outer glow. It runs from 25
    // above the dot to 29 below it, covering the label's bottom plus one pixel.
    auto area = juce::Rectangle<float> (dot.x - kLabelWidth / 2.0f, dot.y - kOuterGlow - 1.0f, kLabelWidth,
                                        kOuterGlow + 1.0f + kLabelGap + kLabelHeight + 1.0f);
    const auto bounds = getLocalBounds().toFloat();
    for (const auto& mark : landmarks())
    {
        const auto at = soundmap::pixelFor (mark.at, bounds);
        // Landmarks hidden at this position are added so they reappear when the dot leaves, or
        // vanish when it arrives.
        if (dotHides (dot, at))
            area = area.getUnion (landmarkArea (at));
    }
    return area;
}

// A page closed in the middle of a drag leaves no edit open.
SoundMap::~SoundMap()
{
    if (dragging)
        context.endEdit();
}

void SoundMap::mouseDown (const juce::MouseEvent& e)
{
    // Begun only when no drag is already under way, so a second press during a drag does not open
    // a second edit.
    if (! dragging)
        context.beginEdit ("Sound Map"); // the whole drag, one step
    dragging = true;
    // The press jumps the dot without a trail point but writes the settings, inside the drag's
    // edit.
    moveTo (soundmap::mapPointFor (e.position, getLocalBounds().toFloat()), false);
}

void SoundMap::mouseDrag (const juce::MouseEvent& e)
{
    const auto point = soundmap::mapPointFor (e.position, getLocalBounds().toFloat());
    // `setPosition` clamps, so dragging past the edge pins the dot to the border while the trail
    // keeps recording.
    setPosition (point.x, point.y);
}

void SoundMap::mouseUp (const juce::MouseEvent&)
{
    if (dragging)
        context.endEdit();
    dragging = false;
}

void SoundMap::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Negative means no trail point within 10 pixels of the click.
    const int found = history.newestNear (e.position, kTrailPickRadius);
    if (found < 0)
        return;
    // Copied before `cutFrom` changes the points.
    const auto pixel = history.points()[static_cast<std::size_t> (found)];
    // The trail's extent before the cut, so the removed part is repainted too.
    const auto dirty = history.bounds().expanded (4.0f);
    history.cutFrom (found);
    repaint (dirty.getSmallestIntegerContainer());
    const auto point = soundmap::mapPointFor (pixel, getLocalBounds().toFloat());
    // One undo step covers the jump, which also records a new trail move to the picked point.
    const EditorContext::Edit edit (context, "Sound Map");
    setPosition (point.x, point.y);
}

juce::String SoundMap::getTooltip() { return "Drag to shape the overall tone: left/right = dark/bright, up/down = smooth/harsh"; }

void SoundMap::paint (juce::Graphics& g)
{
    const auto inner = getLocalBounds().toFloat().reduced (2.0f);
    // The map's centre in pixels, which need not be the middle of `inner`. It splits the four tone
    // quadrants and places the axis words and crosshair.
    const auto centre = soundmap::pixelFor ({ 0.5f, 0.5f }, getLocalBounds().toFloat());
    const auto dot = dotPosition();
    paintBackground (g, inner, centre);
    paintWords (g, inner, centre);
    paintLandmarks (g, dot);
    paintTrail (g);
    paintDot (g, dot);
    g.setColour (palette::line);
    g.drawRoundedRectangle (inner, 4.0f, 1.0f);
    g.setColour (palette::textDim.withAlpha (0.3f));
    g.setFont (palette::font (9.0f));
    g.drawText ("Drag the dot to change the sound.", inner.withTop (inner.getBottom() - 12.0f), juce::Justification::centred, false);
    if (hasKeyboardFocus (false))
        PlumoraLookAndFeel::drawFocusOutline (g, getLocalBounds().toFloat());
}

void SoundMap::paintBackground (juce::Graphics& g, juce::Rectangle<float> inner, juce::Point<float> centre) const
{
    // The quadrants' sizes come from the centre's offsets from each edge, so the colours always
    // meet at the map's centre.
    const float left = centre.x - inner.getX(), top = centre.y - inner.getY();
    const float right = inner.getRight() - centre.x, bottom = inner.getBottom() - centre.y;
    g.setColour (palette::soundMapBrooding);
    g.fillRect (inner.getX(), inner.getY(), left, top);
    g.setColour (palette::soundMapAggressive);
    g.fillRect (centre.x, inner.getY(), right, top);
    g.setColour (palette::soundMapMellow);
    g.fillRect (inner.getX(), centre.y, left, bottom);
    g.setColour (palette::soundMapAtmospheric);
    g.fillRect (centre.x, centre.y, right, bottom);

    const auto middle = inner.getCentre();
    // A radial darkening, 45 % background at the middle fading to none at 0.55 of the width, laid
    // over the quadrants.
    g.setGradientFill (juce::ColourGradient (palette::background.withAlpha (0.45f), middle, palette::background.withAlpha (0.0f),
                                             middle.translated (0.55f * inner.getWidth(), 0.0f), true));
    g.fillRect (inner);
}

void SoundMap::paintWords (juce::Graphics& g, juce::Rectangle<float> inner, juce::Point<float> centre) const
{
    const auto corners = inner.reduced (6.0f, 4.0f);
    g.setColour (palette::textDim.withAlpha (0.3f));
    g.setFont (palette::font (10.0f));
    g.drawText ("brooding", corners, juce::Justification::topLeft, false);
    g.drawText ("aggressive", corners, juce::Justification::topRight, false);
    g.drawText ("mellow", corners, juce::Justification::bottomLeft, false);
    g.drawText ("atmospheric", corners, juce::Justification::bottomRight, false);

    // The plot area is the bounds less the map's margins; the axis words sit in those margins.
    const auto plot = getLocalBounds().toFloat().reduced (soundmap::kMarginX, soundmap::kMarginY);
    g.setColour (palette::textDim.withAlpha (0.5f));
    g.setFont (palette::font (12.0f));
    const auto fit = [&g] (const juce::String& word, juce::Rectangle<float> area)
    { g.drawFittedText (word, area.getSmallestIntegerContainer(), juce::Justification::centred, 1, 0.6f); };
    fit ("DARK", { inner.getX(), centre.y - 7.0f, plot.getX() - inner.getX(), 14.0f });
    fit ("BRIGHT", { plot.getRight(), centre.y - 7.0f, inner.getRight() - plot.getRight(), 14.0f });
    fit ("HARSH", { centre.x - 40.0f, inner.getY(), 80.0f, plot.getY() - inner.getY() });
    fit ("SMOOTH", { centre.x - 40.0f, plot.getBottom(), 80.0f, 12.0f });

    g.setColour (palette::textDim.withAlpha (0.12f));
    g.drawLine (plot.getX(), centre.y, plot.getRight(), centre.y, 1.0f);
    g.drawLine (centre.x, plot.getY(), centre.x, plot.getBottom(), 1.0f);
}

void SoundMap::paintLandmarks (juce::Graphics& g, juce::Point<float> dot) const
{
    g.setFont (palette::font (10.0f));
    g.setColour (palette::text.withAlpha (0.25f));
    for (const auto& mark : landmarks())
    {
        const auto at = soundmap::pixelFor (mark.at, getLocalBounds().toFloat());
        // The same hiding rule as `shownLandmarks` and `areaAroundDot`.
        if (dotHides (dot, at))
            continue;
        g.drawEllipse (juce::Rectangle<float> (kLandmarkDiameter, kLandmarkDiameter).withCentre (at), 1.0f);
        g.drawText (mark.name, juce::Rectangle<float> (at.x - kLandmarkNameWidth / 2.0f, at.y + 4.0f, kLandmarkNameWidth, kLandmarkNameHeight),
                    juce::Justification::centredTop, false);
    }
}

void SoundMap::paintTrail (juce::Graphics& g) const
{
    const auto& points = history.points();
    const auto count = points.size();
    if (count >= 2)
    {
        // Quadratic segments through the midpoints between neighbours.
        juce::Path curve;
        // With points A, B and C, the path starts at A, curves with control point B to the
        // midpoint of B and C, then runs straight to C. Two points give a straight line.
        curve.startNewSubPath (points.front());
        for (std::size_t i = 1; i + 1 < count; ++i)
            curve.quadraticTo (points[i], (points[i] + points[i + 1]) * 0.5f);
        curve.lineTo (points.back());
        g.setColour (palette::accent.withAlpha (0.12f));
        g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        // Opacity rises along the list: four points get 0.04, 0.08, 0.12 and 0.16.
        g.setColour (palette::accent.withAlpha (static_cast<float> (i + 1) / static_cast<float> (count + 1) * 0.2f));
        g.fillEllipse (juce::Rectangle<float> (4.0f, 4.0f).withCentre (points[i]));
    }
}

void SoundMap::paintDot (juce::Graphics& g, juce::Point<float> dot) const
{
    // Largest ring first, so each smaller, stronger ring paints over the last, ending with the
    // solid 4-pixel core.
    const std::pair<float, float> rings[] { { kOuterGlow, 0.08f }, { 14.0f, 0.15f }, { 8.0f, 0.3f }, { 4.0f, 1.0f } };
    for (const auto& [radius, alpha] : rings)
    {
        g.setColour (palette::accent.withAlpha (alpha));
        g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (dot));
    }
    g.setColour (palette::text.withAlpha (0.7f));
    g.setFont (palette::font (10.0f));
    g.drawText (currentLabel, labelArea (dot), juce::Justification::centred, false);
}

bool SoundMap::keyPressed (const juce::KeyPress& key)
{
    const EditorContext::Edit edit (context, "Sound Map");
    // Each press moves 0.05 of the map. Up adds to `y` and Down subtracts, and `setPosition`
    // clamps, so Up at 0.98 stops at 1.0.
    constexpr float step = 0.05f;
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
        setPosition (x + (code == juce::KeyPress::leftKey ? -step : step), y);
    else if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        setPosition (x, y + (code == juce::KeyPress::upKey ? step : -step));
    else
        return false;
    announceValueChange (*this);
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> SoundMap::createAccessibilityHandler()
{
    return drawnControlHandler (*this, juce::AccessibilityRole::group,
                                [this]
                                {
                                    // Both axes are read to two decimals after the region label.
                                    return currentLabel + ": brightness " + juce::String (x, 2) + ", harshness " + juce::String (y, 2);
                                },
                                [this] (const juce::String& text)
                                {
                                    juce::StringArray numbers;
                                    // Only digits, points, commas and spaces are kept, split on
                                    // commas or spaces. So "brightness 0.30, harshness 0.70" gives
                                    // two numbers and sets the position; any other count of
                                    // numbers is ignored.
                                    numbers.addTokens (text.retainCharacters ("0123456789., "), ", ", "");
                                    numbers.removeEmptyStrings();
                                    if (numbers.size() == 2)
                                        setPosition (numbers[0].getFloatValue(), numbers[1].getFloatValue());
                                });
}

} // namespace plumora
