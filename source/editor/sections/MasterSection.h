#pragma once

#include "KnobSection.h"
#include "editor/controls/Accessibility.h"

namespace plumora
{

// The master volume, a virtual mod wheel and the instance's render quality.
// The wheel is not a parameter: it writes the engine's mod-wheel value, the
// same one MIDI controller 1 sets, so routings from the mod wheel follow it;
// it is not saved. The quality is not a parameter either: the plug-in keeps
// it with the project, and the menu follows it (a restored project too).
// The tuning button in the header shows the tuning's name and opens its
// menu: load a scale, load a keyboard mapping, reset to 12-TET.
class MasterSection : public KnobSection
{
public:
    explicit MasterSection (EditorContext& context);
    ~MasterSection() override;

    juce::Slider& modWheel() noexcept { return wheel; }
    juce::ComboBox& qualityMenu() noexcept { return quality; }
    juce::TextButton& tuningButton() noexcept { return tuning; }

    // The tuning menu's items, by id.
    enum TuningItem { loadScale = 1, loadKeymap, resetTuning };
    juce::PopupMenu tuningMenu() const;
    // What choosing an item does (a file item opens its chooser).
    void tuningItemChosen (int item);
    // What the chooser's file does: a file that does not read leaves the
    // tuning as it was and says why in a message box.
    void tuningFileChosen (const juce::File& file, TuningPart part);
    // The box that says so; tests replace it.
    std::function<void (const juce::String& boxTitle, const juce::String& text)> showMessage;

    // The knob's modulation, and the quality menu brought in line with the
    // plug-in's setting.
    void refresh() override;
    void paint (juce::Graphics&) override;
    void resized() override;

protected:
    juce::Rectangle<int> headerBounds() const noexcept override { return { 0, 0, getWidth(), 14 }; }

private:
    void showQuality();
    void showTuning();

    juce::Slider wheel { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
    NamedComboBox quality;
    juce::TextButton tuning;
    std::uint32_t shownTuningChanges = 0;
    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace plumora
