// The S!MPLE page's character blocks in a real window, clicked with the X
// server's pointer.

#include "EditorWindow.h"

#include "editor/simple/CharacterBlockComponent.h"
#include "processor/EditHistory.h"

using namespace plumora;
namespace xserver = plumora::test::xserver;

namespace
{
struct SimpleBlocksInAWindow : test::EditorInAWindow
{
    SimpleBlocksInAWindow() { pageShown = 1; }
};

bool lfoInUse (const std::vector<ModRouting>& routings, ModSourceID lfo)
{
    return std::any_of (routings.begin(), routings.end(), [lfo] (const ModRouting& r) { return r.source == lfo; });
}
} // namespace

// "First Light" uses two LFOs; one more routed by hand and one "Animate
// This..." take the other two. A block's wave button then changes nothing
// and says why, in its tooltip and in a notice, leaving no undo step.
TEST_F (SimpleBlocksInAWindow, TheWaveButtonSaysWhyWhenNoLfoIsFree)
{
    EditorContext context (f->processor);
    const auto& routings = f->processor.engine().modMatrix().routings();
    for (const auto lfo : { ModSourceID::lfo1, ModSourceID::lfo2, ModSourceID::lfo3 })
        if (! lfoInUse (routings, lfo))
        {
            context.addRouting (lfo, ParamID::osc1_level, 0.2f, ModScope::global);
            break;
        }
    ASSERT_TRUE (context.animate (ParamID::osc2_level));
    for (const auto lfo : { ModSourceID::lfo1, ModSourceID::lfo2, ModSourceID::lfo3, ModSourceID::lfo4 })
        ASSERT_TRUE (lfoInUse (routings, lfo)) << "LFO " << static_cast<int> (lfo) + 1 << " is still free";

    // A block whose animation only an LFO can drive (resonance may take an envelope).
    auto* block = find<CharacterBlockComponent> (*f->editor, [] (CharacterBlockComponent& b)
    {
        const auto button = b.layout().animate.getCentre();
        return b.tooltipAt (button).contains ("LFO") && ! b.tooltipAt (button).startsWith ("Animate");
    });
    ASSERT_NE (block, nullptr) << "every block still offers to animate";
    EXPECT_TRUE (block->tooltipAt (block->layout().animate.getCentre()).contains ("All four LFOs"));

    const auto steps = f->processor.editHistory().undoCount();
    const auto routingsBefore = routings;
    const auto button = pointIn (*block, block->layout().animate.getCentre());
    ASSERT_EQ (xserver::click (window, button.x, button.y), "");
    auto& modal = *juce::ModalComponentManager::getInstance();
    ASSERT_TRUE (until ([&] { return modal.getNumModalComponents() > 0; })) << "the press said nothing";
    auto* notice = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0));
    ASSERT_NE (notice, nullptr);
    EXPECT_EQ (notice->getName(), "No free LFO");
    EXPECT_FALSE (block->isAnimating());
    EXPECT_EQ (f->processor.editHistory().undoCount(), steps) << "a press that changed nothing left an undo step";
    EXPECT_EQ (routings, routingsBefore);

    ASSERT_TRUE (until ([&] { return notice->isShowing() && nativeWindowOf (*notice) != 0; }));
    ASSERT_EQ (giveKeysTo (nativeWindowOf (*notice)), "");
    ASSERT_EQ (xserver::pressKey ("Return", false), "");
    EXPECT_TRUE (until ([&] { return modal.getNumModalComponents() == 0; })) << "the notice did not close with Return";
}
