#pragma once

#include "MidiLearnItems.h"
#include "SliderParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace plumora
{

// A plain slider bound to a host parameter (the wavetable position), with
// the MIDI learn items on a right-click and a pulsing outline while it
// waits for a controller.
class ParameterSlider : public juce::Slider
{
public:
    ParameterSlider (EditorContext& context, ParamID parameter, SliderStyle style);
    ~ParameterSlider() override;

    // Binds the slider to parameter, replacing the binding it had; a
    // parameter the tree lacks leaves it unbound.
    void bindTo (ParamID parameter);
    ParamID parameter() const noexcept { return learn.parameter(); }

    MidiLearnItems& midiLearn() noexcept { return learn; }
    juce::PopupMenu buildContextMenu() const;
    void showContextMenu();
    void handleMenuChoice (int itemId) { learn.handleChoice (itemId); }

    juce::String getTooltip() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    SliderParameterBinding* parameterBinding() const noexcept { return binding.get(); }

private:
    EditorContext& context;
    std::unique_ptr<SliderParameterBinding> binding;
    MidiLearnItems learn;
    bool pressCancelledLearn = false;
    // A press handed to the slider: its release goes there too (see PlumKnob).
    bool sliderPressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterSlider)
};

} // namespace plumora
