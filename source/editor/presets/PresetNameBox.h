#pragma once

#include "editor/controls/Accessibility.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumora
{

// The top bar's preset menu, showing the current preset's name marked " *"
// while the sound is edited since it was loaded or saved. The mark is drawn
// after the name rather than written into the menu's text, so the menu still
// knows which of its presets is the current one (the arrows step from it).
class PresetNameBox : public NamedComboBox
{
public:
    void setEdited (bool isEdited);
    bool showsEdited() const noexcept { return edited; }
    // What the box shows: the name, and the mark while edited.
    juce::String shownText() const;

    void paintOverChildren (juce::Graphics&) override;

private:
    bool edited = false;
};

} // namespace plumora
