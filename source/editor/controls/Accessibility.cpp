/*
 * Keyboard-focus and screen-reader helpers for the editor. A property set by keepKeysInPanel marks
 * a panel. letKeyboardReachControls skips marked panels as it walks down the tree, turning off
 * click-to-focus and letting buttons, sliders and menus take Tab. pressKeepsKeysWhereTheyAre looks
 * for the mark while walking up from a pressed component. returnKeysToKeyboard finds the on-screen
 * keyboard under the editor and hands it the focus after the current event. DrawnValue turns two
 * callbacks into JUCE's text value interface for drawnControlHandler and NamedComboBox.
 */
#include "Accessibility.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace plumora
{
namespace
{
// A text value backed by two optional callbacks: with no setter it reports read-only, and with no
// reader its text is empty.
class DrawnValue : public juce::AccessibilityTextValueInterface
{
public:
    DrawnValue (std::function<juce::String()> valueText, std::function<void (const juce::String&)> setFromText)
        : read (std::move (valueText)), write (std::move (setFromText))
    {
    }

    bool isReadOnly() const override { return ! write; }
    juce::String getCurrentValueAsString() const override { return read ? read() : juce::String(); }
    void setValueAsString (const juce::String& text) override
    {
        if (write)
            write (text);
    }

private:
    std::function<juce::String()> read;
    std::function<void (const juce::String&)> write;
};
} // namespace

namespace
{
// Only the presence of this property is tested, never its value.
const juce::Identifier keepsKeys { "plumoraKeepsKeys" };
} // namespace

void keepKeysInPanel (juce::Component& panel) { panel.getProperties().set (keepsKeys, true); }

bool pressKeepsKeysWhereTheyAre (const juce::Component& pressed)
{
    // Climbs through every parent, so a press anywhere inside a marked panel, a text field or the
    // keyboard counts.
    for (const auto* c = &pressed; c != nullptr; c = c->getParentComponent())
        if (c->getProperties().contains (keepsKeys) || dynamic_cast<const juce::TextEditor*> (c) != nullptr
            || dynamic_cast<const juce::KeyboardComponentBase*> (c) != nullptr)
            return true;
    return false;
}

void letKeyboardReachControls (juce::Component& root)
{
    // A marked panel and everything below it are left untouched, children included.
    if (root.getProperties().contains (keepsKeys))
        return;
    // Typing into a text field and playing the on-screen keyboard take the
    // focus with a click; nothing else does, not even a click beside a
    // control (JUCE would hand the focus to the nearest control that wants it).
    if (dynamic_cast<juce::TextEditor*> (&root) != nullptr || dynamic_cast<juce::KeyboardComponentBase*> (&root) != nullptr)
        return;
    // Every other component, containers too, stops a click from taking the focus; only the three
    // control kinds below opt into Tab focus.
    root.setMouseClickGrabsKeyboardFocus (false);
    if (dynamic_cast<juce::Button*> (&root) != nullptr || dynamic_cast<juce::Slider*> (&root) != nullptr
        || dynamic_cast<juce::ComboBox*> (&root) != nullptr)
        root.setWantsKeyboardFocus (true);
    for (auto* child : root.getChildren())
        letKeyboardReachControls (*child);
}

void returnKeysToKeyboard (juce::Component& anywhereInEditor)
{
    // Outside an AudioProcessorEditor there is no keyboard to find, so nothing happens.
    auto* editor = anywhereInEditor.findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (editor == nullptr)
        return;
    // Depth-first search returning the first keyboard found; the std::function lets the lambda
    // call itself.
    std::function<juce::Component* (juce::Component&)> findKeyboard = [&findKeyboard] (juce::Component& root) -> juce::Component*
    {
        for (auto* child : root.getChildren())
        {
            if (dynamic_cast<juce::KeyboardComponentBase*> (child) != nullptr)
                return child;
            if (auto* found = findKeyboard (*child))
                return found;
        }
        return nullptr;
    };
    // The SafePointer is null when no keyboard was found and becomes null if the keyboard is
    // deleted before the async call runs.
    juce::Component::SafePointer<juce::Component> keyboard (findKeyboard (*editor));
    juce::MessageManager::callAsync ([keyboard]
    {
        // Skips a hidden keyboard and one that already has the focus.
        if (keyboard != nullptr && keyboard->isShowing() && ! keyboard->hasKeyboardFocus (false))
            keyboard->grabKeyboardFocus();
    });
}

std::unique_ptr<juce::AccessibilityHandler> drawnControlHandler (juce::Component& control, juce::AccessibilityRole role,
                                                                 std::function<juce::String()> valueText,
                                                                 std::function<void (const juce::String&)> setFromText,
                                                                 std::function<void()> press)
{
    juce::AccessibilityActions actions;
    // Without a press callback the handler offers no press action.
    if (press)
        actions.addAction (juce::AccessibilityActionType::press, std::move (press));
    auto value = std::make_unique<DrawnValue> (std::move (valueText), std::move (setFromText));
    return std::make_unique<juce::AccessibilityHandler> (control, role, std::move (actions),
                                                         juce::AccessibilityHandler::Interfaces { std::move (value) });
}

std::unique_ptr<juce::AccessibilityHandler> NamedComboBox::createAccessibilityHandler()
{
    // With nothing chosen, getText is empty, so the placeholder text is spoken instead.
    auto value = std::make_unique<DrawnValue> ([this] { return getText().isNotEmpty() ? getText() : getTextWhenNothingSelected(); },
                                               [this] (const juce::String& text)
                                               {
                                                   // Matches ignoring case and surrounding spaces; the
                                                   // loop does not stop, so the last matching item
                                                   // wins, and no match leaves the selection as it was.
                                                   for (int i = 0; i < getNumItems(); ++i)
                                                       if (getItemText (i).equalsIgnoreCase (text.trim()))
                                                           setSelectedItemIndex (i);
                                               });
    juce::AccessibilityActions actions;
    // Both press and showMenu open the popup.
    actions.addAction (juce::AccessibilityActionType::press, [this] { showPopup(); })
        .addAction (juce::AccessibilityActionType::showMenu, [this] { showPopup(); });
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::comboBox, std::move (actions),
                                                         juce::AccessibilityHandler::Interfaces { std::move (value) });
}

