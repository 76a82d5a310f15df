/*
 * Runs one single-line text editor opened over a component, with a desktop-wide mouse listener
 * that cancels when a press lands outside it. open wires Return to apply and wires Escape, focus
 * loss and outside presses to close. close detaches the editor at once and defers its deletion
 * through a shared_ptr that an async message keeps alive. depthFromText and depthText parse and
 * format a routing depth.
 */
#include "InlineTextEditor.h"

#include "Accessibility.h"
#include "editor/look/Palette.h"

#include <cmath>
#include <cstdlib>

namespace plumora
{

InlineTextEditor::~InlineTextEditor()
{
    // The listener goes first, so no late press can call cancel while the object is torn down.
    juce::Desktop::getInstance().removeGlobalMouseListener (&outsidePress);
    editor.reset();
}

void InlineTextEditor::OutsidePressWatch::mouseDown (const juce::MouseEvent& e)
{
    if (watched != nullptr && e.eventComponent != watched && ! watched->isParentOf (e.eventComponent) && onPressOutside)
        onPressOutside();
}

void InlineTextEditor::open (juce::Component& parent, juce::Rectangle<int> bounds, const juce::String& text,
                             std::function<void (const juce::String&)> apply)
{
    close();
    editor = std::make_unique<juce::TextEditor>();
    editor->setMultiLine (false);
    editor->setReturnKeyStartsNewLine (false);
    editor->setJustification (juce::Justification::centred);
    editor->setFont (palette::font (11.0f));
    editor->setText (text, false);
    editor->selectAll();

    // Each callback first checks the editor is still this one: a closed
    // editor lingers until its own callback has returned.
    auto* opened = editor.get();
    // The text is read before close releases the editor, and apply runs after close, so apply can
    // open a new editor.
    editor->onReturnKey = [this, opened, apply]
    {
        if (editor.get() != opened)
            return;
        const auto typed = opened->getText();
        close();
        apply (typed);
    };
    const auto cancel = [this, opened]
    {
        if (editor.get() == opened)
            close();
    };
    editor->onEscapeKey = cancel;
    editor->onFocusLost = cancel;
    // Presses on the new editor or its children are ignored by the watcher.
    outsidePress.watched = opened;
    outsidePress.onPressOutside = cancel;
    juce::Desktop::getInstance().addGlobalMouseListener (&outsidePress);

    editor->setBounds (bounds);
    parent.addAndMakeVisible (*editor);
    editor->grabKeyboardFocus();
}

// The editor leaves its parent at once but is deleted later: closing runs
// from inside the editor's own callbacks, whose captures must outlive them.
void InlineTextEditor::close()
{
    if (editor == nullptr)
        return;
    juce::Desktop::getInstance().removeGlobalMouseListener (&outsidePress);
    outsidePress.watched = nullptr;
    // editor becomes null here, so any callback still holding opened sees it is stale.
    std::shared_ptr<juce::TextEditor> closing (editor.release());
    if (auto* parent = closing->getParentComponent())
    {
        parent->removeChildComponent (closing.get());
        // Hands the keys back to the on-screen keyboard now that the field is gone.
        returnKeysToKeyboard (*parent);
    }
    // The lambda's copy holds the last reference, so the editor is deleted when this message runs,
    // after the current callback has returned.
    juce::MessageManager::callAsync ([closing] {});
}

std::optional<float> depthFromText (const juce::String& text)
{
    const auto trimmed = text.trim().toStdString();
    char* end = nullptr;
    const double value = std::strtod (trimmed.c_str(), &end);
    // Rejects empty text, trailing characters ("0.5x") and infinities or NaN; "  1.7 " is accepted
    // and limited to 1.0.
    if (trimmed.empty() || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return static_cast<float> (juce::jlimit (-1.0, 1.0, value));
}

// Always two decimals: 0.5 shows as "0.50".
juce::String depthText (float depth) { return juce::String (depth, 2); }

} // namespace plumora
