/*
 * Keeps an edited flag on the preset menu. While it is set and the menu shows a name,
 * paintOverChildren draws " *" over the menu's label, just after the name, and shownText reports
 * the same text. setEdited changes the tooltip and repaints only when the flag actually changes.
 */
#include "PresetNameBox.h"

namespace plumora
{

namespace
{
const juce::String kMark (" *");
} // namespace

void PresetNameBox::setEdited (bool isEdited)
{
    // Setting the same value again returns here, so the tooltip is not reset and nothing repaints.
    if (edited == isEdited)
        return;
    edited = isEdited;
    setTooltip (edited ? "The sound is edited since this preset was loaded or saved" : juce::String());
    repaint();
}

juce::String PresetNameBox::shownText() const { return edited && getText().isNotEmpty() ? getText() + kMark : getText(); }

void PresetNameBox::paintOverChildren (juce::Graphics& g)
{
    if (! edited || getText().isEmpty())
        return;
    const juce::Label* label = nullptr;
    // If the menu had more than one Label child, the last one found would be used.
    for (auto* child : getChildren())
        if (auto* found = dynamic_cast<const juce::Label*> (child))
            label = found;
    if (label == nullptr)
        return;
    // Right after the name; a name too long for the box loses its end to
    // the mark rather than hiding it.
    const auto font = label->getFont();
    const auto text = label->getBorderSize().subtractedFrom (label->getBounds());
    const int markWidth = juce::roundToInt (std::ceil (font.getStringWidthFloat (kMark)));
    const int nameEnd = text.getX() + juce::roundToInt (std::ceil (font.getStringWidthFloat (getText())));
    // For example, with the text area from x 10 to 110, a name 120 pixels wide and a mark 8 wide:
    // nameEnd is 130, so x = min(130, 102) = 102 and the mark covers the end of the name.
    const int x = juce::jmin (nameEnd, text.getRight() - markWidth);
    g.setColour (label->findColour (juce::Label::textColourId));
    g.setFont (font);
    g.drawText (kMark, x, text.getY(), markWidth, text.getHeight(), juce::Justification::centredLeft, false);
}

} // namespace plumora
