/*
 * A rotary slider for one parameter that also shows and edits the modulation routings aimed at
 * that parameter. The owning page calls attachToParameter to create the SliderParameterBinding and
 * feeds setModulationRange with live ranges. The knob reads routings from the EditorContext but
 * changes them only through onAddModulation, onRemoveModulation and onSetModulationDepth.
 * mouseDown sends each press one of three ways: cancelling a MIDI learn, an Alt drag of a
 * routing's depth on the ring, or a plain slider drag. Flags set there steer the matching drag and
 * release. A double-click opens the inline value editor, and the right-click menu lists each
 * routing with depth and remove items.
 */
#include "PlumKnob.h"

#include "ModSourceInfo.h"
#include "ModulationDisplay.h"
#include "MusicalScale.h"
#include "editor/look/Palette.h"
#include "engine/ModMatrix.h"
#include "parameters/ParameterText.h"

#include <cmath>
#include <utility>

namespace plumora
{
namespace
{
// Measured clockwise from the top, the dial runs from 1.25 pi to 2.75 pi, a 1.5 pi sweep that
// leaves a quarter turn open at the bottom.
constexpr double kStartAngle = juce::MathConstants<double>::pi * 1.25;
constexpr double kEndAngle = juce::MathConstants<double>::pi * 2.75;
// With Shift, a drag moves the value at 5 % of its normal speed; dragDepth uses the same factor.
constexpr double kFineSensitivity = 0.05;
constexpr float kDepthDragPixels = 200.0f; // a full -1 ... 1 sweep takes twice this

// Only an integer drag description in [0, kNumModSources) names a source; strings and out-of-range
// numbers are refused, so isInterestedInDragSource turns such drags away.
std::optional<ModSourceID> droppedSource (const juce::var& description)
{
    if (! description.isInt() && ! description.isInt64())
        return std::nullopt;
    const auto value = static_cast<juce::int64> (description);
    if (value < 0 || value >= kNumModSources)
        return std::nullopt;
    return static_cast<ModSourceID> (value);
}
} // namespace

PlumKnob::PlumKnob (EditorContext& editorContext, ParamID parameter, juce::String knobName)
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox),
      paramId (parameter),
      context (editorContext),
      name (std::move (knobName)),
      learn (editorContext, *this, parameter)
{
    // With stopAtEnd true, a drag past either end stays at that end instead of wrapping around.
    setRotaryParameters (static_cast<float> (kStartAngle), static_cast<float> (kEndAngle), true);
    // Reached with Tab; a click leaves the focus with the on-screen keyboard.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);
    // With no double-click return value, a double-click reaches mouseDoubleClick and opens the
    // value editor.
    setDoubleClickReturnValue (false, 0.0);
    setName (name);
    setTitle (parameterSpec (paramId).name);

    nameLabel.setText (name, juce::dontSendNotification);
    nameLabel.setJustificationType (juce::Justification::centred);
    nameLabel.setColour (juce::Label::textColourId, palette::textDim);
    nameLabel.setFont (palette::font (11.0f));
    nameLabel.setInterceptsMouseClicks (false, false);
    nameLabel.setWantsKeyboardFocus (false);
    addAndMakeVisible (nameLabel);
}

PlumKnob::~PlumKnob()
{
    // The editor's callback, the open depth edit and the binding all refer to this knob, so they
    // are ended before any member or base goes.
    editor.close();
    depthDrag.reset();
    binding.reset();
}

void PlumKnob::attachToParameter()
{
    binding.reset();
    auto* parameter = context.parameter (paramId);
    if (parameter == nullptr)
        return;
    // The binding's constructor sets the range, the text functions and a double-click return
    // value, so the next line must switch the return value off again.
    binding = std::make_unique<SliderParameterBinding> (context, paramId, *this);
    setDoubleClickReturnValue (false, 0.0); // a double-click opens the value editor
    // For a logarithmic parameter the range is swapped after binding; the value is read first and
    // restored without notification, so the swap does not send a new value to the parameter.
    if (turnsLogarithmically (parameterSpec (paramId)))
    {
        const auto value = getValue();
        setNormalisableRange (logarithmicRange (parameter->getNormalisableRange()));
        setValue (value, juce::dontSendNotification);
    }
}

