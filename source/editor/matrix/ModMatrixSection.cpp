/*
 * Wraps the modulation grid in a titled panel with a button that switches the grid between its
 * common columns and every target that routings use. setExpanded is the only way the state
 * changes. It tells the grid, restyles the button, calls onExpandChanged and lays the panel out
 * again. When expanded, the header grows from 14 to 28 px to hold a wider "Close" button.
 */
#include "ModMatrixSection.h"

#include "editor/look/Palette.h"
#include "editor/look/PlumoraLookAndFeel.h"

namespace plumora
{

ModMatrixSection::ModMatrixSection (EditorContext& context) : matrixGrid (context)
{
    setName ("MOD MATRIX");
    expand.setTitle ("Expand the matrix");
    expand.setTooltip ("Show every routing over the whole page");
    // The button only toggles; every effect of the change lives in setExpanded.
    expand.onClick = [this] { setExpanded (! expanded); };
    addAndMakeVisible (matrixGrid);
    addAndMakeVisible (expand);
    // Styles the button for the starting, collapsed state.
    showButtonState();
}

void ModMatrixSection::setExpanded (bool shouldExpand)
{
    // Asking for the current state does nothing, so onExpandChanged never fires without a change.
    if (shouldExpand == expanded)
        return;
    expanded = shouldExpand;
    matrixGrid.showEveryTarget (expanded);
    showButtonState();
    // Called after the grid and button are updated, so a listener sees the new columns and the new
    // button.
    if (onExpandChanged)
        onExpandChanged (expanded);
    // Needed because the header height and the button width depend on the state.
    resized();
}

// Expanded, the button is the way back and looks like one: a word in the
// page's text colour, not the panel's small dim mark.
void ModMatrixSection::showButtonState()
{
    expand.setButtonText (expanded ? "Close" : "[+]");
    expand.setTitle (expanded ? "Close the expanded matrix" : "Expand the matrix");
    expand.setTooltip (expanded ? "Back to the PRO page (Escape)" : "Show every routing over the whole page");
    expand.setColour (juce::TextButton::buttonColourId, expanded ? palette::control : palette::line);
    expand.setColour (juce::TextButton::textColourOffId, expanded ? palette::text : palette::textDim);
}

void ModMatrixSection::paint (juce::Graphics& g)
{
    PlumoraLookAndFeel::drawSectionPanel (g, getLocalBounds().toFloat());
    PlumoraLookAndFeel::drawSectionHeader (g, "MOD MATRIX", { 4, 0, std::max (getWidth() - 8, 0), expanded ? kExpandedHeader : 14 });
}

void ModMatrixSection::resized()
{
    // Inner size after a 2 px inset on each side, kept at least 0 for tiny bounds.
    const int b = std::max (getWidth() - 4, 0), a = std::max (getHeight() - 4, 0);
    const int header = std::min (a, expanded ? kExpandedHeader : 14);
    const int buttonWidth = std::min (b, expanded ? 72 : 24);
    // The button sits at the right end of the header. For example, at width 300, b = 296, so
    // expanded gives a 72 px button at x = 226, 24 px tall (header - 4).
    expand.setBounds (b - buttonWidth + 2, 2, buttonWidth, expanded ? header - 4 : header);
    matrixGrid.setBounds (2, 2 + header, b, a - header);
}

} // namespace plumora
