// The window sized by the user: from the top bar's menu or by its corner,
// the whole layout scaled (drawn at the size, not enlarged) and hit where it
// is drawn, the host's display scale multiplying the user's size; the size
// kept with the project and, per user, in the settings file; sizes out of
// range limited.

#include "EditorTestSupport.h"
#include "host/EditorPoints.h"

#include "editor/controls/PlumKnob.h"
#include "editor/shell/PageLayouts.h"
#include "processor/WindowScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace plumora;
using Rect = juce::Rectangle<int>;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// An editor for a processor made by the test (EditorFixture makes its own).
struct OpenEditor
{
    PlumoraAudioProcessor& processor;
    std::unique_ptr<PlumoraAudioProcessorEditor> editor;

    explicit OpenEditor (PlumoraAudioProcessor& p)
        : processor (p), editor (static_cast<PlumoraAudioProcessorEditor*> (p.createEditor()))
    {
    }
    ~OpenEditor()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
};

juce::Point<int> physical (juce::Point<int> logical, float scale) { return (logical.toFloat() * scale).roundToInt(); }

Rect windowAt (float scale) { return { juce::roundToInt (1200 * scale), juce::roundToInt (860 * scale) }; }

juce::ResizableCornerComponent* cornerOf (juce::Component& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* corner = dynamic_cast<juce::ResizableCornerComponent*> (child))
            return corner;
    return nullptr;
}

// The grip dragged by (dx, dy) and let go, as the pointer does it.
void dragCorner (juce::Component& corner, int dx, int dy)
{
    const juce::Point<float> grip { 9.0f, 9.0f };
    const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    corner.mouseDown (test::mouseEvent (corner, grip, held, grip));
    corner.mouseDrag (test::mouseEvent (corner, grip + juce::Point<float> (dx, dy), held, grip, 1, true));
    corner.mouseUp (test::mouseEvent (corner, grip + juce::Point<float> (dx, dy), {}, grip, 1, true));
}

juce::MemoryBlock stateOf (PlumoraAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

void restore (PlumoraAudioProcessor& processor, const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
}

// Tests that read or write the user's settings file (in the test process's
// own home folder) start and end without one, so no other editor test
// opens at a size left behind.
struct UsersWindowSize : testing::Test
{
    const juce::File settings = WindowScale::userSettingsFile();

    UsersWindowSize() { settings.deleteFile(); }
    ~UsersWindowSize() override { settings.deleteFile(); }
};
} // namespace

// Each size of the menu, on a plain screen and at a host scale of 1.5: the
// window is the layout times both, and a press lands on the control drawn
// there (the cutoff knob, the mode switch, the keyboard).
TEST_F (UsersWindowSize, EveryMenuSizeScalesTheWholeLayoutAndPressesLandWhereItIsDrawn)
{
    test::EditorFixture f (0);
    auto& editor = *f.editor;
    juce::Component window;
    window.setSize (3600, 2580);
    window.setVisible (true);
    window.addAndMakeVisible (editor);
    const auto layout = layoutEditor (1200, 860);

    for (const float host : { 1.0f, 1.5f })
    {
        editor.setScaleFactor (host);
        for (const int percent : windowSize::menuPercents)
        {
            const float user = percent / 100.0f;
            SCOPED_TRACE ("host " + std::to_string (host) + ", " + std::to_string (percent) + " %");
            editor.windowSizeMenu().setSelectedId (percent, juce::sendNotificationSync);
            EXPECT_FLOAT_EQ (editor.windowScale(), user);
            EXPECT_EQ (editor.getBounds(), windowAt (user));
            EXPECT_FLOAT_EQ (editor.getTransform().mat00, host);
            EXPECT_EQ (editor.windowSizeMenu().getText(), juce::String (percent) + " %");

            auto* knob = dynamic_cast<PlumKnob*> (window.getComponentAt (physical (test::kFilterCutoffKnob, user * host)));
            ASSERT_NE (knob, nullptr);
            EXPECT_EQ (knob->paramId, ParamID::filt_cutoff);
            EXPECT_EQ (window.getComponentAt (physical (layout.modeButton.getCentre(), user * host)), &editor.modeSwitch());
            EXPECT_EQ (window.getComponentAt (physical ({ 600, 840 }, user * host)), &editor.onScreenKeyboard());
        }
    }
    // Menus open inside the frame, so they take the window's size too.
    const auto options = juce::PopupMenu::Options().withTargetComponent (&editor.presetMenu());
    EXPECT_EQ (editor.getLookAndFeel().getParentComponentForMenuOptions (options), &editor.windowFrame());
    window.removeChildComponent (&editor);
}

