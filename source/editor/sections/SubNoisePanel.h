#pragma once

#include "editor/shell/EditorContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace plumora
{

// The sub oscillator (shape buttons, level bar) and the noise (filter
// buttons, level and cutoff bars), drawn by hand from the sound's host parameters.
class SubNoisePanel : public juce::Component
{
public:
    explicit SubNoisePanel (EditorContext& context);

    // Where each control sits at the panel's size.
    struct Hits
    {
        std::array<juce::Rectangle<float>, 2> shapeButtons;
        juce::Rectangle<float> subLevel, noiseLevel, noiseCutoff;
        std::array<juce::Rectangle<float>, 3> filterButtons;
    };
    Hits hits() const noexcept;

    // Repaints when the sound differs from what is drawn.
    void refresh();
    // A bar's fill (0 to 1 of its travel: the cutoff's is musical, as its
    // knob's) and its text ("Level 18%", "Cutoff 5000Hz").
    float barProportion (ParamID bar) const;
    juce::String barText (ParamID bar) const;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    void setBarFrom (float x);

    std::array<float, 5> shownValues() const noexcept;

    EditorContext& context;
    std::optional<ParamID> activeBar;
    // The dragged bar's touch, ended by the release or when this goes.
    std::optional<EditorContext::ParameterGesture> barGesture;
    std::array<float, 5> drawn {};
};

} // namespace plumora
