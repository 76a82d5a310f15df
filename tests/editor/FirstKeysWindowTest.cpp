// A window freshly opened as the standalone app opens it (a document window
// holding the editor) on a display with no window manager: the computer's
// keys play the on-screen keyboard at once, with no click first.

#include "EditorWindow.h"

using namespace plumora;
namespace xserver = plumora::test::xserver;

TEST (FirstKeys, AFreshWindowPlaysTheComputersKeysWithoutAClick)
{
    if (const auto problem = xserver::startPrivateDisplay (1600, 1000); ! problem.empty())
        GTEST_SKIP() << problem;
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "JUCE's windowing started without a display earlier in this process; run this test alone";
    test::EditorFixture f;
    juce::DocumentWindow window ("Plumora", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (true);
    window.setContentNonOwned (f.editor.get(), true);
    window.setTopLeftPosition (20, 20);
    window.setVisible (true);
    const auto x = test::EditorInAWindow::nativeWindowOf (window);
    ASSERT_TRUE (test::deliverMessagesUntil ([&] { return window.isShowing() && x != 0 && (xserver::windowManagerRuns() || xserver::hasFocus (x)); }))
        << "the window never had the system's focus";
    ASSERT_EQ (xserver::holdKey ("a", true), "");
    EXPECT_TRUE (test::deliverMessagesUntil ([&] { return f.processor.keyboardState().isNoteOn (1, 60); }))
        << "the computer's \"a\" played nothing before a click";
    ASSERT_EQ (xserver::holdKey ("a", false), "");
    EXPECT_TRUE (test::deliverMessagesUntil ([&] { return ! f.processor.keyboardState().isNoteOn (1, 60); }));
    window.clearContentComponent();
}
