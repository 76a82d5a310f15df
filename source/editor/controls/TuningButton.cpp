/*
 * Shows the tuning held by the editor context and changes it through an asynchronous menu and file
 * chooser. A click opens the menu. itemChosen either resets the tuning or opens a chooser, and
 * fileChosen hands the picked file to the context and reports a failure through showMessage. Both
 * asynchronous callbacks hold a SafePointer, so a button deleted while its menu or chooser is open
 * ignores the answer. refresh rewrites the text only when the context's change count moves.
 */
#include "TuningButton.h"

#include "editor/presets/PresetMessages.h"
#include "editor/shell/EditorContext.h"

namespace plumora
{

TuningButton::TuningButton (EditorContext& editorContext) : context (editorContext)
{
    setTitle ("Tuning");
    onClick = [this]
    {
        juce::Component::SafePointer<TuningButton> safe (this);
        menu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), [safe] (int item)
        {
            if (safe != nullptr)
                safe->itemChosen (item);
        });
    };
    // The default box opens over this button; replacing showMessage keeps fileChosen from opening
    // a window.
    showMessage = [this] (const juce::String& boxTitle, const juce::String& text) { showWarningOver (*this, boxTitle, text); };
    refresh();
}

TuningButton::~TuningButton() = default;

void TuningButton::refresh()
{
    const auto changes = context.tuningChanges();
    // The first call always sets the text: shownChanges starts at 0, which the context's count may
    // already equal.
    if (shownOnce && changes == shownChanges)
        return;
    shownOnce = true;
    shownChanges = changes;
    const auto name = context.tuningName();
    setButtonText ("Tuning: " + name);
    setTooltip ("Tuning: " + name + ". Load a Scala scale (.scl) and keyboard mapping (.kbm), or reset to 12-TET. "
                "Saved with the project and with complete presets.");
    setDescription (getTooltip());
}

juce::PopupMenu TuningButton::menu() const
{
    juce::PopupMenu items;
    items.addSectionHeader ("Tuning: " + context.tuningName());
    items.addItem (loadScale, "Load Scale...");
    items.addItem (loadKeymap, "Load Keyboard Mapping...");
    // Reset is greyed out while the tuning is already standard.
    items.addItem (resetTuning, "Reset to 12-TET", ! context.isStandardTuning());
    return items;
}

void TuningButton::itemChosen (int item)
{
    if (item == resetTuning)
    {
        context.resetTuning();
        refresh();
        return;
    }
    // Any other id, including the 0 a dismissed menu returns, does nothing.
    if (item != loadScale && item != loadKeymap)
        return;
    const auto part = item == loadScale ? TuningPart::scale : TuningPart::keymap;
    // Kept as a member so the chooser outlives this call while its dialog is open; a later load
    // replaces it.
    chooser = std::make_unique<juce::FileChooser> (part == TuningPart::scale ? "Load Scale" : "Load Keyboard Mapping",
                                                   juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                   part == TuningPart::scale ? "*.scl" : "*.kbm");
    juce::Component::SafePointer<TuningButton> safe (this);
    launchChooserOver (*this, *chooser, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                       [safe, part] (const juce::File& chosen)
    {
        // A default-constructed File is skipped, so no chosen file means no load.
        if (safe != nullptr && chosen != juce::File())
            safe->fileChosen (chosen, part);
    });
}

void TuningButton::fileChosen (const juce::File& file, TuningPart part)
{
    const auto message = context.loadTuningFile (file, part);
    // Refreshes even after a failure; the message reads the tuning name after the attempt, so it
    // names the tuning still in force.
    refresh();
    if (message.isNotEmpty())
        showMessage (part == TuningPart::scale ? "Scale not loaded" : "Keyboard mapping not loaded",
                     message + "\nThe tuning stays " + context.tuningName() + ".");
}

} // namespace plumora
