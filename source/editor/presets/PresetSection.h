#pragma once

#include "PresetMorphBar.h"
#include "PresetSaveFlow.h"
#include "presets/PresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace plumora
{

// The PRO page's preset bar: the current preset's name, previous and next
// from it (through the list the top bar's arrows walk),
// "Save" (a dialog: name, scope, category), "Export" (the current sound to a
// file of the user's choice) and the morph bar.
class PresetSection : public juce::Component,
                      private PresetManager::Listener
{
public:
    explicit PresetSection (EditorContext& context);
    ~PresetSection() override;

    void nextPreset();
    void previousPreset();

    // Opens the save dialog (holding the current preset's name, or what it
    // held when it comes back); its result comes back through finishSave.
    void savePreset();
    void savePreset (const SaveChoice& shown);
    // What the dialog's result does: Cancel or no name nothing; otherwise
    // the save conversation (a new name saves, the name of one of the
    // user's presets asks before replacing it, a factory name goes back to
    // the dialog, a failed write says which file and why).
    void finishSave (int result, const juce::String& name, int scopeIndex, const juce::String& category);
    // Asks where to export; the file chosen comes back through exportTo.
    void exportPreset();
    // Where that chooser opens: the desktop, or the home folder when there
    // is no desktop folder.
    static juce::File exportStartFolder();
    // Writes the current sound (values away from their defaults) to file.
    bool exportTo (const juce::File& file);

    // The windows it opens after the dialog; tests replace them.
    PresetSaveFlow& saveConversation() noexcept { return saveFlow; }
    // How the bar tells the user of a failed export; tests replace it.
    std::function<void (const juce::String& title, const juce::String& text)> showMessage;

    juce::Label& nameLabel() noexcept { return name; }
    juce::TextButton& previousButton() noexcept { return previous; }
    juce::TextButton& nextButton() noexcept { return next; }
    juce::TextButton& saveButton() noexcept { return save; }
    juce::TextButton& exportButton() noexcept { return exportFile; }
    PresetMorphBar& morphBar() noexcept { return morph; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void currentPresetChanged (const juce::String&) override;

    EditorContext& context;
    PresetMorphBar morph;
    PresetSaveFlow saveFlow;
    juce::Label name;
    juce::TextButton previous { "<" }, next { ">" }, save { "Save" }, exportFile { "Export" };
    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace plumora
