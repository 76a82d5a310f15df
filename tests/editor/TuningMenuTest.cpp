// The top bar's tuning button in the real editor: where it sits on both
// pages, its name, its menu, real files chosen from a temporary folder, the
// message a bad file gives, and each change as one undoable step.

#include "EditorTestSupport.h"

#include "processor/EditHistory.h"

#include <gtest/gtest.h>

using namespace plumora;

namespace
{
// Fixture with one editor on its default page; the button reference points into that editor, so it
// is only valid while the fixture lives.
struct TuningMenu : testing::Test
{
    test::EditorFixture f;
    PlumoraAudioProcessor& processor = f.processor;
    TuningButton& button = f.editor->tuningButton();
};
} // namespace

namespace
{
struct TuningFolder
{
    // A fresh Uuid in the folder's name keeps each test's files apart from any other run's, and
    // the destructor deletes the folder with everything written into it.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plumora-tuning-" + juce::Uuid().toString());
    TuningFolder() { folder.createDirectory(); }
    ~TuningFolder() { folder.deleteRecursively(); }

    // Writes the text into the folder under the given name, replacing any earlier file, and
    // returns the file so the test can hand it to the button.
    juce::File write (const char* name, const char* text)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }
};
} // namespace

// In the top bar on both pages, between the centred title and Undo.
TEST_F (TuningMenu, ButtonShowsTheTuningAndTheMenuOffersItsActions)
{
    for (const int page : { 0, 1 })
    {
        // A fresh fixture is built for each page, so each top bar is laid out from the start
        // rather than carried over from a switch.
        test::EditorFixture shown (page);
        auto& onPage = shown.editor->tuningButton();
        EXPECT_TRUE (onPage.isVisible());
        EXPECT_EQ (onPage.getButtonText(), "Tuning: 12-TET");
        EXPECT_EQ (onPage.getTitle(), "Tuning");
        const auto bounds = onPage.getBounds();
        EXPECT_LT (bounds.getBottom(), 44) << "in the top bar";
        // The title is centred, so half the editor's width plus 60 px is the margin the button
        // must stay right of.
        EXPECT_GT (bounds.getX(), shown.editor->getWidth() / 2 + 60) << "clear of the title";
        EXPECT_LE (bounds.getRight(), shown.editor->undoButton().getX());
    }

    // The menu is flattened to one string: section headers in brackets, disabled items marked
    // "(off)". Reset is off because the tuning is already 12-TET.
    const auto menu = button.menu();
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isSectionHeader ? "[" + it.getItem().text + "]" : it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));
    EXPECT_EQ (items.joinIntoString ("|"), "[Tuning: 12-TET]|Load Scale...|Load Keyboard Mapping...|Reset to 12-TET (off)");

    // A change made elsewhere (a restored project) shows at the next tick.
    ASSERT_EQ (processor.tuning().apply ({ "19-EDO\n1\n63.157895\n", "19edo.scl", "", "" }), "");
    // The tuning is applied straight to the processor, not through the button, so only a timer
    // tick updates the button's text.
    f.editor->timerCallback();
    EXPECT_EQ (button.getButtonText(), "Tuning: 19edo");
}

TEST_F (TuningMenu, ChosenFilesPlayAndEachIsOneUndoableStep)
{
    TuningFolder files;
    const auto scale = files.write ("bohlen-pierce.scl", "! a tritave scale\nBohlen-Pierce\n13\n"
                                                         "146.3\n292.6\n438.9\n585.2\n731.5\n877.8\n1024.1\n1170.4\n"
                                                         "1316.7\n1463.0\n1609.3\n1755.6\n3/1\n");
    const auto keymap = files.write ("a440.kbm", "0\n0\n127\n60\n69\n440\n0\n");
    auto& history = processor.editHistory();
    const auto stepsBefore = history.undoCount();

    button.fileChosen (scale, TuningPart::scale);
    button.fileChosen (keymap, TuningPart::keymap);
    EXPECT_EQ (button.getButtonText(), "Tuning: bohlen-pierce + a440");
    // Key 69 at 440 Hz; key 82 is thirteen keys up, where the 13-note scale's last degree, 3/1,
    // gives three times 440.
    EXPECT_EQ (processor.engine().tuning()->table().frequencyHz[69], 440.0f);
    EXPECT_NEAR (processor.engine().tuning()->table().frequencyHz[82] / 440.0f, 3.0f, 1e-4f) << "13 keys a tritave";
    // Two files chosen give two undo steps, named for the part each one changed, with the newest
    // first.
    EXPECT_EQ (history.undoCount(), stepsBefore + 2);
    EXPECT_EQ (history.nextUndoName(), "Load Keyboard Mapping") << "the step names the part it changed";
    EXPECT_EQ (f.editor->undoButton().getTooltip(), "Undo Load Keyboard Mapping");

    ASSERT_TRUE (history.undo());
    EXPECT_EQ (history.nextUndoName(), "Load Scale");
    // Undo changes the processor, not the button, so refresh makes it read the tuning again before
    // its text is checked.
    button.refresh();
    EXPECT_EQ (button.getButtonText(), "Tuning: bohlen-pierce");
    EXPECT_TRUE (processor.tuning().files().keymapText.empty());
    ASSERT_TRUE (history.redo());

    // Reset restores the standard table and is itself one undoable step; undoing it brings back
    // both files' names.
    button.itemChosen (TuningButton::resetTuning);
    EXPECT_EQ (button.getButtonText(), "Tuning: 12-TET");
    EXPECT_EQ (processor.engine().tuning()->table().frequencyHz, TuningTable::standard().frequencyHz);
    EXPECT_EQ (history.nextUndoName(), "Reset Tuning");
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (processor.tuning().displayName(), "bohlen-pierce + a440");
}

TEST_F (TuningMenu, ABadFileSaysWhichLineAndKeepsTheTuning)
{
    TuningFolder files;
    const auto good = files.write ("19edo.scl", "19-EDO\n1\n63.157895\n");
    const auto bad = files.write ("broken.scl", "! broken\nBroken\n3\n100.0\n3/0\n2/1\n");
    juce::StringArray shown;
    // Messages are collected as "title: text" instead of being shown, so the test can read exactly
    // what the user would see.
    button.showMessage = [&shown] (const juce::String& title, const juce::String& text) { shown.add (title + ": " + text); };
    button.fileChosen (good, TuningPart::scale);
    // Counted after the good file loads, so only a change made by the bad file could alter this
    // number.
    const auto steps = processor.editHistory().undoCount();

    button.fileChosen (bad, TuningPart::scale);
    ASSERT_EQ (shown.size(), 1);
    EXPECT_EQ (shown[0], "Scale not loaded: broken.scl: line 5: ratio \"3/0\" has a zero in it\nThe tuning stays 19edo.");
    EXPECT_EQ (button.getButtonText(), "Tuning: 19edo");
    EXPECT_EQ (processor.tuning().files().scaleName, "19edo.scl");
    EXPECT_EQ (processor.editHistory().undoCount(), steps) << "nothing changed, nothing to undo";

    // A file that does not exist is also reported by name, under the keyboard-mapping title.
    button.fileChosen (files.folder.getChildFile ("missing.kbm"), TuningPart::keymap);
    ASSERT_EQ (shown.size(), 2);
    EXPECT_TRUE (shown[1].startsWith ("Keyboard mapping not loaded: missing.kbm: no such file")) << shown[1];
}
