// The matrix grid and its section on a real processor: adding, removing and
// re-scaling routings by clicks, drags and typing, tooltips, expansion, a
// list changed under the grid, and edits while the audio thread renders.

#include "EditorTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/DrySound.h"

#include "editor/controls/ModSourceInfo.h"
#include "editor/matrix/ModMatrixGrid.h"
#include "editor/matrix/ModMatrixSection.h"
#include "editor/shell/AdvancedEditorContent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace plumora;

namespace
{
// Drives ModMatrixGrid with direct mouse and timer calls on a real processor loaded with the dry
// "Init" sound, and reads the result back through the EditorContext's routing list. Rows stand for
// modulation sources, indexed by casting ModSourceID to int, and columns stand for targets in the
// order ModMatrixGrid::columns() gives. The helpers end each gesture with timerCallback, because
// removing a dot waits for a possible second click and acts only when that wait runs out. Other
// tests check geometry, snapshot pixels, tooltips, the expand button's layout and the compact
// grid's hidden-routing count, and one runs processBlock on a second thread while the grid is
// edited.
constexpr int kEnv1 = static_cast<int> (ModSourceID::modenv1);
constexpr int kVel = static_cast<int> (ModSourceID::velocity);
constexpr int kAftertouch = static_cast<int> (ModSourceID::aftertouch);
// Column 10 is filt_cutoff, which CellsAndMarginsFollowTheGridsSize checks.
constexpr int kCutoffColumn = 10;
constexpr int kPanColumn = 6;

struct GridFixture : testing::Test
{
    PlumoraAudioProcessor processor;
    EditorContext context { processor };
    ModMatrixSection section { context };
    ModMatrixGrid& grid = section.grid();

    GridFixture()
    {
        processor.prepareToPlay (48000.0, 512);
        test::loadDryDefaults (processor, "Init");
        // The grid ends up at (2, 16) inside the section, with a size of 392 x 160.
        section.setBounds (0, 0, 396, 178); // as on the PRO page: the grid is 392 x 160
        // Brings the grid up to date with the routings loaded above.
        grid.refresh();
    }

    // Reads the context's list on every call, so each check sees the state after the last action
    // and not an earlier copy.
    const std::vector<ModRouting>& routings() { return context.routings(); }

    // A cell's centre in grid coordinates; the row is a source index and the column a target
    // index.
    juce::Point<float> centreOf (int row, int column) { return grid.geometry().cellBounds (row, column).toFloat().getCentre(); }

    void press (int row, int column, juce::ModifierKeys mods = {})
    {
        const auto at = centreOf (row, column);
        grid.mouseDown (test::mouseEvent (grid, at, mods, at));
    }

    // A click: press and release, and the wait for a second click running out.
    void click (int row, int column)
    {
        const auto at = centreOf (row, column);
        grid.mouseDown (test::mouseEvent (grid, at, {}, at));
        grid.mouseUp (test::mouseEvent (grid, at, {}, at));
        // Without this tick, a click on an existing dot would leave its removal pending and the
        // routing in place.
        grid.timerCallback();
    }

    void dragDepth (int row, int column, float pixelsUp, juce::ModifierKeys mods = {})
    {
        const auto at = centreOf (row, column);
        grid.mouseDown (test::mouseEvent (grid, at, mods, at));
        // Moves up in one-pixel steps, with the modifiers held on every step so that Shift applies
        // to the whole drag.
        for (float moved = 1.0f; moved <= pixelsUp; moved += 1.0f)
            grid.mouseDrag (test::mouseEvent (grid, at.translated (0.0f, -moved), mods, at, 1, true));
        grid.mouseUp (test::mouseEvent (grid, at.translated (0.0f, -pixelsUp), mods, at, 1, true));
        // Ends the second-click wait, so that a drag leaves no pending removal behind.
        grid.timerCallback();
    }
};
} // namespace

