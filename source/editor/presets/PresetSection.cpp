/*
 * Builds the preset strip: the current preset's name, previous and next buttons, save, export, and
 * the morph bar below them. The name label follows the PresetManager through the listener added in
 * the constructor and removed in the destructor. Save opens the shared save dialog, and its "Save"
 * answer goes through finishSave into PresetSaveFlow, which can reopen the dialog through
 * savePreset(shown). Export asks for a file and writes the complete current sound there, reporting
 * a failure through showMessage.
 */
#include "PresetSection.h"

#include "PresetMessages.h"

#include "editor/look/Palette.h"
#include "editor/look/PlumoraLookAndFeel.h"
#include "editor/shell/OnMessageThread.h"

namespace plumora
{

PresetSection::PresetSection (EditorContext& editorContext)
    : context (editorContext), morph (editorContext), saveFlow (editorContext.presets(), "Moderate")
{
    setName ("PRESETS");
    name.setText (context.presets().getCurrentPresetName(), juce::dontSendNotification);
    name.setFont (palette::font (11.0f));
    name.setColour (juce::Label::textColourId, palette::text);
    name.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (name);
    for (auto* button : { &previous, &next, &save, &exportFile })
    {
        button->setColour (juce::TextButton::buttonColourId, palette::line);
        button->setColour (juce::TextButton::textColourOffId, palette::textDim);
        addAndMakeVisible (*button);
    }
    previous.setTitle ("Previous preset");
    next.setTitle ("Next preset");
    previous.onClick = [this] { previousPreset(); };
    next.onClick = [this] { nextPreset(); };
    save.onClick = [this] { savePreset(); };
    exportFile.onClick = [this] { exportPreset(); };
    // Export failures go through this member, set here to a warning box over this section.
    showMessage = [this] (const juce::String& title, const juce::String& text) { showWarningOver (*this, title, text); };
    saveFlow.useWindowsOver (*this);
    // When the flow sends the user back, the dialog reopens holding the name, scope and category
    // they had chosen.
    saveFlow.reopenDialog = [this] (const SaveChoice& shown) { savePreset (shown); };
    addAndMakeVisible (morph);
    context.presets().addListener (this);
}

PresetSection::~PresetSection() { context.presets().removeListener (this); }

void PresetSection::nextPreset() { context.stepPreset (+1); }
void PresetSection::previousPreset() { context.stepPreset (-1); }

void PresetSection::currentPresetChanged (const juce::String& presetName)
{
    // The label is changed through onMessageThread, whichever thread reports the new preset.
    onMessageThread (*this, [this, presetName] { name.setText (presetName, juce::dontSendNotification); });
}

namespace
{
// finishSave turns the chosen index straight into a PresetScope, so this list must follow the
// order of that enum's first five values.
const juce::StringArray kScopes { "Complete", "Oscillators", "Filter", "Modulation", "Effects" };
} // namespace

void PresetSection::savePreset()
{
    SaveChoice shown;
    shown.name = context.presets().getCurrentPresetName();
    // No timbre category is given here, so the suggestion comes only from the preset the sound was
    // loaded from, or is empty.
    shown.category = suggestedCategory (context.presets());
    savePreset (shown);
}

void PresetSection::savePreset (const SaveChoice& shown)
{
    // The dialog answers later. If this section has been deleted by then, safe is null and the
    // answer is dropped.
    juce::Component::SafePointer<PresetSection> safe (this);
    auto& manager = context.presets();
    openSaveDialog (*this, "Configure your preset:", shown.name,
                    { { "scope", "Scope:", kScopes, shown.scopeIndex },
                      { "category", "Category:", presetCategories, presetCategories.indexOf (shown.category) } },
                    [&manager] (const juce::String& typed) { return nameHint (manager, typed); },
                    [safe] (int result, juce::AlertWindow& dialog)
                    {
                        if (safe != nullptr)
                            safe->finishSave (result, dialog.getTextEditorContents ("name"), dialog.getComboBoxComponent ("scope")->getSelectedItemIndex(),
                                              dialog.getComboBoxComponent ("category")->getText());
                    });
}

void PresetSection::finishSave (int result, const juce::String& presetName, int scopeIndex, const juce::String& category)
{
    // Cancel (0), or any result other than "Save", ends here without saving.
    if (result != 1)
        return;
    SaveChoice choice;
    choice.name = presetName;
    // The index is clamped to 0..4: −1 from an empty selection becomes 0, Complete.
    choice.scopeIndex = juce::jlimit (0, 4, scopeIndex);
    choice.scope = static_cast<PresetScope> (choice.scopeIndex);
    choice.category = category;
    saveFlow.finish (choice);
}

void PresetSection::exportPreset()
{
    // The chooser is kept in a member because launchAsync returns at once and the chooser must
    // stay alive until the user answers.
    chooser = std::make_unique<juce::FileChooser> ("Export Preset", exportStartFolder(), "*.pmpreset");
    juce::Component::SafePointer<PresetSection> safe (this);
    launchChooserOver (*this, *chooser, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                       [safe] (const juce::File& chosen)
    {
        // An empty File means the user cancelled.
        if (safe != nullptr && chosen != juce::File())
            safe->exportTo (chosen);
    });
}

juce::File PresetSection::exportStartFolder()
{
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    return desktop.isDirectory() ? desktop : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

// A typed name without the extension gets it, so the scan finds the file
// when it is copied into the preset folder.
bool PresetSection::exportTo (const juce::File& chosen)
{
    // A plain name such as "MyPad" gets kPresetExtension added. A chosen folder is kept as it is
    // and then refused below.
    const auto file = chosen.isDirectory() || chosen.hasFileExtension (kPresetExtension) ? chosen : chosen.withFileExtension (kPresetExtension);
    auto document = context.captureSound (PresetScope::complete, true);
    document.name = context.presets().getCurrentPresetName();
    document.savedFromMode = "advanced";
    // A folder counts as a failure and gets the same "could not write" message as a failed write.
    if (file.isDirectory() || ! writePresetFile (document, file))
    {
        showMessage ("Preset not exported", notWrittenText (file));
        return false;
    }
    return true;
}

void PresetSection::paint (juce::Graphics& g) { PlumoraLookAndFeel::drawSectionPanel (g, getLocalBounds().toFloat()); }

void PresetSection::resized()
{
    auto inner = getLocalBounds().reduced (2);
    // The button row is at most 28 pixels high, and take never asks for more width than is left.
    // For an inner width of 296: previous 30, a 2 gap, next 30 and a 4 gap leave 230. Export takes
    // 60, then a 2 gap, save 50 and a 4 gap, so the name gets 114.
    auto row = inner.removeFromTop (std::min (inner.getHeight(), 28));
    const auto take = [&row] (int width) { return row.removeFromLeft (std::min (width, row.getWidth())); };
    previous.setBounds (take (30));
    take (2);
    next.setBounds (take (30));
    take (4);
    exportFile.setBounds (row.removeFromRight (std::min (60, row.getWidth())));
    row.removeFromRight (std::min (2, row.getWidth()));
    save.setBounds (row.removeFromRight (std::min (50, row.getWidth())));
    row.removeFromRight (std::min (4, row.getWidth()));
    name.setBounds (row);
    // After a gap of up to 2 pixels, the morph bar gets all the height that is left.
    inner.removeFromTop (std::min (inner.getHeight(), 2));
    morph.setBounds (inner);
}

} // namespace plumora
