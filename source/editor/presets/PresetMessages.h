#pragma once

#include "editor/look/EditorBox.h"
#include "editor/look/TextFonts.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <initializer_list>
#include <utility>

namespace plumora
{

// What the save dialogs tell the user, worded once for both pages.
inline juce::String nameTakenText (const juce::String& name)
{
    return "A preset named \"" + name + "\" already exists. Please choose a different name "
           + juce::String::fromUTF8 ("\xe2\x80\x94") + " factory presets are bundled with the plugin and can only be saved as new copies.";
}

inline juce::String replaceQuestionText (const juce::String& name)
{
    return "You already have a preset named \"" + name + "\". Replace it with the current sound?";
}

// A path cut into lines of at most about 48 characters, after a folder
// separator where it can be, so a message box can wrap it: a long path has
// no space to wrap at and ran off the box's edge.
inline juce::String wrappablePath (const juce::String& path, int lineLength = 48)
{
    juce::String wrapped, line;
    for (const auto c : path)
    {
        line << juce::String::charToString (c);
        const bool separator = c == '/' || c == '\\';
        if (line.length() >= lineLength || (separator && line.length() >= lineLength * 2 / 3))
        {
            wrapped << line << "\n";
            line.clear();
        }
    }
    return wrapped + line;
}

inline juce::String notWrittenText (const juce::File& file)
{
    return "Plumora could not write\n" + wrappablePath (file.getFullPathName())
           + "\nCheck that its folder exists and can be written to, and that the disk is not full.";
}

// The categories both save dialogs offer.
inline const juce::StringArray presetCategories { "Pad", "Lead", "Bass", "Pluck", "Texture", "Keys", "FX" };

// What a box leaves behind when it goes: the window it covered drawn again
// (without a window manager X does not always tell it, and the box's
// picture stayed on the page), and the keys back with the control that had
// them when it opened (the browser's list, the on-screen keyboard), unless
// another box has opened meanwhile.
struct BoxOpening;

// The box whose answer is running now, if any (message thread only, and
// only while the answer runs): a box opened by that answer ("Preset not
// renamed", then the name box again) hands the keys back to what had them
// before the first box of the chain, not to a button of a box now gone.
inline const BoxOpening*& boxBeingAnswered()
{
    static const BoxOpening* answering = nullptr;
    return answering;
}

struct BoxOpening
{
    juce::Component::SafePointer<juce::Component> window;
    juce::Component::SafePointer<juce::Component> hadKeys { keysBeforeThisBox() };

private:
    static juce::Component* keysBeforeThisBox()
    {
        if (const auto* earlier = boxBeingAnswered())
            return earlier->hadKeys;
        return juce::Component::getCurrentlyFocusedComponent();
    }
};

inline void boxClosed (const BoxOpening& opening)
{
    const auto giveKeysBack = [opening] (bool onlyIfAdrift)
    {
        auto* now = juce::Component::getCurrentlyFocusedComponent();
        const bool adrift = now == nullptr || dynamic_cast<juce::KeyboardComponentBase*> (now) != nullptr;
        if (opening.hadKeys != nullptr && opening.hadKeys->isShowing() && (adrift || ! onlyIfAdrift)
            && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
            opening.hadKeys->grabKeyboardFocus();
    };
    juce::MessageManager::callAsync ([opening, giveKeysBack]
    {
        if (opening.window != nullptr)
            opening.window->repaint();
        giveKeysBack (false);
    });
    // In a host's window the system's focus can come back only after the box
    // has gone, and the framework then hands the keys to what had them long
    // before (the on-screen keyboard): once that has settled, again.
    juce::Timer::callAfterDelay (250, [giveKeysBack] { giveKeysBack (true); });
}

// A box's answer: the box's leaving (above), then what the answer does.
template <typename Answer>
void answerBox (const BoxOpening& opening, Answer&& answer)
{
    boxClosed (opening);
    auto& answering = boxBeingAnswered();
    const auto* outer = std::exchange (answering, &opening);
    answer();
    answering = outer;
}

// A file chooser opened from part of the editor; when it goes, the window
// is drawn again and the keys go back as after a box. chosen gets the file,
// or an empty one when the user cancelled.
inline void launchChooserOver (juce::Component& part, juce::FileChooser& chooser, int flags,
                               std::function<void (const juce::File&)> chosen)
{
    const BoxOpening opening { part.getTopLevelComponent() };
    chooser.launchAsync (flags, [opening, chosen = std::move (chosen)] (const juce::FileChooser& closed)
    {
        answerBox (opening, [&] { chosen (closed.getResult()); });
    });
}

// Where a box's keys start: its name field, or in a question the answer
// that changes nothing. JUCE puts a box's buttons first in the focus order,
// and a window manager that gives the box the focus after it opened handed
// the keys to the first button: the name typed was lost, and Return pressed
// "Save" or "Delete". The fields come next, the buttons last.
inline void startKeysAt (juce::AlertWindow& box, juce::Component& first)
{
    for (auto* child : box.getChildren())
        child->setExplicitFocusOrder (dynamic_cast<juce::Button*> (child) != nullptr ? 3 : 2);
    first.setExplicitFocusOrder (1);
    first.grabKeyboardFocus();
}

// A name field draws what is typed in a font that has its characters.
inline void showInItsScript (juce::TextEditor& field)
{
    const auto font = fontForText (field.getText(), field.getFont().getHeight());
    if (font.getTypefaceName() != field.getFont().getTypefaceName())
    {
        field.setFont (font);
        field.applyFontToAllText (font);
    }
}

struct SaveDialogMenu
{
    const char* id;
    const char* label;
    juce::StringArray items;
    int chosen = 0;
};

// The save dialog, centred over the editor at its scale: the name (selected
// and holding the keyboard focus, so typing replaces it and Return saves),
// the given menus, "Save" (result 1) and "Cancel" (0). Below the message,
// hintFor says what the name typed so far would do (a name in use), as it
// is typed. done reads the dialog before it goes.
inline void openSaveDialog (juce::Component& part, const juce::String& message, const juce::String& name,
                            std::initializer_list<SaveDialogMenu> menus, std::function<juce::String (const juce::String&)> hintFor,
                            std::function<void (int, juce::AlertWindow&)> done)
{
    auto* dialog = new EditorBox ("Save Preset", message, juce::MessageBoxIconType::NoIcon, &part); // the editor's look and size
    dialog->addTextEditor ("name", name, "Preset name:");
    for (const auto& menu : menus)
    {
        dialog->addComboBox (menu.id, menu.items, menu.label);
        dialog->getComboBoxComponent (menu.id)->setSelectedItemIndex (juce::jlimit (0, menu.items.size() - 1, menu.chosen), juce::dontSendNotification);
    }
    auto* field = dialog->getTextEditor ("name");
    const auto showHint = [dialog, field, message, hintFor]
    {
        const auto hint = hintFor ? hintFor (field->getText()) : juce::String();
        dialog->setMessage (hint.isEmpty() ? message : message + "\n" + hint);
    };
    field->onTextChange = [field, showHint]
    {
        showInItsScript (*field);
        showHint();
    };
    showInItsScript (*field);
    showHint();
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    const BoxOpening opening { part.getTopLevelComponent() };
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([dialog, done = std::move (done), opening] (int result)
    {
        answerBox (opening, [&] { done (result, *dialog); });
    }), true);
    startKeysAt (*dialog, *field);
}

// A warning box centred over the editor that holds part, with its look and
// at its size, rather than in the middle of the screen.
inline void showWarningOver (juce::Component& part, const juce::String& title, const juce::String& text)
{
    if (! editorWindowOf (part).isShowing())
        return; // no window to show it over (a part built on its own)
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text, "OK", &editorWindowOf (part));
}

} // namespace plumora
