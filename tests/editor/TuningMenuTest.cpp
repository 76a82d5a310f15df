// The master section's tuning button on the real processor: its name, its
// menu, real files chosen from a temporary folder, the message a bad file
// gives, and each change as one undoable step.

#include "SectionTestSupport.h"

#include "editor/sections/MasterSection.h"
#include "processor/EditHistory.h"

using namespace plumora;
using TuningMenu = test::SectionFixture;

namespace
{
struct TuningFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plumora-tuning-" + juce::Uuid().toString());
    TuningFolder() { folder.createDirectory(); }
    ~TuningFolder() { folder.deleteRecursively(); }

    juce::File write (const char* name, const char* text)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return file;
    }
};
} // namespace

TEST_F (TuningMenu, ButtonShowsTheTuningAndTheMenuOffersItsActions)
{
    MasterSection master (context);
    master.setBounds (0, 0, 100, 178);
    EXPECT_EQ (master.tuningButton().getButtonText(), "12-TET");
    EXPECT_EQ (master.tuningButton().getTitle(), "Tuning");
    EXPECT_TRUE (juce::Rectangle<int> (40, 0, 60, 16).contains (master.tuningButton().getBounds()))
        << "in the header, right of its name: " << master.tuningButton().getBounds().toString();
    EXPECT_FALSE (master.tuningButton().getBounds().intersects (master.modWheel().getBounds()));

    const auto menu = master.tuningMenu();
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isSectionHeader ? "[" + it.getItem().text + "]" : it.getItem().text + (it.getItem().isEnabled ? "" : " (off)"));
    EXPECT_EQ (items.joinIntoString ("|"), "[Tuning: 12-TET]|Load Scale...|Load Keyboard Mapping...|Reset to 12-TET (off)");

    // A change made elsewhere (a restored project) shows at the next refresh.
    ASSERT_EQ (processor.tuning().apply ({ "19-EDO\n1\n63.157895\n", "19edo.scl", "", "" }), "");
    master.refresh();
    EXPECT_EQ (master.tuningButton().getButtonText(), "19edo");
}

TEST_F (TuningMenu, ChosenFilesPlayAndEachIsOneUndoableStep)
{
    TuningFolder files;
    const auto scale = files.write ("bohlen-pierce.scl", "! a tritave scale\nBohlen-Pierce\n13\n"
                                                         "146.3\n292.6\n438.9\n585.2\n731.5\n877.8\n1024.1\n1170.4\n"
                                                         "1316.7\n1463.0\n1609.3\n1755.6\n3/1\n");
    const auto keymap = files.write ("a440.kbm", "0\n0\n127\n60\n69\n440\n0\n");
    MasterSection master (context);
    auto& history = processor.editHistory();
    const auto stepsBefore = history.undoCount();

    master.tuningFileChosen (scale, TuningPart::scale);
    master.tuningFileChosen (keymap, TuningPart::keymap);
    EXPECT_EQ (master.tuningButton().getButtonText(), "bohlen-pierce + a440");
    EXPECT_EQ (processor.engine().tuning()->table().frequencyHz[69], 440.0f);
    EXPECT_NEAR (processor.engine().tuning()->table().frequencyHz[82] / 440.0f, 3.0f, 1e-4f) << "13 keys a tritave";
    EXPECT_EQ (history.undoCount(), stepsBefore + 2);
    EXPECT_EQ (history.nextUndoName(), "Tuning");

    ASSERT_TRUE (history.undo());
    master.refresh();
    EXPECT_EQ (master.tuningButton().getButtonText(), "bohlen-pierce");
    EXPECT_TRUE (processor.tuning().files().keymapText.empty());
    ASSERT_TRUE (history.redo());

    master.tuningItemChosen (MasterSection::resetTuning);
    EXPECT_EQ (master.tuningButton().getButtonText(), "12-TET");
    EXPECT_EQ (processor.engine().tuning()->table().frequencyHz, TuningTable::standard().frequencyHz);
    ASSERT_TRUE (history.undo());
    EXPECT_EQ (processor.tuning().displayName(), "bohlen-pierce + a440");
}

TEST_F (TuningMenu, ABadFileSaysWhichLineAndKeepsTheTuning)
{
    TuningFolder files;
    const auto good = files.write ("19edo.scl", "19-EDO\n1\n63.157895\n");
    const auto bad = files.write ("broken.scl", "! broken\nBroken\n3\n100.0\n3/0\n2/1\n");
    MasterSection master (context);
    juce::StringArray shown;
    master.showMessage = [&shown] (const juce::String& title, const juce::String& text) { shown.add (title + ": " + text); };
    master.tuningFileChosen (good, TuningPart::scale);
    const auto steps = processor.editHistory().undoCount();

    master.tuningFileChosen (bad, TuningPart::scale);
    ASSERT_EQ (shown.size(), 1);
    EXPECT_EQ (shown[0], "Scale not loaded: broken.scl: line 5: ratio \"3/0\" has a zero in it\nThe tuning stays 19edo.");
    EXPECT_EQ (master.tuningButton().getButtonText(), "19edo");
    EXPECT_EQ (processor.tuning().files().scaleName, "19edo.scl");
    EXPECT_EQ (processor.editHistory().undoCount(), steps) << "nothing changed, nothing to undo";

    master.tuningFileChosen (files.folder.getChildFile ("missing.kbm"), TuningPart::keymap);
    ASSERT_EQ (shown.size(), 2);
    EXPECT_TRUE (shown[1].startsWith ("Keyboard mapping not loaded: missing.kbm: no such file")) << shown[1];
}