void PlumKnob::setModulationRange (float low, float high, int source)
{
    const auto& row = parameterSpec (paramId);
    // Changes within 0.1 % of the parameter's span are ignored: a 0 ... 20000 range gives a
    // threshold of 20, so a bound that moves by 15 while the ranged state stays the same repaints
    // nothing.
    const float threshold = (row.max - row.min) * 0.001f;
    // A range no wider than the threshold counts as no range at all.
    const bool ranged = high - low > threshold;
    if (ranged == hasModRange && std::abs (low - modLow) <= threshold && std::abs (high - modHigh) <= threshold)
        return;
    hasModRange = ranged;
    modLow = low;
    modHigh = high;
    modSource = source;
    repaint();
}

void PlumKnob::resized()
{
    const float w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    if (namesBeside())
    {
        const auto d = geometry();
        nameLabel.setJustificationType (juce::Justification::centredRight);
        // The name sits left of the dial, right-aligned and ending 4 pixels before the outer arc,
        // in the 16 pixels just above the centre line.
        nameLabel.setBounds (0, juce::roundToInt (d.cy) - 16, std::max (0, juce::roundToInt (d.cx - d.outer) - 4), 16);
    }
    else
    {
        // This matches geometry(): with h = 100 and w = 60, the dial size is 60 and its centre is
        // at 50, so y = 50 - 22.8 - 16, which becomes 11, and the label ends where the outer arc
        // begins.
        const int y = static_cast<int> (std::max (0.0f, h * 0.5f - std::min (h - 32.0f, w) * 0.38f - 16.0f));
        nameLabel.setJustificationType (juce::Justification::centred);
        nameLabel.setBounds (0, y, getWidth(), 16);
    }
    // An open editor is re-centred so it stays over the dial.
    if (auto* open = editor.get())
        open->setBounds (inlineEditorBounds());
}

// Inline editors --------------------------------------------------------------

juce::Rectangle<int> PlumKnob::inlineEditorBounds() const noexcept { return { (getWidth() - 60) / 2, (getHeight() - 18) / 2, 60, 18 }; }

void PlumKnob::showValueEditor()
{
    editor.open (*this, inlineEditorBounds(), getTextFromValue (getValue()), [this] (const juce::String& typed)
    {
        // Text the parameter cannot parse changes nothing; a parsed value is set synchronously,
        // and the binding records it as an edit of its own.
        if (const auto value = parameterValueFromText (parameterSpec (paramId), typed.toStdString()))
            setValue (*value, juce::sendNotificationSync);
    });
}

void PlumKnob::showDepthEditor (std::size_t routingIndex)
{
    // Only routings aimed at this knob can be edited; an index beyond the list or aimed elsewhere
    // opens nothing.
    if (! targetsThisKnob (routingIndex))
        return;
    const auto depth = context.routings()[routingIndex].depth;
    editor.open (*this, inlineEditorBounds(), depthText (depth), [this, routingIndex] (const juce::String& typed)
    {
        const auto value = depthFromText (typed);
        // The routing list may change while the editor is open, so the index is checked again when
        // the text is applied.
        if (value && targetsThisKnob (routingIndex) && onSetModulationDepth)
            onSetModulationDepth (routingIndex, *value);
    });
}

// The menu --------------------------------------------------------------------

bool PlumKnob::targetsThisKnob (std::size_t routingIndex) const
{
    const auto& routings = context.routings();
    // A routing belongs to this knob when its target equals this parameter's index.
    return routingIndex < routings.size() && routings[routingIndex].target == index (paramId);
}

