/*
 * A slider tied to one host parameter through a SliderParameterBinding, with MidiLearnItems
 * supplying the right-click menu, the controller part of the tooltip and the waiting outline. Each
 * press is first offered to the learn items: a press that only cancels a pending learn never
 * reaches the slider, and a release reaches it only if its press did. Wheel turns and arrow-key
 * steps go through the binding's stepInRun, so a burst of them becomes one edit; with no binding
 * they reach the slider as they are.
 */
#include "ParameterSlider.h"

#include "editor/look/Palette.h"

#include <utility>

namespace plumora
{

ParameterSlider::ParameterSlider (EditorContext& editorContext, ParamID parameter, SliderStyle style)
    : juce::Slider (style, juce::Slider::NoTextBox), context (editorContext), learn (editorContext, *this, parameter)
{
    // The constructor uses the same path as a later rebinding, so the learn items and the title
    // always follow the bound parameter.
    bindTo (parameter);
}

// Resetting in the body removes the binding's slider listener and ends any open touch while learn
// and the rest of the slider still exist.
ParameterSlider::~ParameterSlider() { binding.reset(); }

void ParameterSlider::bindTo (ParamID parameter)
{
    // The old binding goes first, so its listener and touch end before a new one attaches and two
    // bindings never listen at once.
    binding.reset();
    learn.setParameter (parameter);
    // A parameter missing from the tree leaves binding null; the wheel and key handlers then fall
    // back to the plain slider.
    if (context.parameter (parameter) != nullptr)
        binding = std::make_unique<SliderParameterBinding> (context, parameter, *this);
    setTitle (parameterSpec (parameter).name);
    repaint();
}

juce::PopupMenu ParameterSlider::buildContextMenu() const
{
    juce::PopupMenu menu;
    learn.addTo (menu);
    return menu;
}

void ParameterSlider::showContextMenu()
{
    // The menu is asynchronous, so the slider may be deleted before a choice arrives; the
    // SafePointer then reads null and the choice is dropped.
    juce::Component::SafePointer<ParameterSlider> safe (this);
    auto menu = buildContextMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safe] (int result)
    {
        if (safe != nullptr)
            safe->handleMenuChoice (result);
    });
}

juce::String ParameterSlider::getTooltip()
{
    const auto controller = learn.controllerText();
    const auto own = juce::Slider::getTooltip();
    // With no mapped controller the slider's own tooltip is returned unchanged; otherwise an empty
    // tooltip falls back to the title, e.g. title T and controller text C give "T (C)".
    return controller.isEmpty() ? own : (own.isNotEmpty() ? own : getTitle()) + " (" + controller + ")";
}

void ParameterSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);
    if (learn.isWaiting())
    {
        g.setColour (palette::midiLearnWaiting.withAlpha (learn.waitingAlpha()));
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 3.0f, 2.0f);
    }
}

void ParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        showContextMenu();
        return;
    }
    // A press that ended a waiting learn is swallowed: its drag is ignored and its release is not
    // passed on.
    pressCancelledLearn = learn.cancelOnPress();
    sliderPressed = ! pressCancelledLearn;
    if (sliderPressed)
        juce::Slider::mouseDown (e);
}

void ParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu() && ! pressCancelledLearn)
        juce::Slider::mouseDrag (e);
}

void ParameterSlider::mouseUp (const juce::MouseEvent& e)
{
    pressCancelledLearn = false;
    // std::exchange clears the flag and yields its old value, so only a release whose press
    // reached the slider is forwarded.
    if (std::exchange (sliderPressed, false))
        juce::Slider::mouseUp (e);
}

void ParameterSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // While a button is held, the turn belongs to that press's gesture rather than starting a run
    // of its own.
    if (binding == nullptr || e.mods.isAnyMouseButtonDown())
        return juce::Slider::mouseWheelMove (e, wheel);
    binding->stepInRun ([&]
    {
        juce::Slider::mouseWheelMove (e, wheel);
        // Slider::mouseWheelMove returns nothing, so the step reports itself as handled.
        return true;
    });
}

bool ParameterSlider::keyPressed (const juce::KeyPress& key)
{
    if (binding == nullptr || ! SliderParameterBinding::stepsValue (key))
        return juce::Slider::keyPressed (key);
    // Only unmodified arrow keys count as steps; the slider's own result tells the caller whether
    // the key was used.
    return binding->stepInRun ([&] { return juce::Slider::keyPressed (key); });
}

} // namespace plumora
