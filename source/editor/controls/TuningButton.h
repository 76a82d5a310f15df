#pragma once

#include "processor/TuningSetting.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace plumora
{

class EditorContext;

// The instance's tuning in the top bar, on both pages: shows its name and
// opens its menu (load a Scala scale, load a keyboard mapping, reset to
// 12-TET). A file is chosen in the system's file chooser; one that does not
// read leaves the tuning as it was and a message says which line.
class TuningButton : public juce::TextButton
{
public:
    explicit TuningButton (EditorContext& context);
    ~TuningButton() override;

    // The menu's items, by id.
    enum Item { loadScale = 1, loadKeymap, resetTuning };
    juce::PopupMenu menu() const;
    // What choosing an item does (a file item opens its chooser).
    void itemChosen (int item);
    // What the chooser's file does.
    void fileChosen (const juce::File& file, TuningPart part);
    // Shows the tuning again when it changed (a restored project, undo).
    void refresh();

    // The box that says a file did not read; tests replace it.
    std::function<void (const juce::String& boxTitle, const juce::String& text)> showMessage;

private:
    EditorContext& context;
    std::uint32_t shownChanges = 0;
    bool shownOnce = false;
    std::unique_ptr<juce::FileChooser> chooser;
};

} // namespace plumora