// The corner keeps the layout's proportions at whole percents, from 50 to
// 300 %, whichever way it is dragged; the menu shows a size it does not
// list as its percent.
TEST_F (UsersWindowSize, TheCornerKeepsTheProportionsAtWholePercentsWithinTheLimits)
{
    test::EditorFixture f (0);
    auto& editor = *f.editor;
    editor.setVisible (true);
    EXPECT_TRUE (editor.isResizable());
    auto* corner = cornerOf (editor);
    ASSERT_NE (corner, nullptr);

    struct Drag
    {
        int dx, dy;
        int percent;
    };
    for (const auto& drag : { Drag { 300, 215, 125 }, Drag { 300, 0, 125 }, Drag { 0, 215, 125 }, Drag { 37, 20, 103 },
                              Drag { -900, -900, 50 }, Drag { 5000, 5000, 300 }, Drag { -1, -1, 100 } })
    {
        SCOPED_TRACE ("drag by " + std::to_string (drag.dx) + ", " + std::to_string (drag.dy));
        editor.setWindowScale (1.0f);
        dragCorner (*corner, drag.dx, drag.dy);
        const float scale = drag.percent / 100.0f;
        EXPECT_FLOAT_EQ (editor.windowScale(), scale);
        EXPECT_EQ (editor.getBounds(), windowAt (scale));
        EXPECT_EQ (editor.windowSizeMenu().getText(), juce::String (drag.percent) + " %");
        auto* knob = dynamic_cast<PlumKnob*> (editor.getComponentAt (physical (test::kFilterCutoffKnob, scale)));
        ASSERT_NE (knob, nullptr);
        EXPECT_EQ (knob->paramId, ParamID::filt_cutoff);
    }
}

// A size outside 50 to 300 % (asked of the editor or of the processor, as
// a restored project does) is limited; one that is no size at all (0, below
// 0, not a number) is 100 %.
TEST_F (UsersWindowSize, SizesOutsideFiftyToThreeHundredPercentAreLimited)
{
    test::EditorFixture f (0);
    for (const auto& [asked, taken] : { std::pair { 0.1f, 0.5f }, { 0.49f, 0.5f }, { 3.01f, 3.0f }, { 50.0f, 3.0f }, { kInfinity, 3.0f },
                                        { 1.234f, 1.23f }, { 0.0f, 1.0f }, { -2.0f, 1.0f }, { kNaN, 1.0f } })
    {
        SCOPED_TRACE ("asked " + std::to_string (asked));
        f.editor->setWindowScale (2.0f);
        f.editor->setWindowScale (asked);
        EXPECT_FLOAT_EQ (f.editor->windowScale(), taken);
        EXPECT_EQ (f.editor->getBounds(), windowAt (taken));
        f.processor.setWindowScale (asked);
        EXPECT_FLOAT_EQ (f.processor.projectWindowScale(), taken);
    }
}

// At sizes whose screen pixels are not whole (150 % on a plain screen, 75 %
// at a host scale of 2 is whole), the window is the layout drawn directly at
// the size: a cached section enlarged, or landing between pixels, would
// blur every edge. Picture at 150 %: editor-size-150.png.
TEST_F (UsersWindowSize, EverySizeIsDrawnAsSharpAsTheLayoutDrawnDirectlyAtThatScale)
{
    for (const auto& [host, user] : { std::pair { 1.0f, 1.5f }, { 1.0f, 2.0f }, { 1.0f, 0.75f }, { 2.0f, 0.75f }, { 1.5f, 1.25f } })
    {
        SCOPED_TRACE ("host " + std::to_string (host) + ", user " + std::to_string (user));
        test::EditorFixture sized (0);
        sized.editor->setScaleFactor (host);
        sized.editor->setWindowScale (user);
        // A picture at 1 first, so caches hold pictures of the wrong scale.
        sized.editor->createComponentSnapshot (sized.editor->getLocalBounds(), true, 1.0f);
        const auto picture = sized.editor->createComponentSnapshot (sized.editor->getLocalBounds(), true, host);
        ASSERT_EQ (picture.getBounds(), windowAt (user * host));

        // The same page at 100 %, nothing cached, drawn at the whole scale.
        test::EditorFixture direct (0);
        direct.editor->setWindowScale (1.0f);
        std::function<void (juce::Component&)> uncache = [&uncache] (juce::Component& c)
        {
            c.setBufferedToImage (false);
            for (auto* child : c.getChildren())
                uncache (*child);
        };
        uncache (*direct.editor);
        const auto reference = direct.editor->createComponentSnapshot (direct.editor->getLocalBounds(), true, user * host);
        ASSERT_EQ (reference.getBounds(), picture.getBounds());
        EXPECT_LT (test::shareDifferent (picture, reference), 0.001);
        if (host == 1.0f && user == 1.5f)
        {
            EXPECT_NE (test::savePicture (picture, "editor-size-150.png"), juce::File());
        }
    }
}

