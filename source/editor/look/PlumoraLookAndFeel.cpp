/*
 * Gives the standard JUCE widgets the palette's colours and adds the editor's own drawing on top
 * of LookAndFeel_V4. The constructor sets the colour ids once. Most draw overrides call the stock
 * drawing and then add the focus outline, while combo boxes, alert boxes and the corner resizer
 * are drawn wholly here. drawComboBox and positionComboBoxText both use comboBoxArrowZone, so the
 * arrow and the text never overlap. Menus are given a parent inside the editor, and alerts are
 * built as EditorBox with their buttons and shortcut keys assigned here.
 */
#include "PlumoraLookAndFeel.h"

#include "EditorBox.h"
#include "Palette.h"
#include "TextFonts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace plumora
{

PlumoraLookAndFeel::PlumoraLookAndFeel()
{
    using namespace juce;
    // Only these ids take palette colours; every other id keeps LookAndFeel_V4's default.
    const std::pair<int, Colour> paletteColours[] = {
        { ResizableWindow::backgroundColourId, palette::background },
        { TextButton::buttonColourId, palette::control },
        { TextButton::buttonOnColourId, palette::selected },
        { TextButton::textColourOffId, palette::text },
        { TextButton::textColourOnId, palette::text },
        { ComboBox::backgroundColourId, palette::control },
        { ComboBox::textColourId, palette::text },
        { ComboBox::outlineColourId, palette::line },
        { ComboBox::arrowColourId, palette::textDim },
        { PopupMenu::backgroundColourId, palette::panel },
        { PopupMenu::textColourId, palette::text },
        { PopupMenu::headerTextColourId, palette::textDim },
        { PopupMenu::highlightedBackgroundColourId, palette::selected },
        { PopupMenu::highlightedTextColourId, palette::text },
        { TextEditor::backgroundColourId, palette::panel },
        { TextEditor::textColourId, palette::text },
        { TextEditor::outlineColourId, palette::line },
        { TextEditor::focusedOutlineColourId, palette::accent },
        { TextEditor::highlightColourId, palette::selected },
        { CaretComponent::caretColourId, palette::text },
        { Label::textColourId, palette::textDim },
        { ToggleButton::textColourId, palette::text },
        { ToggleButton::tickColourId, palette::accent },
        { ToggleButton::tickDisabledColourId, palette::textDim },
        { ListBox::backgroundColourId, palette::background },
        { ListBox::outlineColourId, palette::line },
        { ListBox::textColourId, palette::text },
        { ScrollBar::thumbColourId, palette::textDim },
        { TooltipWindow::backgroundColourId, palette::panel },
        { TooltipWindow::textColourId, palette::text },
        { TooltipWindow::outlineColourId, palette::line },
        { AlertWindow::backgroundColourId, palette::panel },
        { AlertWindow::textColourId, palette::text },
        { AlertWindow::outlineColourId, palette::line },
        { MidiKeyboardComponent::whiteNoteColourId, palette::text },
        { MidiKeyboardComponent::blackNoteColourId, palette::control },
        { MidiKeyboardComponent::keySeparatorLineColourId, palette::line },
        { MidiKeyboardComponent::keyDownOverlayColourId, palette::accent },
        { MidiKeyboardComponent::mouseOverKeyOverlayColourId, palette::accent.withAlpha (0.3f) },
        { Slider::thumbColourId, palette::accent },
        { Slider::trackColourId, palette::line },
        { Slider::rotarySliderFillColourId, palette::accent },
        { Slider::rotarySliderOutlineColourId, palette::control },
    };
    for (const auto& [id, colour] : paletteColours)
        setColour (id, colour);
}

void PlumoraLookAndFeel::drawSectionPanel (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setColour (palette::panel);
    g.fillRoundedRectangle (bounds, 4.0f);
}

void PlumoraLookAndFeel::drawSectionHeader (juce::Graphics& g, const juce::String& title, juce::Rectangle<int> area)
{
    g.setColour (palette::textDim);
    g.setFont (palette::font (palette::headerFontHeight));
    g.drawText (title, area, juce::Justification::centredLeft, true);
}

void PlumoraLookAndFeel::styleTab (juce::TextButton& button, bool selected)
{
    // Sets the colours on the button itself, so they override this look's TextButton colours for
    // that button only and stay until styleTab is called again.
    button.setColour (juce::TextButton::buttonColourId, selected ? palette::selected : palette::line);
    button.setColour (juce::TextButton::textColourOffId, selected ? palette::text : palette::textDim);
}

void PlumoraLookAndFeel::drawFocusOutline (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setColour (palette::focusOutline);
    // Inset by half of the 1.5-pixel stroke, so the whole stroke stays inside bounds.
    g.drawRoundedRectangle (bounds.reduced (0.75f), 3.0f, 1.5f);
}

void PlumoraLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background, bool highlighted,
                                               bool down)
{
    // The outline is drawn after the stock background so it lies on top.
    LookAndFeel_V4::drawButtonBackground (g, button, background, highlighted, down);
    if (button.hasKeyboardFocus (false))
        drawFocusOutline (g, button.getLocalBounds().toFloat());
}

void PlumoraLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    LookAndFeel_V4::drawToggleButton (g, button, highlighted, down);
    if (button.hasKeyboardFocus (false))
        drawFocusOutline (g, button.getLocalBounds().toFloat());
}

juce::Rectangle<int> PlumoraLookAndFeel::comboBoxArrowZone (int width, int height) noexcept
{
    // The square's side is the smaller of height and width, with negatives taken as 0. A 120 x 20
    // box gets the zone at x 100 ... 120; a 10 x 20 box gets its whole 10-pixel width.
    const int side = std::min (std::max (height, 0), std::max (width, 0));
    return { width - side, 0, side, height };
}

// The arrow in the square at the box's right end, where the text stops
// (the stock drawing put it 30 pixels in, over the end of a long text).
void PlumoraLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // Half a pixel in, so the 1-pixel outline stays inside the box.
    const auto bounds = juce::Rectangle<int> (0, 0, width, height).toFloat().reduced (0.5f);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds, 3.0f, 1.0f);

    // The zone is inset by 30% of the height on each side. In a 20-pixel box the 20-pixel square
    // shrinks to 8 wide, and half is 2, giving a chevron 8 wide and 4 tall.
    const auto zone = comboBoxArrowZone (width, height).toFloat().reduced (0.3f * static_cast<float> (height), 0.0f);
    const float centreY = zone.getCentreY(), half = 0.25f * zone.getWidth();
    juce::Path arrow;
    arrow.startNewSubPath (zone.getX(), centreY - half);
    arrow.lineTo (zone.getCentreX(), centreY + half);
    arrow.lineTo (zone.getRight(), centreY - half);
    // A disabled box draws its arrow at 0.2 alpha instead of 0.9.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));

    if (box.hasKeyboardFocus (false))
        drawFocusOutline (g, box.getLocalBounds().toFloat());
}

void PlumoraLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float position, float minPosition,
                                           float maxPosition, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, position, minPosition, maxPosition, style, slider);
    if (slider.hasKeyboardFocus (false))
        drawFocusOutline (g, slider.getLocalBounds().toFloat());
}

juce::Font PlumoraLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto font = label.getFont();
    // When fallbackFamilyFor names a family, the label keeps its height and style but switches to
    // that family; an empty name keeps the label's own font.
    if (const auto family = fallbackFamilyFor (label.getText()); family.isNotEmpty())
        return juce::Font (family, font.getHeight(), font.getStyleFlags());
    return font;
}

juce::Font PlumoraLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // The split is at 24 pixels: a 20-pixel box gets 13, a 30-pixel box gets 15.
    return palette::font (box.getHeight() <= 24 ? 13.0f : 15.0f);
}

// The text from the box's left edge to the arrow, in the box's own font.
void PlumoraLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The label stops one pixel before the arrow zone and is never narrower than 0. A 120 x 20 box
    // gives a label 99 wide and 18 high at (1, 1).
    label.setBounds (1, 1, std::max (comboBoxArrowZone (box.getWidth(), box.getHeight()).getX() - 1, 0), box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

void PlumoraLookAndFeel::drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging)
{
    // Each stroke runs from the bottom edge to the right edge, at a quarter, a half and three
    // quarters of the side, so the three lie parallel across the corner.
    const auto size = static_cast<float> (std::min (w, h));
    g.setColour (isMouseOver || isMouseDragging ? palette::accent : palette::textDim);
    for (const float from : { 0.25f, 0.5f, 0.75f })
        g.drawLine (size * from, size - 1.0f, size - 1.0f, size * from, 1.5f);
}

