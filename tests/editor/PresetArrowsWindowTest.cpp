// The two rows of preset arrows (the top bar's and the PRO page's preset
// bar's), clicked in a real window: both step from the current preset
// through the list the top bar's menu shows.

#include "EditorWindow.h"

#include "editor/presets/PresetSection.h"

using namespace plumora;
namespace xserver = plumora::test::xserver;

namespace
{
using PresetArrows = test::EditorInAWindow;
} // namespace

TEST_F (PresetArrows, BothRowsStepFromTheCurrentPresetThroughTheMenusList)
{
    auto& editor = *f->editor;
    auto* bar = find<PresetSection> (editor);
    ASSERT_NE (bar, nullptr);
    auto& menu = editor.presetMenu();
    const int count = menu.getNumItems();
    ASSERT_GT (count, 3);
    const auto menuIndexOf = [&menu] (const juce::String& name)
    {
        for (int i = 0; i < menu.getNumItems(); ++i)
            if (menu.getItemText (i) == name)
                return i;
        return -1;
    };

    struct Arrow
    {
        const char* what;
        juce::Button& button;
        int delta;
    };
    const Arrow arrows[] = {
        { "the preset bar's >", bar->nextButton(), +1 },
        { "the preset bar's <", bar->previousButton(), -1 },
        { "the top bar's >", editor.nextPresetButton(), +1 },
        { "the top bar's <", editor.previousPresetButton(), -1 },
    };
    for (const auto& arrow : arrows)
    {
        ASSERT_TRUE (f->processor.presets().loadPresetByName ("Analog Bass"));
        const int from = menuIndexOf ("Analog Bass");
        ASSERT_GE (from, 0);
        const auto expected = menu.getItemText ((from + arrow.delta + count) % count);
        ASSERT_EQ (click (arrow.button), "");
        EXPECT_TRUE (until ([&] { return f->processor.getCurrentPresetName() == expected; }))
            << arrow.what << " from Analog Bass loaded " << f->processor.getCurrentPresetName() << ", not " << expected;
        EXPECT_EQ (bar->nameLabel().getText(), f->processor.getCurrentPresetName());
    }
}