void NamedComboBox::lookAndFeelChanged()
{
    juce::ComboBox::lookAndFeelChanged();
    // The label the look-and-feel rebuilds copies the box's no-grab setting, but only when the box
    // itself does not grab.
    if (! getMouseClickGrabsKeyboardFocus())
        for (auto* child : getChildren())
            child->setMouseClickGrabsKeyboardFocus (false);
}

std::optional<int> choiceAfterArrowKey (const juce::KeyPress& key, int chosen, int count) noexcept
{
    const bool left = key.getKeyCode() == juce::KeyPress::leftKey;
    if (count <= 0 || (! left && key.getKeyCode() != juce::KeyPress::rightKey))
        return std::nullopt;
    // With nothing chosen, the start sits one step past the end: count 5 with Left starts at 5 and
    // gives 4, Right starts at -1 and gives 0.
    const int from = chosen < 0 ? (left ? count : -1) : chosen;
    // The clamp keeps the ends in place: chosen 0 with Left stays 0.
    return juce::jlimit (0, count - 1, from + (left ? -1 : 1));
}

void announceValueChange (juce::Component& control)
{
    // Controls without an accessibility handler get no event.
    if (auto* handler = control.getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

juce::String spokenParameters (const EditorContext& context, std::initializer_list<ParamID> ids)
{
    juce::StringArray parts;
    for (const auto id : ids)
        if (const auto* parameter = context.parameter (id))
            parts.add (parameter->getName (100) + " " + parameter->getCurrentValueAsText());
    return parts.joinIntoString (", ");
}

} // namespace plumora
