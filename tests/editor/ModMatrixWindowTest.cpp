// The expanded matrix in a real window, used with the X server's pointer
// and keys: it shows every routing, and Escape or its "Close" button gives
// the page back.

#include "EditorWindow.h"

#include <cmath>

#include "editor/controls/ModSourceInfo.h"
#include "editor/matrix/ModMatrixSection.h"
#include "editor/shell/AdvancedEditorContent.h"

using namespace plumora;
namespace xserver = plumora::test::xserver;

namespace
{
using ExpandedMatrix = test::EditorInAWindow;
} // namespace

// Both passes run on the same page, so the second expand also checks that the first close left the
// matrix able to open again.
TEST_F (ExpandedMatrix, ShowsEveryRoutingAndClosesWithEscapeOrItsButton)
{
    auto* page = dynamic_cast<AdvancedEditorContent*> (f->editor->page());
    ASSERT_NE (page, nullptr);
    auto& section = page->matrixSection();
    auto& grid = section.grid();
    ASSERT_EQ (giveKeys(), "");
    // The count is read only when "First Light" is the current preset; any other preset yields -1
    // and fails the next assertion, so the test needs that preset loaded with routings the compact
    // grid hides.
    const auto routings = f->processor.presets().getCurrentPresetName() == "First Light" ? grid.hiddenRoutingCount() : -1;
    ASSERT_GT (routings, 0) << "First Light no longer has routings the compact grid cannot show";

    for (const bool byEscape : { true, false })
    {
        SCOPED_TRACE (byEscape ? "closed with Escape" : "closed with its button");
        ASSERT_EQ (click (section.expandButton()), "");
        ASSERT_TRUE (until ([&] { return page->isMatrixExpanded(); })) << "the [+] did not expand the matrix";
        EXPECT_EQ (grid.hiddenRoutingCount(), 0);
        EXPECT_EQ (section.expandButton().getButtonText(), "Close");

        // Every routing's dot (or ring) is drawn in its cell, in its source's colour.
        const auto picture = grid.createComponentSnapshot (grid.getLocalBounds(), true, 1.0f);
        // cellShows scans every pixel of the cell and succeeds on the first one whose red, green
        // and blue each differ from the colour by at most 23; for example, colour (200, 100, 50)
        // matches pixel (210, 90, 60), so blending at a dot's edge still counts.
        const auto cellShows = [picture] (juce::Rectangle<int> cell, juce::Colour colour)
        {
            for (int y = cell.getY(); y < cell.getBottom(); ++y)
                for (int x = cell.getX(); x < cell.getRight(); ++x)
                {
                    const auto p = picture.getPixelAt (x, y);
                    if (std::abs (p.getRed() - colour.getRed()) < 24 && std::abs (p.getGreen() - colour.getGreen()) < 24
                        && std::abs (p.getBlue() - colour.getBlue()) < 24)
                        return true;
                }
            return false;
        };
        for (const auto& routing : f->processor.engine().modMatrix().routings())
        {
            int column = -1;
            // The column is the shown column whose target equals the routing's target; if several
            // matched, the last one would win.
            for (int c = 0; c < grid.shownColumnCount(); ++c)
                if (static_cast<int> (grid.targetOf (c)) == routing.target)
                    column = c;
            ASSERT_GE (column, 0) << "no column for target " << routing.target;
            // Rows are indexed by the source's enum value, so the routing's cell sits at row =
            // source and column = the one just found.
            EXPECT_TRUE (cellShows (grid.geometry().cellBounds (static_cast<int> (routing.source), column), modSourceColour (routing.source)))
                << modSourceShortName (routing.source) << " to target " << routing.target << " has no dot";
        }

        // The first pass closes with Escape through the X server; the second pass clicks the same
        // button, which now reads "Close".
        ASSERT_EQ (byEscape ? xserver::pressKey ("Escape", false) : click (section.expandButton()), "");
        EXPECT_TRUE (until ([&] { return ! page->isMatrixExpanded(); })) << "the expanded matrix stayed";
        EXPECT_TRUE (page->section (AdvancedEditorContent::oscillator).isShowing());
        EXPECT_EQ (section.expandButton().getButtonText(), "[+]");
    }
}
