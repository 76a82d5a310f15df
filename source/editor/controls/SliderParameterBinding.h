#pragma once

#include "editor/shell/EditorContext.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace plumora
{

// Binds a slider to its host parameter both ways, with the touches hosts
// and the undo history need:
// - a drag is one host gesture and one undo step, press to release;
// - wheel notches and arrow keys on the slider make a run: one gesture and
//   one step, until a pause of kRunPauseMilliseconds, undo or redo, or a run
//   on another control ends it;
// - any other change from the slider (a typed value, a screen reader's) is
//   a gesture and a step of its own.
// Whatever touch is open ends when the binding goes, so a control deleted
// mid-drag leaves the host no open gesture and the history no open edit.
class SliderParameterBinding : private juce::Slider::Listener,
                               private juce::Timer
{
public:
    static constexpr int kRunPauseMilliseconds = 500;

    // The slider takes the parameter's range, text conversions and value.
    SliderParameterBinding (EditorContext& context, ParamID parameter, juce::Slider& slider);
    ~SliderParameterBinding() override;

    // One wheel notch or key of a run: step changes the slider's value (the
    // slider's own wheel or key handling). Returns what step returns.
    // Inside a drag the step is part of the drag.
    bool stepInRun (const std::function<bool()>& step);
    // The keys a slider steps its value with: the arrows, no modifier.
    static bool stepsValue (const juce::KeyPress& key) noexcept;
    bool isRunOpen() const noexcept { return run; }
    bool isTouched() const noexcept { return touch.has_value(); }
    // Ends an open drag's or run's touch now.
    void endTouch();

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void timerCallback() override;
    void showParameterValue (float plainValue);

    EditorContext& context;
    const ParamID parameter;
    juce::Slider& slider;
    juce::ParameterAttachment attachment;
    std::optional<EditorContext::ParameterGesture> touch;
    // Whether the open touch is a run, and whether a run's step is under way
    // (the slider's own drag notifications then belong to the run).
    bool run = false, steppingRun = false;
    bool showingParameter = false;

    JUCE_DECLARE_NON_COPYABLE (SliderParameterBinding)
};

} // namespace plumora