TEST_F (GridFixture, CellsAndMarginsFollowTheGridsSize)
{
    EXPECT_EQ (grid.getBounds(), juce::Rectangle<int> (2, 16, 392, 160));
    const auto small = grid.geometry();
    // At 392 x 160 the margins are 40 pixels and cells 10, so the cutoff column starts at x = 40 +
    // 10 * 10 = 140.
    EXPECT_EQ (small.left, 40);
    EXPECT_EQ (small.top, 40);
    EXPECT_EQ (small.cell, 10);

    grid.setSize (1192, 714); // expanded
    const auto large = grid.geometry();
    // Expanded, the margins grow to 119 and cells to 31.
    EXPECT_EQ (large.left, 119);
    EXPECT_EQ (large.top, 119);
    EXPECT_EQ (large.cell, 31);
    EXPECT_EQ (ModMatrixGrid::columns()[kCutoffColumn], ParamID::filt_cutoff);
}

TEST_F (GridFixture, ClicksAddRoutingsWithTheirScopeAndRemoveThem)
{
    click (kEnv1, kCutoffColumn);
    ASSERT_EQ (routings().size(), 1u);
    EXPECT_EQ (routings()[0].source, ModSourceID::modenv1);
    EXPECT_EQ (routings()[0].target, index (ParamID::filt_cutoff));
    // A click adds with depth 0.5 and no audio rate.
    EXPECT_EQ (routings()[0].depth, 0.5f);
    // The scope follows the source: Env1 gets per_voice, aftertouch global and velocity
    // per_note_capture.
    EXPECT_EQ (routings()[0].scope, ModScope::per_voice);
    EXPECT_FALSE (routings()[0].audioRate);

    click (kAftertouch, kPanColumn);
    click (kVel, kCutoffColumn);
    ASSERT_EQ (routings().size(), 3u);
    EXPECT_EQ (routings()[1].scope, ModScope::global);
    EXPECT_EQ (routings()[2].scope, ModScope::per_note_capture);

    click (kEnv1, kCutoffColumn);
    ASSERT_EQ (routings().size(), 2u) << "a click on a dot removes it";
    // The remaining routings keep their order after the removal.
    EXPECT_EQ (routings()[0].source, ModSourceID::aftertouch);

    // The header bands and the space past the last row do nothing.
    for (const auto at : { juce::Point<float> (39.0f, 100.0f), juce::Point<float> (100.0f, 39.0f), juce::Point<float> (5.0f, 5.0f) })
        grid.mouseDown (test::mouseEvent (grid, at, {}, at));
    EXPECT_EQ (routings().size(), 2u);
}

// A routing from an LFO that cannot move (its own depth 0, as LFO2 to LFO4
// start) brings the LFO's depth to 50 %, so the click does something; an LFO
// that moves already keeps its depth, and loading a sound changes nothing.
TEST_F (GridFixture, ARoutingFromAStillLfoSetsItMoving)
{
    // Reads the parameter's raw value directly from the processor's parameter tree.
    auto lfoDepth = [this] (ParamID id) { return processor.parameters().getRawParameterValue (parameterSpec (id).id)->load(); };
    ASSERT_EQ (lfoDepth (ParamID::lfo2_depth), 0.0f);
    // Added through the context and not the grid; the LFO2 depth rises from 0 to 0.5 as a side
    // effect.
    context.addRouting (ModSourceID::lfo2, ParamID::filt_cutoff, 0.5f, ModScope::global);
    EXPECT_FLOAT_EQ (lfoDepth (ParamID::lfo2_depth), 0.5f);

    // LFO3 is given a depth of 0.2 first, so it already moves before its routing is added.
    processor.parameters().getParameter ("lfo3_depth")->setValueNotifyingHost (0.2f);
    context.addRouting (ModSourceID::lfo3, ParamID::filt_cutoff, 0.5f, ModScope::global);
    EXPECT_FLOAT_EQ (lfoDepth (ParamID::lfo3_depth), 0.2f) << "a moving LFO keeps its depth";

    context.addRouting (ModSourceID::modenv2, ParamID::filt_cutoff, 0.5f, ModScope::per_voice);
    EXPECT_EQ (lfoDepth (ParamID::lfo4_depth), 0.0f) << "another source touches no LFO";
}

