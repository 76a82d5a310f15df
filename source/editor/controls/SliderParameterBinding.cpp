/*
 * Connects a juce::Slider to one host parameter through a juce::ParameterAttachment and groups
 * slider changes into undoable edits. Parameter changes arrive in showParameterValue, which sets
 * the slider while showingParameter keeps them from being sent back. Slider changes leave through
 * sliderValueChanged: inside a touch they join one gesture, otherwise each is a complete gesture
 * under its own EditorContext::Edit. A drag opens a touch; stepInRun opens a run, registered with
 * the history as its lingering edit. The run ends when a step is followed by a
 * kRunPauseMilliseconds pause, or when a drag starts, or when the binding is destroyed.
 */
#include "SliderParameterBinding.h"

#include "processor/EditHistory.h"

namespace plumora
{
namespace
{
// The parameter's range as the slider's, with the parameter's own mapping
// (what juce::SliderParameterAttachment sets up).
juce::NormalisableRange<double> sliderRangeOf (const juce::RangedAudioParameter& parameter)
{
    auto range = parameter.getNormalisableRange();
    // The lambda keeps its own copy of the range and returns it with new ends, so the parameter's
    // interval, skew and own mapping functions apply to whatever ends the slider passes.
    auto within = [range] (double start, double end) mutable
    {
        range.start = static_cast<float> (start);
        range.end = static_cast<float> (end);
        return range;
    };
    // Each of the three slider mappings goes through the float range of the parameter, so the
    // slider's positions and snapping equal the parameter's.
    juce::NormalisableRange<double> mapped {
        static_cast<double> (range.start), static_cast<double> (range.end),
        [within] (double start, double end, double proportion) mutable
        { return static_cast<double> (within (start, end).convertFrom0to1 (static_cast<float> (proportion))); },
        [within] (double start, double end, double value) mutable
        { return static_cast<double> (within (start, end).convertTo0to1 (static_cast<float> (value))); },
        [within] (double start, double end, double value) mutable
        { return static_cast<double> (within (start, end).snapToLegalValue (static_cast<float> (value))); }
    };
    // The double range keeps the same interval and skew as the parameter's range.
    mapped.interval = range.interval;
    mapped.skew = range.skew;
    mapped.symmetricSkew = range.symmetricSkew;
    return mapped;
}
} // namespace

SliderParameterBinding::SliderParameterBinding (EditorContext& editorContext, ParamID id, juce::Slider& boundSlider)
    : context (editorContext),
      parameter (id),
      slider (boundSlider),
      attachment (*context.parameter (id), [this] (float plain) { showParameterValue (plain); }, context.parameters().undoManager)
{
    auto& bound = *context.parameter (id);
    slider.valueFromTextFunction = [&bound] (const juce::String& text) { return static_cast<double> (bound.convertFrom0to1 (bound.getValueForText (text))); };
    slider.textFromValueFunction = [&bound] (double value) { return bound.getText (bound.convertTo0to1 (static_cast<float> (value)), 0); };
    // A double-click resets to the parameter's default, converted from normalised to plain units.
    slider.setDoubleClickReturnValue (true, bound.convertFrom0to1 (bound.getDefaultValue()));
    slider.setNormalisableRange (sliderRangeOf (bound));
    // The initial update reaches the slider through showParameterValue; the listener is added
    // last, so this first value records no edit.
    attachment.sendInitialUpdate();
    slider.valueChanged();
    slider.addListener (this);
}

SliderParameterBinding::~SliderParameterBinding()
{
    slider.removeListener (this);
    endTouch();
}

void SliderParameterBinding::showParameterValue (float plainValue)
{
    // The setter restores the previous flag on return, so the echo sliderValueChanged gets during
    // setValue is ignored.
    const juce::ScopedValueSetter<bool> showing (showingParameter, true);
    slider.setValue (plainValue, juce::sendNotificationSync);
}

void SliderParameterBinding::sliderValueChanged (juce::Slider*)
{
    if (showingParameter)
        return;
    const auto value = static_cast<float> (slider.getValue());
    // Inside a drag or a run, each change joins the open gesture rather than becoming its own undo
    // step.
    if (touch)
        return attachment.setValueAsPartOfGesture (value);
    // Not inside a touch: a typed value, a screen reader's, one step alone.
    const EditorContext::Edit edit (context, parameterSpec (parameter).name);
    attachment.setValueAsCompleteGesture (value);
}

void SliderParameterBinding::sliderDragStarted (juce::Slider*)
{
    // If the slider reports a drag start while a run's step is running, the run's touch is kept
    // rather than replaced.
    if (steppingRun)
        return;
    endTouch(); // a drag after a run: a step of its own
    touch.emplace (context, parameter);
}

void SliderParameterBinding::sliderDragEnded (juce::Slider*)
{
    // A run's touch outlives the slider's drag end and is closed by the timer instead.
    if (! steppingRun && ! run)
        endTouch();
}

bool SliderParameterBinding::stepsValue (const juce::KeyPress& key) noexcept
{
    const auto code = key.getKeyCode();
    // Only the four arrow keys with no modifier count, so Shift plus Up is passed to the slider as
    // an ordinary key.
    return ! key.getModifiers().isAnyModifierKeyDown()
           && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey);
}

bool SliderParameterBinding::stepInRun (const std::function<bool()>& step)
{
    // A touch opened by a drag is not a run, so the step simply joins that drag's gesture.
    if (touch && ! run)
        return step();
    if (! run)
    {
        endTouch();
        // Undo, redo or a run elsewhere ends this one first.
        context.history().setLingeringEdit (this, [this] { endTouch(); });
        touch.emplace (context, parameter);
        run = true;
    }
    // Each step restarts the timer, so a run lasts until steps stop for kRunPauseMilliseconds.
    startTimer (kRunPauseMilliseconds);
    const juce::ScopedValueSetter<bool> stepping (steppingRun, true);
    return step();
}

void SliderParameterBinding::timerCallback() { endTouch(); }

void SliderParameterBinding::endTouch()
{
    // The lingering-edit registration is withdrawn only when a run registered it, and resetting
    // the touch ends the gesture.
    stopTimer();
    if (run)
        context.history().forgetLingeringEdit (this);
    run = false;
    touch.reset();
}

} // namespace plumora
