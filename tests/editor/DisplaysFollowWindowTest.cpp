// The PRO page in a real window left idle, the pointer still: what changes
// without the pointer (a table imported through the chooser's answer, an
// undo, the quality) shows on the page within a tick, as a sound value does,
// and reaches the screen (the window's refresh timer, resting while nothing
// is painted, wakes for it).

#include "EditorWindow.h"
#include "support/WavFiles.h"

#include "editor/sections/MasterSection.h"
#include "editor/sections/OscillatorSection.h"
#include "editor/sections/WavetableMenu.h"
#include "editor/shell/AdvancedEditorContent.h"
#include "processor/EditHistory.h"

using namespace plumora;
namespace xserver = plumora::test::xserver;

namespace
{
using IdleDisplays = test::EditorInAWindow;
} // namespace

TEST_F (IdleDisplays, FollowTablesUndoAndQualityWithThePointerStill)
{
    auto* page = dynamic_cast<AdvancedEditorContent*> (f->editor->page());
    ASSERT_NE (page, nullptr);
    auto& oscillators = page->oscillatorSection();
    auto& tables = oscillators.wavetableMenu();
    auto& quality = page->masterSection().qualityMenu();
    auto& history = f->processor.editHistory();

    test::TemporaryFolder folder;
    const auto file = folder.file ("Glass Steps.wav");
    std::vector<float> frames;
    for (int frame = 0; frame < 4; ++frame)
    {
        const auto cycle = test::harmonicCycle (2048, { 1.0, 0.2 * frame });
        frames.insert (frames.end(), cycle.begin(), cycle.end());
    }
    ASSERT_TRUE (test::writeMonoWav (file, frames));
    oscillators.askForWavFile = [file] (std::function<void (const juce::File&)> chosen) { chosen (file); };
    const auto tableBefore = tables.getText();

    struct Change
    {
        const char* what;
        std::function<void()> make;
        std::function<bool()> shown;
    };
    const Change changes[] = {
        { "a table imported", [&] { tables.setSelectedId (WavetableMenu::kImportItem, juce::sendNotificationSync); },
          [&] { return tables.getText() == "Glass Steps" && oscillators.frameStrip().frameCount() == 4; } },
        { "the import undone", [&] { history.undo(); }, [&] { return tables.getText() == tableBefore; } },
        { "the quality set to High", [&] { EditorContext (f->processor).setQuality (RenderQuality::High); },
          [&] { return quality.getText() == "High"; } },
        { "the quality undone", [&] { history.undo(); }, [&] { return quality.getText() == "Normal"; } },
    };
    for (const auto& change : changes)
    {
        ASSERT_TRUE (until ([&] { return f->editor->isIdling(); })) << "the window never went idle";
        const auto before = xserver::grabWindow (window);
        ASSERT_EQ (before.error, "");
        change.make();
        EXPECT_TRUE (until ([&] { return change.shown(); })) << change.what << " is not shown (menus: " << tables.getText() << ", "
                                                             << quality.getText() << ")";
        EXPECT_TRUE (until ([&] { return xserver::grabWindow (window).argb != before.argb; })) << change.what << " did not reach the screen";
    }
}
