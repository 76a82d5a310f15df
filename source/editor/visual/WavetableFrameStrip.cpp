/*
 * Draws the shown oscillator's wavetable as a stack of frame paths under a preview of the frame at
 * the current position, and turns clicks or drags on the stack into position-parameter gestures.
 * The strip holds the table it draws and caches one path per frame. rebuildFrames recomputes the
 * paths on resize, on a switch of oscillator, or when show() finds the context now returns another
 * table. show() stores the engine's Display, and paint reads it for tint, brightness, the position
 * line and the unison lines. File drags pass through takesDrop before reaching onFileDropped.
 */
#include "WavetableFrameStrip.h"

#include "dsp/WavetableReader.h"
#include "editor/controls/Accessibility.h"
#include "editor/look/Palette.h"

#include <cmath>

namespace plumora
{

WavetableFrameStrip::WavetableFrameStrip (EditorContext& editorContext) : context (editorContext)
{
    // No frames are built here; paint rebuilds them once the strip has a size.
    table = context.wavetable (slot);
    setTitle ("Wavetable frames");
}

void WavetableFrameStrip::showOscillator (int oscillator)
{
    // Any value other than 1 falls back to slot 0, so 2 or -1 show oscillator 1.
    slot = oscillator == 1 ? 1 : 0;
    table = context.wavetable (slot);
    rebuildFrames();
    repaint();
}

void WavetableFrameStrip::show (const Display& display)
{
    auto playing = context.wavetable (slot);
    // A changed table is detected by comparing the held pointer, so frame paths are rebuilt only
    // on a swap, not on every call.
    const bool newTable = playing != table;
    if (newTable)
    {
        table = std::move (playing);
        rebuildFrames();
    }
    // Unchanged display values on the same table cause no repaint.
    if (newTable || ! (display == shown))
    {
        shown = display;
        repaint();
    }
}

WavetableFrameStrip::Bands WavetableFrameStrip::bands() const noexcept
{
    // A 4 px margin on each side takes 8 px from each dimension; the preview band is 30% of the
    // inner height, e.g. 108 px tall gives d = 100, preview 30, stack 70.
    const float d = static_cast<float> (getHeight()) - 8.0f;
    return { static_cast<float> (getWidth()) - 8.0f, d, 0.3f * d };
}

ParamID WavetableFrameStrip::positionParameter() const noexcept { return slot == 1 ? ParamID::osc2_wt_pos : ParamID::osc1_wt_pos; }

void WavetableFrameStrip::resized() { rebuildFrames(); }

void WavetableFrameStrip::rebuildFrames()
{
    frames.clear();
    const auto b = bands();
    const int n = table != nullptr ? table->numFrames : 0;
    if (n <= 0 || b.inner <= 0.0f || b.height - b.preview <= 0.0f)
        return;
    // Each frame gets an equal row of the stack: a 70 px stack with 10 frames gives 7 px rows.
    const float row = (b.height - b.preview) / static_cast<float> (n);
    for (int i = 0; i < n; ++i)
    {
        // Maps frame i to a 0..1 table position; max(n - 1, 1) keeps a single-frame table from
        // dividing by zero and places it at 0.
        const float framePosition = static_cast<float> (i) / static_cast<float> (std::max (n - 1, 1));
        // Frame 0 at the bottom, as the position slider beside it has 0 there.
        const float centre = 4.0f + b.preview + static_cast<float> (n - 1 - i) * row + row * 0.5f;
        juce::Path path;
        for (int j = 0; j <= 128; ++j)
        {
            const float t = static_cast<float> (j) / 128.0f;
            // A sample value of 1 rises 0.4 rows above the row's centre.
            const juce::Point<float> p { 4.0f + b.inner * t, centre - readWavetable (*table, 0, framePosition, t) * row * 0.4f };
            if (j == 0)
                path.startNewSubPath (p);
            else
                path.lineTo (p);
        }
        frames.push_back (std::move (path));
    }
}

void WavetableFrameStrip::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (palette::background);
    g.fillRoundedRectangle (bounds, 3.0f);
    // Covers a paint that comes before any sized rebuild.
    if (frames.empty())
        rebuildFrames();
    if (frames.empty() || table == nullptr)
        return;

