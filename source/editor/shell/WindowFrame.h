#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumora
{

// Everything the window shows, at the layout's 1200 x 860 logical pixels
// whatever the window's size (the editor scales it as a whole, so it is
// drawn, not enlarged, at every size): the background, the top bar with its
// title, and as children the bar's controls, the page and the keyboard.
class WindowFrame : public juce::Component
{
public:
    // A press on what the frame draws itself (the bar, the background)
    // reaches the editor, as on any spot with no control.
    WindowFrame() { setInterceptsMouseClicks (false, true); }

    void paint (juce::Graphics&) override;
};

} // namespace plumora
