// The PRO page in a real window with the pointer of a private X display:
// what a hand does with the buttons and the wheel reaches the host as
// whole gestures and the history as whole steps.

#include "EditorTestSupport.h"
#include "GestureRecorder.h"

#include "editor/controls/PlumKnob.h"
#include "host/XServer.h"
#include "processor/EditHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace plumora;

namespace
{
bool deliverUntil (const std::function<bool()>& done)
{
    for (const auto start = juce::Time::getMillisecondCounter(); ! done() && juce::Time::getMillisecondCounter() - start < 10000;)
    {
        juce::Thread::sleep (5);
        test::deliverPendingMessages();
    }
    return done();
}

struct KnobInAWindow : testing::Test
{
    std::unique_ptr<test::EditorFixture> f;
    PlumKnob* cutoff = nullptr;
    unsigned long window = 0;
    juce::Point<int> knobCentre;

    void SetUp() override
    {
        if (const auto problem = test::xserver::startPrivateDisplay (1600, 1000); ! problem.empty())
            GTEST_SKIP() << problem;
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "JUCE's windowing started without a display earlier in this process; run this test alone";
        f = std::make_unique<test::EditorFixture> (0);
        f->processor.presets().loadPresetByName ("Init");
        f->editor->addToDesktop (0);
        f->editor->setVisible (true);
        ASSERT_TRUE (deliverUntil ([this] { return f->editor->isShowing() && f->editor->getPeer() != nullptr; }));
        window = reinterpret_cast<unsigned long> (f->editor->getPeer()->getNativeHandle());
        std::function<PlumKnob*(juce::Component&)> find = [&find] (juce::Component& root) -> PlumKnob*
        {
            for (auto* child : root.getChildren())
            {
                if (auto* knob = dynamic_cast<PlumKnob*> (child); knob != nullptr && knob->paramId == ParamID::filt_cutoff)
                    return knob;
                if (auto* below = find (*child))
                    return below;
            }
            return nullptr;
        };
        cutoff = find (*f->editor);
        ASSERT_NE (cutoff, nullptr);
        knobCentre = f->editor->getLocalPoint (cutoff, cutoff->getLocalBounds().getCentre());
    }

    EditHistory& history() { return f->processor.editHistory(); }
    float cutoffValue() { return f->processor.hostParameterValue (ParamID::filt_cutoff); }
};
} // namespace

// A left press on a knob, the right one pressed too, then both let go, in
// either order: JUCE sends one release, named by the last button up. The
// touch ends either way, and undo goes on working.
TEST_F (KnobInAWindow, ARightPressDuringADragEndsWithTheDrag)
{
    for (const bool rightLast : { true, false })
    {
        SCOPED_TRACE (rightLast ? "left let go first" : "right let go first");
        test::GestureRecorder heard (f->processor);
        const float before = cutoffValue();
        const auto steps = history().undoCount();
        ASSERT_EQ (test::xserver::setButton (window, knobCentre.x, knobCentre.y, 1, true), "");
        for (int up = 5; up <= 40; up += 5)
            ASSERT_EQ (test::xserver::moveTo (window, knobCentre.x, knobCentre.y - up), "");
        ASSERT_EQ (test::xserver::setButton (window, knobCentre.x, knobCentre.y - 40, 3, true), "");
        ASSERT_TRUE (deliverUntil ([&] { return cutoffValue() > before; })) << "the drag turned nothing";
        const int firstUp = rightLast ? 1 : 3, lastUp = rightLast ? 3 : 1;
        ASSERT_EQ (test::xserver::setButton (window, knobCentre.x, knobCentre.y - 40, firstUp, false), "");
        ASSERT_EQ (test::xserver::setButton (window, knobCentre.x, knobCentre.y - 40, lastUp, false), "");

        EXPECT_TRUE (deliverUntil ([&] { return heard.openGestures() == 0 && ! history().isEditing(); }))
            << "the knob's gesture stayed open";
        ASSERT_FALSE (heard.events.empty());
        EXPECT_EQ (heard.touches().front(), "begin Filter Cutoff");
        EXPECT_EQ (heard.touches().back(), "end Filter Cutoff");
        EXPECT_EQ (history().undoCount(), steps + 1);
        ASSERT_TRUE (history().undo()) << "undo refused";
        EXPECT_NEAR (cutoffValue(), before, 0.01f);
    }
}

// Wheel notches from the X server's wheel buttons: a run is one gesture
// and one step; after the run's pause a second run is a second.
TEST_F (KnobInAWindow, AWheelRunIsOneGestureAndOneStep)
{
    test::GestureRecorder heard (f->processor);
    const auto steps = history().undoCount();
    const float before = cutoffValue();
    std::vector<float> afterRuns;
    for (int run = 0; run < 2; ++run)
    {
        for (int notch = 0; notch < 5; ++notch)
            ASSERT_EQ (test::xserver::click (window, knobCentre.x, knobCentre.y, 5, 1), ""); // the wheel turned down
        const auto ended = [&] { return std::count (heard.events.begin(), heard.events.end(), "end Filter Cutoff"); };
        ASSERT_TRUE (deliverUntil ([&] { return ended() == run + 1 && ! cutoff->parameterBinding()->isRunOpen(); })) << "the run never ended";
        afterRuns.push_back (cutoffValue());
    }
    EXPECT_LT (afterRuns[0], before);
    EXPECT_LT (afterRuns[1], afterRuns[0]);
    const std::vector<std::string> oneTouch { "begin Filter Cutoff", "value Filter Cutoff", "end Filter Cutoff" };
    auto twoTouches = oneTouch;
    twoTouches.insert (twoTouches.end(), oneTouch.begin(), oneTouch.end());
    EXPECT_EQ (heard.touches(), twoTouches);
    EXPECT_EQ (history().undoCount(), steps + 2);
    ASSERT_TRUE (history().undo());
    EXPECT_FLOAT_EQ (cutoffValue(), afterRuns[0]);
}