    const auto b = bands();
    const float stackTop = 4.0f + b.preview, stackHeight = b.height - b.preview;
    auto tint = palette::accent;
    // Pan within ±0.05 keeps the plain accent; full pan (±1) blends halfway toward the side tint.
    if (shown.pan < -0.05f)
        tint = tint.interpolatedWith (palette::panLeftTint, std::abs (shown.pan) / 2.0f);
    else if (shown.pan > 0.05f)
        tint = tint.interpolatedWith (palette::panRightTint, shown.pan / 2.0f);
    // Level 0 still draws at 0.3 brightness, level 1 at full.
    const float brightness = 0.3f + 0.7f * shown.level;

    // Preview of the frame at the position.
    const float previewCentre = 4.0f + b.preview / 2.0f;
    juce::Path preview;
    for (int i = 0; i <= 200; ++i)
    {
        const float t = static_cast<float> (i) / 200.0f;
        const juce::Point<float> p { 4.0f + b.inner * t, previewCentre - readWavetable (*table, 0, shown.position, t) * 0.4f * b.preview };
        if (i == 0)
            preview.startNewSubPath (p);
        else
            preview.lineTo (p);
    }
    auto filled = preview;
    filled.lineTo (4.0f + b.inner, previewCentre);
    filled.lineTo (4.0f, previewCentre);
    filled.closeSubPath();
    g.setColour (tint.withAlpha (0.08f * brightness));
    g.fillPath (filled);
    g.setColour (tint.withAlpha (0.9f * brightness));
    g.strokePath (preview, juce::PathStrokeType (1.0f));
    g.setColour (palette::stripCentreLine);
    g.drawHorizontalLine (static_cast<int> (previewCentre), 4.0f, 4.0f + b.inner);
    g.setColour (palette::line);
    g.drawHorizontalLine (static_cast<int> (stackTop), 4.0f, 4.0f + b.inner);

    const int n = static_cast<int> (frames.size());
    for (int i = 0; i < n; ++i)
    {
        // Distance from this frame's position to the shown one; under 0.05 counts as current.
        // Others fade with distance: e = 0.1 gives alpha 0.15·0.5 + 0.1 = 0.175, and 0.1 from e =
        // 0.2 on.
        const float e = std::abs (static_cast<float> (i) / static_cast<float> (std::max (n - 1, 1)) - shown.position);
        const bool current = e < 0.05f;
        g.setColour (tint.withAlpha ((current ? 0.9f : std::max (0.0f, 1.0f - 5.0f * e) * 0.15f + 0.1f) * brightness));
        g.strokePath (frames[static_cast<std::size_t> (i)], juce::PathStrokeType (current ? 2.0f : 0.8f));
    }

    g.setColour (tint.withAlpha (brightness));
    // Position 0 maps to the stack's bottom and 1 to its top, matching the frame order.
    const auto heightOf = [stackTop, stackHeight] (float position) { return stackTop + stackHeight * (1.0f - position); };
    g.drawLine (4.0f, heightOf (shown.position), 4.0f + b.inner, heightOf (shown.position), 2.0f);
    if (shown.unison > 1)
    {
        // Detune 100 and drift 50 give a spread of 0.1 + 0.03 = 0.13 around the position.
        const float spread = shown.detune / 100.0f * 0.1f + shown.drift / 50.0f * 0.03f;
        const int voices = std::min (shown.unison, 16);
        g.setColour (tint.withAlpha (0.2f * brightness));
        for (int j = 0; j < voices; ++j)
        {
            const float at = shown.position - spread + 2.0f * spread * static_cast<float> (j) / static_cast<float> (shown.unison - 1);
            // Unison lines that would fall outside the stack are pinned to its edges.
            const float y = juce::jlimit (stackTop, stackTop + stackHeight, heightOf (at));
            g.drawLine (4.0f, y, 4.0f + b.inner, y, 1.0f);
        }
    }

