// The top bar's size menu, opened with the pointer in a real window: it
// offers only the sizes at which the window fits the screen it is on (and
// the size it has).

#include "EditorWindow.h"

#include "editor/shell/WindowSize.h"

using namespace plumora;

namespace
{
using SizeMenu = test::EditorInAWindow;

std::map<int, bool> offered (const juce::ComboBox& menu)
{
    std::map<int, bool> items;
    for (juce::PopupMenu::MenuItemIterator it (*menu.getRootMenu()); it.next();)
        items[it.getItem().itemID] = it.getItem().isEnabled;
    return items;
}
} // namespace

TEST_F (SizeMenu, OffersOnlyTheSizesThatFitTheScreen)
{
    auto& editor = *f->editor;
    auto& menu = editor.windowSizeMenu();
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor.getScreenBounds());
    ASSERT_NE (display, nullptr);
    const auto screen = display->userArea;
    ASSERT_EQ (menu.getSelectedId(), 100);

    ASSERT_EQ (click (menu), "");
    ASSERT_TRUE (until ([&] { return menu.isPopupActive(); })) << "the menu did not open";
    const auto items = offered (menu);
    ASSERT_EQ (items.size(), windowSize::menuPercents.size());
    for (const auto& [percent, enabled] : items)
    {
        // The layout is 1200 x 860 at 100 %; the window adds nothing around
        // the editor here (a bare top-level window).
        const bool fits = 1200 * percent / 100 <= screen.getWidth() && 860 * percent / 100 <= screen.getHeight();
        EXPECT_EQ (enabled, fits || percent == 100) << percent << " % on a screen of " << screen.toString();
    }
    if (screen.getHeight() < 1720)
        EXPECT_FALSE (items.at (200)) << "200 % offered where it cannot fit";
    EXPECT_TRUE (items.at (75));
    menu.hidePopup();
}
