#pragma once

#include "editor/shell/EditorContext.h"
#include "simple/SimpleChoices.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace plumora
{

// One character map as a row: its name, a box per step (click to apply),
// a button that animates the dimension and one that resets it. The page's
// blocks share their choices, so each one's reset and steps leave what the
// others set alone.
class CharacterBlockComponent : public juce::Component,
                                public juce::TooltipClient
{
public:
    // Block blockIndex of the page's choices.
    CharacterBlockComponent (EditorContext& context, SimpleChoices& choices, std::size_t blockIndex);
    // A block on its own.
    CharacterBlockComponent (EditorContext& context, CharacterMap map);

    int getCurrentStep() const noexcept { return state().currentStep; }
    bool isAnimating() const noexcept { return state().animating(); }
    const CharacterMap& map() const noexcept { return state().map; }
    CharacterMapKind kind() const noexcept { return mapKind; }

    // Applies step i (what a click on its box does) and shows it.
    void setStep (int stepIndex);
    void reset();
    // Starts or stops the animation; with no source free, changes nothing
    // and tells the user why (showNotice: a message box over the window
    // unless replaced).
    void toggleAnimation();
    std::function<void (const juce::String& title, const juce::String& text)> showNotice;

    struct Layout
    {
        juce::Rectangle<int> name, animate, reset;
        std::vector<juce::Rectangle<int>> steps;
    };
    Layout layout() const noexcept;

    juce::String tooltipAt (juce::Point<int> position) const;
    juce::String getTooltip() override { return tooltipAt (getMouseXYRelative()); }

    // Screen readers and the keyboard: the chosen step by name
    // (a step's name typed sets it), Left and Right choose the step before
    // or after.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void setUp();
    juce::String noFreeSourceText() const;
    void paintAnimateButton (juce::Graphics&, juce::Rectangle<float>) const;
    void paintResetButton (juce::Graphics&, juce::Rectangle<float>) const;

    const CharacterMapState& state() const { return choices.block (blockIndex); }

    EditorContext& context;
    std::unique_ptr<SimpleChoices> ownChoices; // a block on its own only
    SimpleChoices& choices;
    std::size_t blockIndex;
    CharacterMapKind mapKind;
    std::vector<juce::Path> glyphs;
};

} // namespace plumora