TEST_F (GridFixture, DotsShowDepthAndSignInTheSourcesColour)
{
    // Expanded to 31-pixel cells, so that the rim and the dot edges can be probed pixel by pixel.
    grid.setSize (1192, 714);
    context.addRouting (ModSourceID::lfo1, ParamID::filt_cutoff, 1.0f, ModScope::global);
    context.addRouting (ModSourceID::modenv1, ParamID::filt_cutoff, -1.0f, ModScope::per_voice);
    context.addRouting (ModSourceID::velocity, ParamID::master_vol, 0.01f, ModScope::per_note_capture);
    context.addRouting (ModSourceID::lfo2, ParamID::amp_attack, 0.5f, ModScope::global); // no column: not drawn, no harm
    grid.refresh();
    const auto picture = grid.createComponentSnapshot (grid.getLocalBounds(), true, 1.0f);
    // Reads the snapshot at the rounded cell centre, optionally shifted to the right by dx.
    const auto pixel = [&] (int row, int column, float dx = 0.0f)
    {
        const auto c = centreOf (row, column).translated (dx, 0.0f);
        return picture.getPixelAt (juce::roundToInt (c.x), juce::roundToInt (c.y));
    };
    // Within antialiasing of the source's colour.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        // Here each channel must be within 60 on its own, unlike ringPixels' summed distance.
        return std::abs (a.getRed() - b.getRed()) < 60 && std::abs (a.getGreen() - b.getGreen()) < 60 && std::abs (a.getBlue() - b.getBlue()) < 60;
    };
    // Depth 1 draws a full dot whose centre is exactly the source colour.
    EXPECT_EQ (pixel (0, kCutoffColumn), modSourceColour (ModSourceID::lfo1)) << "a full dot";
    EXPECT_FALSE (near (pixel (kEnv1, kCutoffColumn), modSourceColour (ModSourceID::modenv1))) << "a negative depth is a ring: hollow";
    // 12.5 pixels right of the centre falls on the ring of a depth -1 routing.
    EXPECT_TRUE (near (pixel (kEnv1, kCutoffColumn, 12.5f), modSourceColour (ModSourceID::modenv1))) << "its rim";
    // Column 20 holds master_vol; depth 0.01 still colours the centre.
    EXPECT_TRUE (near (pixel (kVel, 20), modSourceColour (ModSourceID::velocity))) << "even a tiny depth shows a 5-pixel dot";
    // Three pixels out is already past that small dot's edge.
    EXPECT_FALSE (near (pixel (kVel, 20, 3.0f), modSourceColour (ModSourceID::velocity)));
}

TEST_F (GridFixture, DraggingADotChangesItsDepthAndNothingElse)
{
    context.addRouting (ModSourceID::lfo1, ParamID::filt_cutoff, 0.5f, ModScope::global);
    context.addRouting (ModSourceID::lfo2, ParamID::filt_cutoff, 0.5f, ModScope::global);
    grid.refresh();

    // Row 1 is LFO2; 30 pixels up takes 0.5 to 0.8, 0.01 per pixel.
    dragDepth (1, kCutoffColumn, 30.0f);
    ASSERT_EQ (routings().size(), 2u) << "a drag is not a click: nothing removed";
    EXPECT_NEAR (routings()[1].depth, 0.8f, 1e-5);
    EXPECT_EQ (routings()[0].depth, 0.5f);

    dragDepth (1, kCutoffColumn, 30.0f, juce::ModifierKeys::shiftModifier);
    // With Shift, the same 30 pixels add 0.03, 0.001 per pixel.
    EXPECT_NEAR (routings()[1].depth, 0.83f, 1e-5) << "Shift drags finely";
    dragDepth (1, kCutoffColumn, 500.0f);
    // A 500-pixel drag stops at 1.
    EXPECT_EQ (routings()[1].depth, 1.0f) << "limited to 1";
}

