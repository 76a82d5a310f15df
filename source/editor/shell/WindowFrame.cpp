#include "WindowFrame.h"

#include "editor/look/Palette.h"

#include <algorithm>

namespace plumora
{

void WindowFrame::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
    const auto topBar = juce::Rectangle<int> (0, 0, getWidth(), std::min (getHeight(), palette::topBarHeight));
    g.setColour (palette::panel);
    g.fillRect (topBar);
    // The bar's last row: the page below starts at its height and would hide
    // a line drawn there.
    g.setColour (palette::line);
    g.fillRect (0, topBar.getBottom() - 1, getWidth(), 1);
    g.setColour (palette::accent);
    g.setFont (palette::font (palette::titleFontHeight));
    g.drawText ("Plumora", topBar, juce::Justification::centred, false);
}

} // namespace plumora
