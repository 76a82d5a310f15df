// Texts that sat on other drawings, seen in a real window with the X
// server's pointer: the sound map's dot label over a landmark, and the
// preset list's focus outline over its column headers.

#include "EditorWindow.h"

#include "editor/presets/PresetBrowser.h"
#include "editor/shell/SimpleEditorContent.h"
#include "editor/simple/SoundMap.h"

using namespace plumora;
namespace xserver = plumora::test::xserver;

namespace
{
struct SoundMapInAWindow : test::EditorInAWindow
{
    SoundMapInAWindow() { pageShown = 1; }
};
using PresetListInAWindow = test::EditorInAWindow;
} // namespace

// The dot dragged to just above the "Lead" landmark, where its label
// ("Aggressive") falls on the landmark's marker and name: the landmark
// gives way to the label, as it does to the dot.
TEST_F (SoundMapInAWindow, TheDotsLabelNeverSitsOnALandmark)
{
    auto* page = dynamic_cast<SimpleEditorContent*> (f->editor->page());
    ASSERT_NE (page, nullptr);
    auto& map = page->soundMap();
    const auto lead = soundmap::pixelFor ({ 0.72f, 0.72f }, map.getLocalBounds().toFloat()).roundToInt();
    const auto from = centreOf (map);
    for (const int above : { 28, 34, 40 })
    {
        const auto to = pointIn (map, lead.translated (0, -above));
        ASSERT_EQ (xserver::drag (window, from.x, from.y, to.x, to.y, 8), "");
        ASSERT_TRUE (until ([&] { return ! map.isDragging() && map.dotPosition().getDistanceFrom (lead.translated (0, -above).toFloat()) < 3.0f; }))
            << "the dot did not follow the drag";
        EXPECT_EQ (map.label(), "Aggressive");
        for (const auto& landmark : map.shownLandmarks())
            EXPECT_FALSE (landmark.area.intersects (map.dotLabelArea())) << "the label sits on \"" << landmark.name << "\", dot " << above << " px above Lead";
    }
}

// The list, given the keys by a click on a row, draws its focus outline
// around the headers and the rows: not one pixel of the headers changes.
TEST_F (PresetListInAWindow, TheFocusOutlineLeavesTheColumnHeadersAlone)
{
    f->editor->showBrowser (true);
    auto& browser = f->editor->presetBrowser();
    ASSERT_TRUE (until ([&] { return browser.isShowing() && browser.searchField().hasKeyboardFocus (false); }));
    const auto headers = browser.columnHeaders();
    const auto unfocused = browser.createComponentSnapshot (headers, true, 1.0f);

    auto& rows = browser.list();
    ASSERT_EQ (xserver::click (window, pointIn (rows, { 40, 10 }).x, pointIn (rows, { 40, 10 }).y), "");
    ASSERT_TRUE (until ([&] { return rows.hasKeyboardFocus (true); })) << "a click on a row gave the list no keys";
    browser.repaint();
    const auto focused = browser.createComponentSnapshot (headers, true, 1.0f);
    EXPECT_EQ (test::shareDifferent (unfocused, focused), 0.0) << "the focus outline shows in the column headers";
}