TEST_F (GridFixture, ADoubleClickTypesADepth)
{
    context.addRouting (ModSourceID::lfo1, ParamID::filt_cutoff, 0.5f, ModScope::global);
    grid.refresh();
    const auto at = centreOf (0, kCutoffColumn);
    const auto typeDepth = [&] (const char* text)
    {
        // A first click, then a second press and release with click count 2, then the double-click
        // itself, as a mouse would deliver them.
        grid.mouseDown (test::mouseEvent (grid, at, {}, at));
        grid.mouseUp (test::mouseEvent (grid, at, {}, at));
        grid.mouseDown (test::mouseEvent (grid, at, {}, at, 2));
        grid.mouseUp (test::mouseEvent (grid, at, {}, at, 2));
        grid.mouseDoubleClick (test::mouseEvent (grid, at, {}, at, 2));
        grid.timerCallback(); // the wait for a second click ends: no removal
        ASSERT_NE (grid.depthEditor(), nullptr);
        grid.depthEditor()->setText (text);
        // Return commits whatever text is in the editor.
        grid.depthEditor()->onReturnKey();
    };
    typeDepth ("-0.3");
    ASSERT_EQ (routings().size(), 1u);
    EXPECT_FLOAT_EQ (routings()[0].depth, -0.3f);
    typeDepth ("lots");
    // Text that is not a number leaves the depth as it was.
    EXPECT_FLOAT_EQ (routings()[0].depth, -0.3f);
    typeDepth ("3");
    // A typed depth of 3 is clamped to 1.
    EXPECT_FLOAT_EQ (routings()[0].depth, 1.0f);
}

TEST_F (GridFixture, TooltipsExplainTargetsSourcesAndCells)
{
    context.addRouting (ModSourceID::modenv1, ParamID::filt_cutoff, 0.5f, ModScope::per_voice);
    grid.refresh();
    const auto g = grid.geometry();
    const auto cell = [&] (int row, int column) { return centreOf (row, column).toInt(); };
    // A point in the top band over the cutoff column; the tooltip names the target with its range.
    EXPECT_EQ (grid.tooltipAt ({ g.left + kCutoffColumn * g.cell + 2, 10 }), "Target: Filter Cutoff (20.00 - 20000.00)");
    // The left band over the velocity row gives the source's short name and its description.
    EXPECT_EQ (grid.tooltipAt ({ 10, g.top + kVel * g.cell + 2 }), "Vel: " + modSourceDescription (ModSourceID::velocity));
    EXPECT_TRUE (modSourceDescription (ModSourceID::velocity).startsWith ("MIDI note velocity (0-1). Sampled at note-on"));
    // The corner has no tooltip.
    EXPECT_EQ (grid.tooltipAt ({ 10, 10 }), "");
    // Built from UTF-8 bytes so that the non-ASCII characters compare equal to the grid's
    // juce::String.
    EXPECT_EQ (grid.tooltipAt (cell (kEnv1, kCutoffColumn)),
               juce::String (juce::CharPointer_UTF8 ("Env1 \xe2\x86\x92 Filter Cutoff  (depth 0.50) \xe2\x80\x94 click to remove")));
    EXPECT_EQ (grid.tooltipAt (cell (0, 0)),
               juce::String (juce::CharPointer_UTF8 ("LFO1 \xe2\x86\x92 Osc1 WT Pos  \xe2\x80\x94 click to add routing")));
}

TEST_F (GridFixture, AClickActsOnTheRoutingsThereNowNotOnAStaleCopy)
{
    context.addRouting (ModSourceID::lfo1, ParamID::filt_cutoff, 0.5f, ModScope::global);
    grid.refresh();
    // The list is cleared on the engine's mod matrix after the refresh, so the grid's drawn state
    // is out of date.
    processor.engine().modMatrix().replaceRoutings ({}); // a preset load between refresh and click
    click (0, kCutoffColumn);
    // The click sees the empty list and adds instead of removing the dot it last drew.
    ASSERT_EQ (routings().size(), 1u) << "nothing there now: the click adds";

    // A removal waiting for a second click finds its routing moved.
    const auto at = centreOf (0, kCutoffColumn);
    grid.mouseDown (test::mouseEvent (grid, at, {}, at));
    grid.mouseUp (test::mouseEvent (grid, at, {}, at));
    // While the removal of LFO1 to cutoff is pending, that routing moves from index 0 to index 1
    // behind a new one.
    processor.engine().modMatrix().replaceRoutings ({ { ModSourceID::lfo3, index (ParamID::osc1_pan), 0.2f, ModScope::global, false },
                                                      { ModSourceID::lfo1, index (ParamID::filt_cutoff), 0.5f, ModScope::global, false } });
    // The removal finds the LFO1 routing where it is now, so LFO3 is the one left.
    grid.timerCallback();
    ASSERT_EQ (routings().size(), 1u);
    EXPECT_EQ (routings()[0].source, ModSourceID::lfo3) << "the right one went";
}

