#pragma once

#include "editor/controls/Accessibility.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace plumora
{

// The window's size as the user chooses it: a scale of the layout's
// 1200 x 860 logical pixels, in whole percents. The host's display scale
// multiplies it (the host scales the editor; the editor scales its frame).
namespace windowSize
{
    // The sizes the top bar's menu offers, in percent.
    inline constexpr std::array<int, 5> menuPercents { 75, 100, 125, 150, 200 };

    // The editor's size, in its own pixels, showing the layout at a scale.
    juce::Point<int> at (float scale) noexcept;

    // The scale at which the layout fills a window of this size: the nearest
    // whole percent (the layout may then overhang the window by a pixel
    // the host's rounding took), within the limits.
    float fitting (int width, int height) noexcept;

    // Whether a window holding editor, at that scale, fits in the screen's
    // usable area where the window is now (its frame around the editor
    // included). True when there is no screen to ask.
    bool fitsTheScreen (const juce::Component& editor, float scale);
} // namespace windowSize

// Keeps a window being dragged larger or smaller in the layout's
// proportions, within 50 to 300 %, at whole percents: each size it takes is
// one a menu choice or a saved project gives exactly.
class WindowSizeConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    WindowSizeConstrainer();

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds, const juce::Rectangle<int>& limits,
                      bool isStretchingTop, bool isStretchingLeft, bool isStretchingBottom, bool isStretchingRight) override;
};

// The top bar's size menu: the five sizes, and a size the window was
// dragged to shown as its percent.
class WindowSizeMenu : public NamedComboBox
{
public:
    WindowSizeMenu();

    void show (float scale);

    // The scale chosen from the menu.
    std::function<void (float)> onScaleChosen;
    // Whether the window would fit the screen at a size (in percent): the
    // menu offers only those (and the size it has), each time it opens.
    std::function<bool (int percent)> fitsTheScreen;

    void showPopup() override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    void offerOnlyWhatFits();
};

} // namespace plumora