juce::PopupMenu PlumKnob::buildContextMenu() const
{
    juce::PopupMenu menu;
    const auto& routings = context.routings();
    bool listed = false;
    for (std::size_t i = 0; i < routings.size(); ++i)
    {
        // Item ids come from a routing's position i in the whole list, not from how many have been
        // listed, so handleMenuChoice can recover i from the id.
        if (routings[i].target != index (paramId))
            continue;
        const auto depth = depthText (routings[i].depth);
        juce::PopupMenu routingMenu;
        routingMenu.addItem (depthItem (i), "Depth: " + depth);
        routingMenu.addItem (removeItem (i), "Remove");
        menu.addSubMenu (modSourceShortName (routings[i].source) + " -> " + depth, routingMenu);
        listed = true;
    }
    if (listed)
        menu.addSeparator();
    menu.addItem (animateItem, "Animate This...");
    menu.addSeparator();
    learn.addTo (menu);
    return menu;
}

void PlumKnob::showContextMenu()
{
    juce::Component::SafePointer<PlumKnob> safe (this);
    auto menu = buildContextMenu();
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safe] (int result)
    {
        if (safe != nullptr)
            safe->handleMenuChoice (result);
    });
}

void PlumKnob::handleMenuChoice (int itemId)
{
    if (learn.handleChoice (itemId))
        return;
    if (itemId == animateItem)
    {
        context.animate (paramId);
        return;
    }
    // Ids below 101 that are neither learn items nor animate, including the dismissed menu's 0,
    // are ignored.
    if (itemId < depthItem (0))
        return;
    // Each routing owns ten ids from 10 i + 101, so id 132 gives (132 - 101) / 10 = 3, and 132 is
    // removeItem (3).
    const auto routing = static_cast<std::size_t> ((itemId - 101) / 10);
    if (! targetsThisKnob (routing))
        return;
    if (itemId == depthItem (routing))
        showDepthEditor (routing);
    else if (itemId == removeItem (routing) && onRemoveModulation)
        onRemoveModulation (routing);
}

// Mouse -----------------------------------------------------------------------

void PlumKnob::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
    {
        showContextMenu();
        return;
    }
    // A press that ended a waiting learn does nothing more; the flag makes its drag and release do
    // nothing.
    pressCancelledLearn = learn.cancelOnPress();
    if (pressCancelledLearn)
        return;
    // Depth-drag state left from an earlier press is cleared before this press decides its own
    // path.
    depthDragRouting = -1;
    depthDrag.reset();
    // Alt on the ring starts a depth drag only if some routing is dominant on this parameter;
    // otherwise the press becomes a plain slider drag, even with Alt held.
    if (e.mods.isAltDown() && isOnModulationRing (e.position))
        if (const auto dominant = dominantRouting (context.routings(), paramId))
        {
            depthDragRouting = static_cast<int> (*dominant);
            depthDragStart = context.routings()[*dominant].depth;
            depthDrag.emplace (context, "Modulation Depth"); // the whole drag, one step
            return;
        }
    // Each slider press begins in absolute mode with no fine latch, and the flag routes its
    // release to the slider.
    fineDragLatched = false;
    setVelocityBasedMode (false);
    sliderPressed = true;
    juce::Slider::mouseDown (e);
}

void PlumKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() || pressCancelledLearn)
        return;
    if (depthDragRouting >= 0)
    {
        dragDepth (e);
        return;
    }
    // setVelocityModeParameters lets Ctrl, Alt or Command swap the velocity mode, so with one of
    // them held Shift does not latch the fine mode.
    const bool swapped = e.mods.testFlags (juce::ModifierKeys::ctrlAltCommandModifiers);
    // Once Shift is seen during a drag the latch stays set until the release, so letting go of
    // Shift keeps relative movement and the value does not jump.
    if (e.mods.isShiftDown() && ! swapped)
        fineDragLatched = true;
    // Sensitivity is 0.05 while Shift is held and 1 otherwise, with a 1-pixel threshold and no
    // offset.
    setVelocityModeParameters (e.mods.isShiftDown() ? kFineSensitivity : 1.0, 1, 0.0, true, juce::ModifierKeys::ctrlAltCommandModifiers);
    setVelocityBasedMode (fineDragLatched);
    juce::Slider::mouseDrag (e);
}