// The project keeps the size the user gave its window, and it wins over the
// user's own: a project restored opens at its size, one saved before sizes
// were kept (or never sized) at the user's.
TEST_F (UsersWindowSize, TheProjectKeepsItsSizeAndWinsOverTheUsersOwn)
{
    ASSERT_TRUE (WindowScale::writeUserDefault (settings, 1.25f));
    PlumoraAudioProcessor saved;
    {
        OpenEditor opened (saved);
        EXPECT_EQ (opened.editor->getBounds(), windowAt (1.25f)) << "a new instance opens at the user's size";
        const auto unsized = stateOf (saved);
        EXPECT_FALSE (juce::AudioProcessor::getXmlFromBinary (unsized.getData(), static_cast<int> (unsized.getSize()))->hasAttribute ("windowScale"))
            << "opening gives the project no size of its own";
        opened.editor->windowSizeMenu().setSelectedId (150, juce::sendNotificationSync);
    }
    const auto chunk = stateOf (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("windowScale"), "1.5");

    ASSERT_TRUE (WindowScale::writeUserDefault (settings, 0.75f));
    PlumoraAudioProcessor reopened;
    reopened.setWindowScale (2.0f);
    restore (reopened, *xml);
    EXPECT_EQ (OpenEditor (reopened).editor->getBounds(), windowAt (1.5f)) << "the project's size wins";

    auto old = *xml;
    old.removeAttribute ("windowScale");
    restore (reopened, old);
    EXPECT_FLOAT_EQ (reopened.projectWindowScale(), 0.0f);
    EXPECT_EQ (OpenEditor (reopened).editor->getBounds(), windowAt (0.75f)) << "a project without a size opens at the user's";
}

// The user's size is written when the user sizes the window (once the
// pointer is let go, or when the window closes before that), never when
// the window merely opens or follows a project restored while open.
TEST_F (UsersWindowSize, IsRememberedWhenTheUserSizesTheWindowNotWhenAProjectDoes)
{
    PlumoraAudioProcessor processor;
    PlumoraAudioProcessor project;
    project.setWindowScale (2.0f);
    const auto projectState = stateOf (project);
    {
        OpenEditor opened (processor);
        auto& editor = *opened.editor;
        editor.timerCallback();
        EXPECT_FALSE (settings.existsAsFile()) << "opening is no choice";

        editor.windowSizeMenu().setSelectedId (125, juce::sendNotificationSync);
        editor.timerCallback();
        EXPECT_FLOAT_EQ (WindowScale::readUserDefault (settings), 1.25f);

        processor.setStateInformation (projectState.getData(), static_cast<int> (projectState.getSize()));
        editor.timerCallback();
        EXPECT_EQ (editor.getBounds(), windowAt (2.0f)) << "the window follows a project restored while open";
        editor.timerCallback();
        EXPECT_FLOAT_EQ (WindowScale::readUserDefault (settings), 1.25f) << "the project's size is not the user's choice";

        dragCorner (*cornerOf (editor), -3000, -3000);
        EXPECT_FLOAT_EQ (editor.windowScale(), 0.5f);
        EXPECT_FLOAT_EQ (processor.projectWindowScale(), 0.5f);
    }
    EXPECT_FLOAT_EQ (WindowScale::readUserDefault (settings), 0.5f) << "closing before a tick still remembers the drag";
}
