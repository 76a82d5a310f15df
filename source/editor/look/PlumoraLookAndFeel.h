#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

namespace plumora
{

// The editor's one look: the palette given to every standard widget once,
// and the drawing shared by the page's section panels.
class PlumoraLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PlumoraLookAndFeel();

    // A section's panel: its bounds filled as a rounded rectangle.
    static void drawSectionPanel (juce::Graphics& g, juce::Rectangle<float> bounds);
    // A section's header text, dim and small, left-aligned in area.
    static void drawSectionHeader (juce::Graphics& g, const juce::String& title, juce::Rectangle<int> area);
    // A tab or toggle drawn as a text button: selected or not.
    static void styleTab (juce::TextButton& button, bool selected);
    // The outline around the control with the keyboard focus.
    static void drawFocusOutline (juce::Graphics& g, juce::Rectangle<float> bounds);

    // The standard widgets, each with the focus outline when it has the focus.
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& background, bool highlighted, bool down) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool down, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float position, float minPosition, float maxPosition,
                           juce::Slider::SliderStyle, juce::Slider&) override;

    // The square at a menu's right end that holds its arrow; its text ends
    // where the square starts.
    static juce::Rectangle<int> comboBoxArrowZone (int width, int height) noexcept;
    // A label's text in its font, or where that lacks characters of the text
    // (a name typed in another script) in one that has them.
    juce::Font getLabelFont (juce::Label&) override;
    // Menus' texts: 13 points in the 20-pixel header menus, 15 in taller ones.
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    // Message boxes opened over the editor take this look (the framework
    // would give them its default one).
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message, const juce::String& button1,
                                          const juce::String& button2, const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;
    // Message boxes and dialogs: the icon whole inside the box (the stock
    // drawing puts its corner outside and clips it), the text beside it.
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea, juce::TextLayout&) override;

    // The window's size grip in its bottom-right corner: three short
    // diagonal strokes, lit while the pointer is on it.
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    // Menus open inside the plug-in's window (the editor's), not in windows
    // of their own.
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options& options) override;
};

} // namespace plumora