TEST_F (GridFixture, HundredsOfRoutingsStayCorrect)
{
    // 300 routings over every source and the first 25 columns, pairs repeating; duplicates are
    // kept, as the count of 299 below shows.
    for (int i = 0; i < 300; ++i)
        context.addRouting (static_cast<ModSourceID> (i % kNumModSources), ModMatrixGrid::columns()[static_cast<std::size_t> (i % 25)], 0.5f,
                            ModScope::global);
    grid.refresh();
    // Drawing that many dots must still give a picture.
    EXPECT_FALSE (grid.createComponentSnapshot (grid.getLocalBounds()).isNull());
    click (0, 0); // LFO1 -> column 0 exists: removes the first of them
    // Exactly one routing goes, not every duplicate of the pair.
    EXPECT_EQ (routings().size(), 299u);
}

TEST (ModMatrixSection, TheExpandButtonGivesTheMatrixThePageAndBack)
{
    test::EditorFixture f;
    auto* page = dynamic_cast<AdvancedEditorContent*> (f.editor->page());
    ASSERT_NE (page, nullptr);
    auto& section = page->matrixSection();
    EXPECT_EQ (section.expandButton().getButtonText(), "[+]");
    // Compact, the button sits at the section's top right as "[+]".
    EXPECT_EQ (section.expandButton().getBounds(), juce::Rectangle<int> (370, 2, 24, 14));

    // onClick is called directly, without a mouse event.
    section.expandButton().onClick();
    EXPECT_EQ (section.expandButton().getButtonText(), "Close");
    EXPECT_GE (section.expandButton().getWidth(), 60) << "the way back is a button one finds";
    EXPECT_GE (section.expandButton().getHeight(), 20);
    EXPECT_TRUE (page->isMatrixExpanded());
    // Expanded, the section covers the page from (2, 2), and the other sections are hidden.
    EXPECT_EQ (section.getBounds(), juce::Rectangle<int> (2, 2, 1196, 732));
    EXPECT_FALSE (page->section (AdvancedEditorContent::oscillator).isVisible());

    section.expandButton().onClick();
    EXPECT_EQ (section.expandButton().getButtonText(), "[+]");
    EXPECT_FALSE (page->isMatrixExpanded());
    // Closing puts the section back at its compact place on the page.
    EXPECT_EQ (section.getBounds(), juce::Rectangle<int> (801, 260, 396, 178));
}

// Grid clicks and depth drags on the message thread while the audio thread
// renders a chord: the output stays finite and the audio thread allocates
// nothing, whatever the edits hand over.
TEST_F (GridFixture, EditsWhileTheAudioThreadRendersStaySafe)
{
    std::atomic<bool> running { true };
    std::atomic<std::size_t> audioAllocations { 0 };
    std::atomic<bool> finite { true };
    // The first block plays the chord's note-ons at sample 0 and is not counted; only the blocks
    // after it, with no MIDI, are measured.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer chord;
        for (const int note : { 48, 52, 55, 59 })
            chord.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        processor.processBlock (buffer, chord);
        while (running)
        {
            juce::MidiBuffer none;
            // Counts the allocations made during this one block on the audio thread.
            test::ScopedAllocationCounter allocations;
            processor.processBlock (buffer, none);
            audioAllocations += allocations.count();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    finite = finite && std::isfinite (buffer.getSample (c, i));
        }
    });
    for (int round = 0; round < 200; ++round)
    {
        // 200 rounds of clicks cycling over rows and columns, adding and removing routings while
        // audio runs.
        click (round % ModMatrixGrid::rowCount, round % ModMatrixGrid::columnCount);
        if (! routings().empty())
            dragDepth (static_cast<int> (routings().back().source), round % ModMatrixGrid::columnCount, 10.0f);
    }
    running = false;
    // Joined before the atomics are read, so every block's results are in.
    audio.join();
    EXPECT_TRUE (finite);
    EXPECT_EQ (audioAllocations.load(), 0u);
}

