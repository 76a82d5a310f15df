#pragma once

#include "editor/shell/EditorContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace plumora
{

// A modulation envelope drawn as its curve, with four handles (attack,
// decay, sustain, release) that drag its four parameters.
class EnvelopeCurveEditor : public juce::Component
{
public:
    EnvelopeCurveEditor (EditorContext& context, int envelopeIndex);

    // The values to draw (the sound's), and those drawn.
    void setValues (float attack, float decay, float sustain, float release);
    std::array<float, 4> shownValues() const noexcept { return { attack, decay, sustain, release }; }

    enum Handle { attackHandle, decayHandle, sustainHandle, releaseHandle, noHandle = -1 };
    std::array<juce::Point<float>, 4> handlePoints() const noexcept;
    // Where the four value labels go: above their handles, apart from each
    // other.
    std::array<juce::Rectangle<int>, 4> labelAreas() const;
    int draggedHandle() const noexcept { return dragHandle; }
    // The four labels: "Attack: 12 ms", "Sustain: 50%", "Release: 2.50 s".
    std::array<juce::String, 4> labelTexts() const;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    EditorContext& context;
    std::array<ParamID, 4> parameters;
    float attack = 0.01f, decay = 0.3f, sustain = 0.5f, release = 0.5f;
    int dragHandle = noHandle;
    // The dragged handle's touch, ended by the release or when this goes.
    std::optional<EditorContext::ParameterGesture> dragGesture;
};

} // namespace plumora