// A menu in a window of its own takes the keyboard from the plug-in's window,
// and with no window manager (or a host that embeds the window) it does not
// come back: a value box opened from the menu got no keys. Inside the editor
// the menu is one more component of the same window.
juce::Component* PlumoraLookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // A parent given explicitly in the options wins.
    if (auto* parent = options.getParentComponent())
        return parent;
    if (auto* target = options.getTargetComponent())
        if (auto* editor = target->findParentComponentOfClass<juce::AudioProcessorEditor>())
        {
            // The editor's child that holds the target: it carries the
            // window's size (the editor scales one frame), so the menu is
            // drawn at the size of what it belongs to.
            auto* holder = target;
            // Climbs until the next parent is the editor. The editor is known to be an ancestor
            // because findParentComponentOfClass just found it among the target's parents.
            while (holder->getParentComponent() != editor)
                holder = holder->getParentComponent();
            return holder;
        }
    // With no editor above the target, the stock choice applies.
    return juce::LookAndFeel_V4::getParentComponentForMenuOptions (options);
}

juce::AlertWindow* PlumoraLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& button1,
                                                         const juce::String& button2, const juce::String& button3, juce::MessageBoxIconType iconType,
                                                         int numButtons, juce::Component* associatedComponent)
{
    // The stock buttons and keys, on a box at the editor's size.
    auto* window = new EditorBox (title, message, iconType, associatedComponent);
    // Replaces the look EditorBox took from the editor, so the box draws with the instance that
    // created it, even with no associated component.
    window->setLookAndFeel (this);
    if (numButtons == 1)
    {
        // A single button answers both Escape and Return, with result 0.
        window->addButton (button1, 0, juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey));
        return window;
    }
    // Each shortcut is the first letter of its button's label, lower-cased: for "Save" and
    // "Cancel" they are s and c. When both labels start with the same letter, the second button
    // loses its letter key, so one key never maps to two buttons.
    const juce::KeyPress firstKey (static_cast<int> (juce::CharacterFunctions::toLowerCase (button1[0])), 0, 0);
    juce::KeyPress secondKey (static_cast<int> (juce::CharacterFunctions::toLowerCase (button2[0])), 0, 0);
    if (firstKey == secondKey)
        secondKey = juce::KeyPress();
    if (numButtons == 2)
    {
        // With two buttons, the first returns 1 and takes Return, and the second returns 0 and
        // takes Escape.
        window->addButton (button1, 1, juce::KeyPress (juce::KeyPress::returnKey), firstKey);
        window->addButton (button2, 0, juce::KeyPress (juce::KeyPress::escapeKey), secondKey);
    }
    else
    {
        // With three buttons, the results are 1, 2 and 0; only the third has Escape, and none
        // takes Return.
        window->addButton (button1, 1, firstKey);
        window->addButton (button2, 2, secondKey);
        window->addButton (button3, 0, juce::KeyPress (juce::KeyPress::escapeKey));
    }
    return window;
}

void PlumoraLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&, juce::TextLayout& textLayout)
{
    // The window keeps 80 pixels at the left for an icon; the icon sits
    // wholly inside them, level with the title.
    constexpr int iconColumn = 80;
    const auto bounds = alert.getLocalBounds().toFloat();
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 4.0f);
    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (1.0f), 4.0f, 2.0f);

    int textLeft = 0;
    // A box with no icon starts its text at the left edge.
    if (const auto type = alert.getAlertType(); type != juce::MessageBoxIconType::NoIcon)
    {
        const auto area = juce::Rectangle<float> (16.0f, 18.0f, 48.0f, 48.0f);
        juce::Path icon;
        // A warning draws an upward triangle in the 48-pixel square at (16, 18); every other icon
        // type draws a circle there.
        if (type == juce::MessageBoxIconType::WarningIcon)
            icon.addTriangle (area.getCentreX(), area.getY(), area.getRight(), area.getBottom(), area.getX(), area.getBottom());
        else
            icon.addEllipse (area);
        g.setColour (type == juce::MessageBoxIconType::WarningIcon ? palette::alertWarning : palette::alertQuestion);
        g.fillPath (icon.createPathWithRoundedCorners (4.0f));
        g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
        g.setFont (palette::font (30.0f).boldened());
        // The mark is cut out of the icon by drawing it in the box's background colour. The
        // warning's mark sits 10 pixels lower, toward the triangle's wide base.
        const auto mark = type == juce::MessageBoxIconType::WarningIcon ? "!" : type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        g.drawText (mark, area.withTrimmedTop (type == juce::MessageBoxIconType::WarningIcon ? 10.0f : 0.0f), juce::Justification::centred);
        textLeft = iconColumn;
    }
    // The text keeps 30 pixels clear at the top, 12 at the right, and the button row plus 20 at
    // the bottom.
    const auto text = alert.getLocalBounds().withTrimmedLeft (textLeft).withTrimmedTop (30).withTrimmedRight (12)
                          .withTrimmedBottom (getAlertWindowButtonHeight() + 20);
    textLayout.draw (g, text.toFloat());
}

} // namespace plumora
