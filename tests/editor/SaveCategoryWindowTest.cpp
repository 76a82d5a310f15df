// The category a save dialog suggests, opened with the pointer in a real
// window on both pages: the kind of sound the page holds (a bass is not a
// pad), from the preset it was loaded from or the timbre chosen after.

#include "EditorWindow.h"

#include "editor/presets/PresetSection.h"
#include "editor/shell/SimpleEditorContent.h"
#include "editor/simple/TimbreLibrary.h"

using namespace plumora;

namespace
{
struct SaveCategory : test::EditorInAWindow
{
    // Returns the topmost modal component if it is an AlertWindow, otherwise null.
    static juce::AlertWindow* openBox()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        return modal.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0)) : nullptr;
    }

    // Presses Save and reads the dialog's category; the dialog is closed again.
    juce::String suggestedBy (juce::Button& save)
    {
        // click returns an error message, empty on success; a failed click or a dialog that never
        // shows yields "(no dialog)", which the expectations then report as a mismatch.
        if (click (save) != "" || ! until ([] { return openBox() != nullptr && openBox()->isShowing(); }))
            return "(no dialog)";
        auto* box = openBox();
        auto* category = box->getComboBoxComponent ("category");
        const auto shown = category != nullptr ? category->getText() : juce::String ("(no category)");
        // Waiting for the dialog to disappear keeps the next call from reading this dialog again.
        box->exitModalState (0);
        until ([] { return openBox() == nullptr; });
        return shown;
    }
};

struct SaveCategoryOnTheSimplePage : SaveCategory
{
    // Opens the fixture's window on the page the test then casts to SimpleEditorContent.
    SaveCategoryOnTheSimplePage() { pageShown = 1; }
};
} // namespace

TEST_F (SaveCategory, TheProPagesDialogSuggestsTheLoadedPresetsCategory)
{
    auto* bar = find<PresetSection> (*f->editor);
    ASSERT_NE (bar, nullptr);
    // Each preset paired with the category the dialog should suggest after loading it.
    const std::pair<const char*, const char*> cases[] = { { "Analog Bass", "Bass" }, { "First Light", "Keys" }, { "Screaming Lead", "Lead" } };
    for (const auto& [preset, category] : cases)
    {
        ASSERT_TRUE (f->processor.presets().loadPresetByName (preset));
        EXPECT_EQ (suggestedBy (bar->saveButton()), category) << "after loading " << preset;
    }
}

TEST_F (SaveCategoryOnTheSimplePage, TheDialogFollowsThePresetAndThenTheTimbreChosen)
{
    auto* page = dynamic_cast<SimpleEditorContent*> (f->editor->page());
    ASSERT_NE (page, nullptr);
    ASSERT_TRUE (f->processor.presets().loadPresetByName ("Deep Sub"));
    // The preset's timbre is selected asynchronously, so the dialog is opened only once it shows.
    ASSERT_TRUE (until ([&] { return page->timbreLibrary().selectedTimbre() != nullptr; })) << "the preset's timbre is not shown";
    EXPECT_EQ (suggestedBy (page->saveButton()), "Bass");

    const std::pair<const char*, const char*> timbres[] = { { "Texture", "Texture" }, { "FM Bass", "Bass" }, { "Keys", "Keys" } };
    for (const auto& [timbreCategory, category] : timbres)
    {
        auto& library = page->timbreLibrary();
        const auto clickAt = [&] (juce::Rectangle<float> area)
        {
            const auto at = pointIn (library, area.getCentre().roundToInt());
            return test::xserver::click (window, at.x, at.y);
        };
        // Clicks the category buttons in order, waiting after each for the selection to take, and
        // stops as soon as the wanted category is selected.
        for (std::size_t i = 0; i < library.currentLayout().categoryButtons.size() && library.selectedCategoryName() != timbreCategory; ++i)
        {
            ASSERT_EQ (clickAt (library.currentLayout().categoryButtons[i]), "");
            until ([&, i] { return library.selectedCategoryIndex() == static_cast<int> (i); });
        }
        ASSERT_EQ (library.selectedCategoryName(), timbreCategory);
        ASSERT_FALSE (library.currentLayout().tiles.empty());
        // Clicks the first tile of the chosen category, selecting a timbre whose category the
        // dialog should then suggest.
        ASSERT_EQ (clickAt (library.currentLayout().tiles.front()), "");
        ASSERT_TRUE (until ([&] { return library.selectedTimbre() != nullptr; })) << "the click chose no " << timbreCategory << " timbre";
        EXPECT_EQ (suggestedBy (page->saveButton()), category) << "with a timbre of " << timbreCategory;
    }
}