void PlumKnob::dragDepth (const juce::MouseEvent& e)
{
    // The routing index is fixed at the press; if the list changes so it no longer targets this
    // knob, or no depth callback is set, the drag changes nothing.
    const auto index = static_cast<std::size_t> (depthDragRouting);
    if (! targetsThisKnob (index) || ! onSetModulationDepth)
        return;
    const float scale = e.mods.isShiftDown() ? static_cast<float> (kFineSensitivity) : 1.0f;
    // Upward movement raises the depth: 100 pixels up adds 100 / 200 = 0.5, so a start of 0.3
    // becomes 0.8; with Shift the same 100 pixels add 0.025, and the result is clamped to -1 ...
    // 1.
    const float moved = static_cast<float> (-e.getDistanceFromDragStartY()) / kDepthDragPixels * scale;
    onSetModulationDepth (index, juce::jlimit (-1.0f, 1.0f, depthDragStart + moved));
}

// What the release ends follows from the press, not from the release's
// buttons: a right press during a drag is no press of its own, and the one
// release of both buttons names the right one.
void PlumKnob::mouseUp (const juce::MouseEvent& e)
{
    // The release's path is taken from the flags set at the press, checked in the same order
    // mouseDown set them.
    if (pressCancelledLearn)
    {
        pressCancelledLearn = false;
        return;
    }
    if (depthDragRouting >= 0)
    {
        depthDragRouting = -1;
        // Resetting the Edit closes the depth change made during the whole drag as one step.
        depthDrag.reset();
        return;
    }
    if (! std::exchange (sliderPressed, false))
        return; // the press opened the menu
    juce::Slider::mouseUp (e);
    fineDragLatched = false;
    // Velocity mode is cleared so the next press starts absolute.
    setVelocityBasedMode (false);
}

void PlumKnob::mouseDoubleClick (const juce::MouseEvent&) { showValueEditor(); }

void PlumKnob::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // While a button is held, the turn belongs to that press's gesture rather than starting a run
    // of its own.
    if (binding == nullptr || e.mods.isAnyMouseButtonDown())
        return juce::Slider::mouseWheelMove (e, wheel);
    binding->stepInRun ([&]
    {
        juce::Slider::mouseWheelMove (e, wheel);
        return true;
    });
}

bool PlumKnob::keyPressed (const juce::KeyPress& key)
{
    if (binding == nullptr || ! SliderParameterBinding::stepsValue (key))
        return juce::Slider::keyPressed (key);
    return binding->stepInRun ([&] { return juce::Slider::keyPressed (key); });
}

juce::String PlumKnob::getTooltip()
{
    const auto own = juce::Slider::getTooltip();
    const auto controller = learn.controllerText();
    // With no mapped controller the slider's tooltip is returned as it is; otherwise an empty one
    // falls back to the title.
    if (controller.isEmpty())
        return own;
    return (own.isNotEmpty() ? own : getTitle()) + " (" + controller + ")";
}

// Drops of modulation sources -------------------------------------------------

bool PlumKnob::isInterestedInDragSource (const SourceDetails& details) { return droppedSource (details.description).has_value(); }

void PlumKnob::itemDragEnter (const SourceDetails&)
{
    dragOver = true;
    repaint();
}

void PlumKnob::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void PlumKnob::itemDropped (const SourceDetails& details)
{
    // The highlight is cleared before the callback runs, even when the drop adds nothing.
    dragOver = false;
    repaint();
    // A dropped source is added aimed at this parameter with a depth of 0.5 and the scope
    // scopeForDroppedSource picks for it.
    if (const auto source = droppedSource (details.description); source && onAddModulation)
        onAddModulation (*source, paramId, 0.5f, scopeForDroppedSource (*source));
}

} // namespace plumora
