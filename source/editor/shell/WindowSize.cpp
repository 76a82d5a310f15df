/*
 * Converts a chosen scale into an editor size, and a dragged window size back into a scale, so the
 * window only ever sits at whole-percent sizes of the layout. `at` and `fitting` go between scale
 * and pixels. `WindowSizeConstrainer` runs every dragged size through `fitting` and then `at`, so
 * a drag lands on a size some percent would give exactly. `WindowSizeMenu` reports the scale
 * picked. Before it opens or steps by key, it disables each size its `fitsTheScreen` callback
 * rejects.
 */
#include "WindowSize.h"

#include "editor/look/Palette.h"
#include "processor/WindowScale.h"

#include <algorithm>
#include <cmath>

namespace plumora
{

namespace windowSize
{
juce::Point<int> at (float scale) noexcept
{
    // The scale goes through `WindowScale::usable` before it multiplies the layout's logical size,
    // and each side is rounded to the nearest pixel.
    const float usable = WindowScale::usable (scale);
    return { juce::roundToInt (palette::windowWidth * usable), juce::roundToInt (palette::windowHeight * usable) };
}

float fitting (int width, int height) noexcept
{
    // The tighter axis decides. For example, 1500 x 1000 gives min(1.25, 1.163), so 116 %.
    const double fit = std::min (width / static_cast<double> (palette::windowWidth), height / static_cast<double> (palette::windowHeight));
    int percent = static_cast<int> (std::lround (fit * 100.0));
    // Rounded up, the layout may overhang by a pixel, no more.
    const auto overhangs = [width, height] (int p)
    { return palette::windowWidth * p / 100.0 > width + 1.0 || palette::windowHeight * p / 100.0 > height + 1.0; };
    // Rounding can go one percent too far. A 1210 x 1000 window gives 1.0083, rounded to 101 %,
    // and 1200 x 1.01 = 1212 is more than 1211, so it steps back to 100 %.
    if (overhangs (percent))
        --percent;
    // Drag sizes outside the allowed range still map to the smallest or largest percent.
    return WindowScale::fromPercent (std::clamp (percent, WindowScale::smallestPercent, WindowScale::largestPercent));
}

bool fitsTheScreen (const juce::Component& editor, float scale)
{
    const auto* window = editor.getTopLevelComponent();
    const auto editorOnScreen = editor.getScreenBounds();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
    // With no display found, or an editor not yet sized, any scale is accepted, and the division
    // below never sees a zero width.
    if (display == nullptr || editor.getWidth() <= 0 || editor.getHeight() <= 0)
        return true;
    // The editor's own pixels to the screen's (a host's display scale), and
    // what the window adds around it (a title bar, the standalone's bar).
    const double toScreen = editorOnScreen.getWidth() / static_cast<double> (editor.getWidth());
    const auto windowOnScreen = window->getScreenBounds();
    // Frame is how much larger the top-level window is than the editor, on each axis, in screen
    // pixels.
    const juce::Point<int> frame { windowOnScreen.getWidth() - editorOnScreen.getWidth(), windowOnScreen.getHeight() - editorOnScreen.getHeight() };
    const auto size = at (scale);
    // The one-pixel allowance matches the overhang `fitting` permits.
    return size.x * toScreen + frame.x <= display->userArea.getWidth() + 1 && size.y * toScreen + frame.y <= display->userArea.getHeight() + 1;
}
} // namespace windowSize

WindowSizeConstrainer::WindowSizeConstrainer()
{
    // The limits are the pixel sizes of the smallest and largest percents, so the base class stops
    // a drag at those ends.
    const auto smallest = windowSize::at (WindowScale::fromPercent (WindowScale::smallestPercent));
    const auto largest = windowSize::at (WindowScale::fromPercent (WindowScale::largestPercent));
    setSizeLimits (smallest.x, smallest.y, largest.x, largest.y);
    setFixedAspectRatio (static_cast<double> (palette::windowWidth) / palette::windowHeight);
}

void WindowSizeConstrainer::checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds, const juce::Rectangle<int>& limits,
                                         bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight)
{
    // The base class applies the limits and aspect first. The snap below then moves the size onto
    // a whole percent.
    juce::ComponentBoundsConstrainer::checkBounds (bounds, previousBounds, limits, isStretchingTop, isStretchingLeft, isStretchingBottom,
                                                   isStretchingRight);
    // The edge that stays put while dragging stays put here too.
    const auto size = windowSize::at (windowSize::fitting (bounds.getWidth(), bounds.getHeight()));
    // When dragging the left edge, the right edge is kept and the left moves to give width
    // `size.x`; otherwise the left stays and the right moves.
    bounds = isStretchingLeft ? bounds.withLeft (bounds.getRight() - size.x) : bounds.withWidth (size.x);
    bounds = isStretchingTop ? bounds.withTop (bounds.getBottom() - size.y) : bounds.withHeight (size.y);
}

WindowSizeMenu::WindowSizeMenu()
{
    for (const int percent : windowSize::menuPercents)
        addItem (juce::String (percent) + " %", percent);
    setTitle ("Window size");
    setTooltip ("The window's size; drag its corner for any size between");
    onChange = [this]
    {
        // `getSelectedId` is 0 when the box shows a dragged percent as text rather than an item,
        // so that case reports nothing.
        if (const int percent = getSelectedId(); percent > 0 && onScaleChosen)
            onScaleChosen (WindowScale::fromPercent (percent));
    };
}

void WindowSizeMenu::offerOnlyWhatFits()
{
    // With no callback set, every item keeps its enabled state. The current size stays enabled
    // even when it no longer fits.
    if (fitsTheScreen)
        for (const int percent : windowSize::menuPercents)
            setItemEnabled (percent, percent == getSelectedId() || fitsTheScreen (percent));
}

void WindowSizeMenu::showPopup()
{
    offerOnlyWhatFits();
    NamedComboBox::showPopup();
}

// The arrow keys step through the sizes offered, as the menu does.
bool WindowSizeMenu::keyPressed (const juce::KeyPress& key)
{
    // Refreshed before the base class handles the key, so the step skips the same sizes the popup
    // would grey out.
    offerOnlyWhatFits();
    return NamedComboBox::keyPressed (key);
}

void WindowSizeMenu::show (float scale)
{
    // A percent the menu lists is selected as an item; any other, such as 137, is shown as the
    // text "137 %" with no item selected.
    const int percent = WindowScale::toPercent (scale);
    if (std::find (windowSize::menuPercents.begin(), windowSize::menuPercents.end(), percent) != windowSize::menuPercents.end())
        setSelectedId (percent, juce::dontSendNotification);
    else
        setText (juce::String (percent) + " %", juce::dontSendNotification);
}

} // namespace plumora
