/*
 * Fills the four replaceable box functions of PresetWindows with real modal boxes drawn over the
 * plugin's editor. Each function looks up the editor again every time it runs, through a
 * SafePointer to the part it was given, so a part that has been deleted yields no box. The
 * question, name and path boxes are EditorBox instances that take the editor's look and feel, go
 * modal and delete themselves when dismissed. The message box uses juce::AlertWindow::showAsync
 * instead. Every continuation is passed to answerBox along with the BoxOpening captured when the
 * box opened, and it runs only while the part still exists.
 */
#include "PresetWindows.h"

#include "PresetMessages.h"

#include "editor/look/EditorBox.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace plumora
{

void PresetWindows::useWindowsOver (juce::Component& part)
{
    // Boxes belong to the editor (its look, centred over it), not to the
    // host's window around it.
    juce::Component::SafePointer<juce::Component> safe (&part);
    // The editor is the nearest AudioProcessorEditor above the part, or the part's top-level
    // component when there is none. It is nullptr once the part has been deleted.
    const auto editor = [safe]() -> juce::Component*
    {
        if (safe == nullptr)
            return nullptr;
        if (auto* pluginWindow = safe->findParentComponentOfClass<juce::AudioProcessorEditor>())
            return pluginWindow;
        return safe->getTopLevelComponent();
    };
    // What runs after a box belongs to part: when part has gone (the window
    // closed with the box open), nothing runs.
    showMessage = [editor, safe] (const juce::String& title, const juce::String& text, std::function<void()> then)
    {
        // The result is ignored, because OK is the only button. The editor is looked up twice:
        // once to place the box and once for the BoxOpening.
        juce::AlertWindow::showAsync (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (title).withMessage (text).withButton ("OK").withAssociatedComponent (editor()),
                                      [then, opening = BoxOpening { editor() }, safe] (int)
                                      {
                                          // The part is checked when the box is dismissed, not
                                          // when it opens, so a window closed in the meantime
                                          // stops the continuation.
                                          answerBox (opening, [&] { if (safe != nullptr) then(); });
                                      });
    };
    // A question is answered "Back" by Return and Escape alike, unless the
    // user moves to the confirming button: deleting or replacing takes a
    // click or a deliberate Tab.
    askQuestion = [editor, safe] (const juce::String& title, const juce::String& text, const juce::String& confirm, std::function<void (bool)> answered)
    {
        auto* over = editor();
        // When there is no editor, answered is never called, so the caller's continuation is
        // dropped.
        if (over == nullptr)
            return;
        // The box is created with new and then owned by the modal manager, because the final true
        // passed to enterModalState deletes it when it is dismissed.
        auto* box = new EditorBox (title, text, juce::MessageBoxIconType::QuestionIcon, over);
        box->setLookAndFeel (&over->getLookAndFeel());
        box->addButton (confirm, 1);
        // Only "Back" has a key, Escape, and it reports 0. The confirming button reports 1, which
        // is the only result passed on as true.
        box->addButton ("Back", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        box->enterModalState (true, juce::ModalCallbackFunction::create ([answered, opening = BoxOpening { over }, safe] (int result)
        {
            answerBox (opening, [&] { if (safe != nullptr) answered (result == 1); });
        }), true);
        for (auto* child : box->getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == "Back")
                startKeysAt (*box, *button);
    };
    askForName = [editor, safe] (const juce::String& title, const juce::String& name, std::function<void (const juce::String&)> typed)
    {
        auto* over = editor();
        if (over == nullptr)
            return;
        auto* box = new EditorBox (title, {}, juce::MessageBoxIconType::NoIcon, over);
        box->setLookAndFeel (&over->getLookAndFeel());
        box->addTextEditor ("name", name, "Preset name:");
        auto* field = box->getTextEditor ("name");
        // showInItsScript runs on every edit and once more below for the starting text.
        field->onTextChange = [field] { showInItsScript (*field); };
        showInItsScript (*field);
        box->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
        box->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        // Cancel, Escape or a deleted part all skip typed. The text is read from the box inside
        // the modal callback.
        box->enterModalState (true, juce::ModalCallbackFunction::create ([box, typed, opening = BoxOpening { over }, safe] (int result)
        {
            answerBox (opening, [&] { if (result == 1 && safe != nullptr) typed (box->getTextEditorContents ("name")); });
        }), true);
        startKeysAt (*box, *box->getTextEditor ("name"));
    };
    showPath = [editor] (const juce::String& title, const juce::String& text, const juce::String& path)
    {
        auto* over = editor();
        if (over == nullptr)
            return;
        auto* box = new EditorBox (title, text, juce::MessageBoxIconType::InfoIcon, over);
        box->setLookAndFeel (&over->getLookAndFeel());
        box->addTextEditor ("path", path);
        auto* field = box->getTextEditor ("path");
        field->setReadOnly (true);
        field->setCaretVisible (true);
        // Return and Escape both map to OK with result 0, and the continuation is empty.
        box->addButton ("OK", 0, juce::KeyPress (juce::KeyPress::returnKey), juce::KeyPress (juce::KeyPress::escapeKey));
        box->enterModalState (true, juce::ModalCallbackFunction::create ([opening = BoxOpening { over }] (int)
        {
            answerBox (opening, [] {});
        }), true);
        startKeysAt (*box, *field);
        // The whole path is selected after keyboard focus reaches the read-only field, so it can
        // be copied at once.
        field->selectAll();
    };
}

} // namespace plumora
