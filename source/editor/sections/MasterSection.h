#pragma once

#include "KnobSection.h"
#include "editor/controls/Accessibility.h"

namespace plumora
{

// The master volume, a virtual mod wheel and the instance's render quality.
// The wheel is not a parameter: it writes the engine's mod-wheel value, the
// same one MIDI controller 1 sets, so routings from the mod wheel follow it;
// it is not saved. The quality is not a parameter either: the plug-in keeps
// it with the project, and the menu follows it (a restored project too).
class MasterSection : public KnobSection
{
public:
    explicit MasterSection (EditorContext& context);

    juce::Slider& modWheel() noexcept { return wheel; }
    juce::ComboBox& qualityMenu() noexcept { return quality; }

    // The knob's modulation, and the quality menu brought in line with the
    // plug-in's setting.
    void refresh() override;
    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    juce::Rectangle<int> headerBounds() const noexcept override { return { 0, 0, getWidth(), 14 }; }

private:
    void showQuality();

    juce::Slider wheel { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
    NamedComboBox quality;
};

} // namespace plumora
