// The standalone app's tempo in the top bar, used with the X server's
// pointer and keys in a real window: dragged, typed, and kept with the
// project; a plug-in's window (the host gives the tempo) shows none.

#include "EditorWindow.h"

using namespace plumora;
namespace xserver = plumora::test::xserver;

namespace
{
struct StandaloneWindow : test::EditorInAWindow
{
    StandaloneWindow() { juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone); }
    void SetUp() override
    {
        test::EditorInAWindow::SetUp();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }
};
} // namespace

TEST_F (StandaloneWindow, TheTempoIsDraggedOrTypedAndKept)
{
    auto& field = f->editor->tempoControl();
    ASSERT_TRUE (field.isShowing()) << "the standalone app shows no tempo";
    EXPECT_EQ (f->processor.ownTempo(), 120.0);

    const auto centre = centreOf (field);
    ASSERT_EQ (xserver::drag (window, centre.x, centre.y, centre.x, centre.y - 40, 8), "");
    EXPECT_TRUE (until ([&] { return f->processor.ownTempo() == 140.0; })) << "dragged 40 px up: " << f->processor.ownTempo();

    ASSERT_EQ (giveKeys(), "");
    ASSERT_EQ (xserver::click (window, centre.x, centre.y, 1, 2), "");
    ASSERT_TRUE (until ([&] { return field.typingBox() != nullptr; })) << "a double-click opened no box to type in";
    ASSERT_EQ (xserver::typeText ("96"), "");
    ASSERT_EQ (xserver::pressKey ("Return", false), "");
    EXPECT_TRUE (until ([&] { return f->processor.ownTempo() == 96.0; })) << "typed 96: " << f->processor.ownTempo();
    EXPECT_TRUE (until ([&] { return f->editor->onScreenKeyboard().hasKeyboardFocus (false); })) << "the keys did not go back to the keyboard";

    juce::MemoryBlock chunk;
    f->processor.getStateInformation (chunk);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getDoubleAttribute ("ownTempo"), 96.0);

    // A typed word changes nothing; the ends hold.
    EXPECT_FALSE (TempoField::tempoFromText ("fast").has_value());
    EXPECT_EQ (TempoField::tempoFromText ("1000 BPM"), 300.0);
    EXPECT_EQ (TempoField::tempoFromText (" 7 "), 20.0);
}

TEST (PluginWindowTempo, AHostsWindowShowsNoTempoOfItsOwn)
{
    test::EditorFixture f;
    EXPECT_FALSE (f.editor->tempoControl().isVisible());
}
