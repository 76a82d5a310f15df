// The top bar's preset name, used with the pointer in a real window: an
// edit marks it ("First Light *"), and loading, saving or undoing back to the
// sound as loaded takes the mark away again.

#include "EditorWindow.h"

#include "editor/controls/PlumKnob.h"
#include "editor/presets/PresetSection.h"

using namespace plumora;
namespace xserver = plumora::test::xserver;

namespace
{
struct EditedMark : test::EditorInAWindow
{
    static juce::AlertWindow* openBox()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0)) : nullptr;
    }

    // The cutoff knob dragged up a little with the pointer: one edit.
    std::string dragCutoff()
    {
        auto* knob = find<PlumKnob> (*f->editor, [] (PlumKnob& k) { return k.paramId == ParamID::filt_cutoff; });
        if (knob == nullptr)
            return "no cutoff knob";
        const auto at = centreOf (*knob);
        return xserver::drag (window, at.x, at.y, at.x, at.y - 25, 6);
    }

    bool shows (const juce::String& text) { return until ([&] { return f->editor->presetMenu().shownText() == text; }); }
};
} // namespace

TEST_F (EditedMark, AnEditMarksTheNameAndALoadASaveOrUndoClearsIt)
{
    auto& box = f->editor->presetMenu();
    ASSERT_TRUE (f->processor.presets().loadPresetByName ("First Light"));
    ASSERT_TRUE (shows ("First Light"));
    const auto unmarked = box.createComponentSnapshot (box.getLocalBounds());

    ASSERT_EQ (dragCutoff(), "");
    EXPECT_TRUE (shows ("First Light *")) << "a drag on a knob left " << box.shownText();
    bool drawnDifferently = false;
    const auto marked = box.createComponentSnapshot (box.getLocalBounds());
    for (int y = 0; y < marked.getHeight() && ! drawnDifferently; ++y)
        for (int x = 0; x < marked.getWidth() && ! drawnDifferently; ++x)
            drawnDifferently = marked.getPixelAt (x, y) != unmarked.getPixelAt (x, y);
    EXPECT_TRUE (drawnDifferently) << "the mark is not drawn";

    // Undo back to the sound as loaded; redo brings the edit and the mark.
    ASSERT_EQ (click (f->editor->undoButton()), "");
    EXPECT_TRUE (shows ("First Light")) << "undone to the loaded sound";
    ASSERT_EQ (click (f->editor->redoButton()), "");
    EXPECT_TRUE (shows ("First Light *"));

    // The top bar's arrow loads the next preset: unmarked; undoing the load
    // comes back to the edited sound, marked.
    ASSERT_EQ (click (f->editor->nextPresetButton()), "");
    ASSERT_TRUE (until ([&] { return f->processor.getCurrentPresetName() != "First Light"; }));
    const auto next = f->processor.getCurrentPresetName();
    EXPECT_TRUE (shows (next));
    ASSERT_EQ (click (f->editor->undoButton()), "");
    EXPECT_TRUE (shows ("First Light *")) << "undoing the load";

    // Saved under a new name with the save dialog: unmarked under that name.
    auto* bar = find<PresetSection> (*f->editor);
    ASSERT_NE (bar, nullptr);
    ASSERT_EQ (click (bar->saveButton()), "");
    ASSERT_TRUE (until ([] { return openBox() != nullptr && openBox()->isShowing(); })) << "Save opened no dialog";
    auto* dialog = openBox();
    dialog->getTextEditor ("name")->setText ("Brighter Light", juce::dontSendNotification);
    dialog->exitModalState (1);
    EXPECT_TRUE (shows ("Brighter Light")) << "after the save";
    ASSERT_EQ (dragCutoff(), "");
    EXPECT_TRUE (shows ("Brighter Light *"));
    PresetManager::getUserPresetFolder().deleteRecursively();
}