// A picture of the PRO page with the matrix expanded over three routings,
// kept in the build folder; each dot is drawn in its source's colour.
TEST (ModMatrixSection, ThePictureOfTheExpandedMatrixShowsEachRoutingInItsSourcesColour)
{
    test::EditorFixture f;
    test::loadDryDefaults (f.processor, "Init");
    auto* page = dynamic_cast<AdvancedEditorContent*> (f.editor->page());
    ASSERT_NE (page, nullptr);
    // A second context on the same processor; routings added through it reach the editor's grid.
    EditorContext context (f.processor);
    context.addRouting (ModSourceID::lfo2, ParamID::filt_cutoff, 0.8f, ModScope::global);
    context.addRouting (ModSourceID::modenv1, ParamID::osc1_wt_pos, 0.6f, ModScope::per_voice);
    context.addRouting (ModSourceID::velocity, ParamID::master_vol, 0.7f, ModScope::per_note_capture);
    page->matrixSection().expandButton().onClick();
    // A timer tick lets the editor pick up the routings and the expansion before the snapshot.
    f.editor->timerCallback();

    const auto picture = f.editor->createComponentSnapshot (f.editor->getLocalBounds(), true, 1.0f);
    const auto file = test::savePicture (picture, "editor-matrix-expanded.png");
    // Over 1000 bytes shows that a real image was written.
    EXPECT_GT (file.getSize(), 1000);

    auto& grid = page->matrixSection().grid();
    const auto dotColour = [&] (ModSourceID source, int column)
    {
        const auto centre = grid.geometry().cellBounds (static_cast<int> (source), column).getCentre();
        // Grid coordinates turned into editor coordinates, since the snapshot is of the whole
        // editor.
        const auto inEditor = f.editor->getLocalPoint (&grid, centre);
        return picture.getPixelAt (inEditor.x, inEditor.y);
    };
    EXPECT_EQ (dotColour (ModSourceID::lfo2, kCutoffColumn), modSourceColour (ModSourceID::lfo2));
    EXPECT_EQ (dotColour (ModSourceID::modenv1, 0), modSourceColour (ModSourceID::modenv1));
    EXPECT_EQ (dotColour (ModSourceID::velocity, 20), modSourceColour (ModSourceID::velocity));
    // LFO1 has no routing to cutoff here, so its cell must not carry LFO1's colour.
    EXPECT_NE (dotColour (ModSourceID::lfo1, kCutoffColumn), modSourceColour (ModSourceID::lfo1)) << "an empty cell";
}

// The compact grid has no room for every source's row, and some targets are
// no column; the routings it cannot show are counted in its corner, not
// silently left out. "First Light" has Chord to Reverb Mix and Bloom to WT
// Pos and to Stereo Width below the last row, and Velocity to Env1 Decay
// and Bloom to Stereo Width on targets without a column.
TEST (ModMatrixCompact, CountsTheRoutingsItCannotShow)
{
    test::EditorFixture f (0);
    auto* page = dynamic_cast<AdvancedEditorContent*> (f.editor->page());
    ASSERT_NE (page, nullptr);
    auto& grid = page->matrixSection().grid();
    // If the compact grid ever shows every row, the count checked below proves nothing.
    ASSERT_LT (grid.shownRows(), ModMatrixGrid::rowCount) << "the compact grid now shows every row: the count is moot";
    // Three routings sit below the last row and two have no column, but Bloom to Stereo Width is
    // in both groups, so 3 + 2 - 1 = 4.
    EXPECT_EQ (grid.hiddenRoutingCount(), 4);

    page->setMatrixExpanded (true);
    EXPECT_EQ (grid.shownRows(), ModMatrixGrid::rowCount);
    // Expanded, every row shows and the hidden count drops to 0.
    EXPECT_EQ (grid.hiddenRoutingCount(), 0) << "expanded, every routing has its cell";
    // The two targets without a column get one when expanded.
    EXPECT_EQ (grid.shownColumnCount(), ModMatrixGrid::columnCount + 2) << "Env1 Decay and Stereo Width join the columns";

    page->setMatrixExpanded (false);
    EXPECT_EQ (grid.shownColumnCount(), ModMatrixGrid::columnCount);
    // Compact again, the extra columns go and the same 4 routings are hidden.
    EXPECT_EQ (grid.hiddenRoutingCount(), 4);
}