    const float textHeight = std::min (b.height, 14.0f);
    g.setColour (palette::text.withAlpha (brightness));
    g.setFont (palette::font (10.0f));
    g.drawText ("WT " + juce::String (juce::roundToInt (shown.position * 100.0f)) + "%",
                juce::Rectangle<float> (4.0f, 4.0f + b.height - textHeight, b.inner, textHeight), juce::Justification::centred, false);
    g.setColour (palette::line);
    g.drawRoundedRectangle (bounds, 3.0f, 1.0f);

    // The drop highlight covers the whole strip; the importing veil is painted after it so it
    // stays on top.
    if (fileOver)
    {
        g.setColour (palette::dropHighlight);
        g.fillRoundedRectangle (bounds, 3.0f);
    }
    if (shown.importing)
    {
        g.setColour (palette::background.withAlpha (0.75f));
        g.fillRoundedRectangle (bounds, 3.0f);
        g.setColour (palette::text);
        g.setFont (palette::font (11.0f));
        g.drawText ("Importing...", bounds, juce::Justification::centred, false);
    }
}

bool WavetableFrameStrip::takesDrop (const juce::StringArray& files)
{
    if (files.size() != 1)
        return false;
    // Only the name is examined; the file is not opened or checked to exist.
    const auto extension = juce::File::createFileWithoutCheckingPath (files[0]).getFileExtension();
    return extension.equalsIgnoreCase (".wav") || extension.equalsIgnoreCase (".wave");
}

bool WavetableFrameStrip::isInterestedInFileDrag (const juce::StringArray& files) { return takesDrop (files); }

void WavetableFrameStrip::fileDragEnter (const juce::StringArray&, int, int)
{
    fileOver = true;
    repaint();
}

void WavetableFrameStrip::fileDragExit (const juce::StringArray&)
{
    fileOver = false;
    repaint();
}

void WavetableFrameStrip::filesDropped (const juce::StringArray& files, int, int)
{
    // The hover highlight is cleared before the check, so it ends even when the drop is rejected.
    fileOver = false;
    repaint();
    if (takesDrop (files) && onFileDropped)
        onFileDropped (juce::File (files[0]));
}

void WavetableFrameStrip::setPositionFrom (float y)
{
    const auto b = bands();
    const float stack = b.height - b.preview;
    if (stack <= 0.0f)
        return;
    // y is taken relative to the stack's top and clamped, so clicks on the preview band give 1 and
    // below the stack give 0.
    const float fraction = 1.0f - juce::jlimit (0.0f, 1.0f, (y - (4.0f + b.preview)) / stack); // 0 at the bottom
    context.setParameterValueInGesture (positionParameter(), fraction);
    // The strip follows the pointer at once instead of waiting for the engine's next show().
    shown.position = fraction;
    repaint();
}

void WavetableFrameStrip::mouseDown (const juce::MouseEvent& e)
{
    // Ends any gesture still open before a new one begins for the current slot's parameter.
    dragGesture.reset();
    dragGesture.emplace (context, positionParameter());
    setPositionFrom (e.position.y);
}

void WavetableFrameStrip::mouseDrag (const juce::MouseEvent& e) { setPositionFrom (e.position.y); }

void WavetableFrameStrip::mouseUp (const juce::MouseEvent&)
{
    dragGesture.reset();
}

std::unique_ptr<juce::AccessibilityHandler> WavetableFrameStrip::createAccessibilityHandler()
{
    return drawnControlHandler (*this, juce::AccessibilityRole::image, [this] { return spokenParameters (context, { positionParameter() }); });
}

} // namespace plumora
