// Importing tables from the PRO page's oscillator section: the table menu's
// "Import..." and a file dropped on the frame display take the same road to
// the processor's importer; the menu then lists the imported table under
// its file's name, the display draws its frames and says when it is busy,
// and a refused file's reason reaches the editor's notice.

#include "SectionTestSupport.h"
#include "support/WavFiles.h"

#include "editor/sections/OscillatorSection.h"
#include "editor/sections/WavetableMenu.h"

#include <gtest/gtest.h>

using namespace plumora;

namespace
{
// The oscillator section laid out, and a file of four frames to import.
struct WavetableImportEditor : test::SectionFixture
{
    test::TemporaryFolder folder;
    OscillatorSection section { context };

    juce::File fourFrameFile (const juce::String& name);
    WavetableImportEditor() { section.setBounds (0, 0, 600, 220); }
};

void waitForImport (PlumoraAudioProcessor& processor)
{
    const auto until = juce::Time::getMillisecondCounter() + 20000;
    while ((processor.wavetableImporter().isImporting (0) || processor.wavetableImporter().isImporting (1))
           && juce::Time::getMillisecondCounter() < until)
    {
        test::deliverPendingMessages();
        juce::Thread::sleep (1);
    }
    test::deliverPendingMessages();
}

std::vector<float> fourFrames()
{
    std::vector<float> samples;
    for (int f = 0; f < 4; ++f)
    {
        const auto cycle = test::harmonicCycle (2048, { 1.0, 0.2 * f });
        samples.insert (samples.end(), cycle.begin(), cycle.end());
    }
    return samples;
}

juce::File WavetableImportEditor::fourFrameFile (const juce::String& name)
{
    const auto file = folder.file (name);
    EXPECT_TRUE (test::writeMonoWav (file, fourFrames()));
    return file;
}

juce::StringArray itemTexts (const juce::ComboBox& menu)
{
    juce::StringArray texts;
    for (int i = 0; i < menu.getNumItems(); ++i)
        texts.add (menu.getItemText (i));
    return texts;
}
} // namespace

TEST_F (WavetableImportEditor, ImportFromTheMenuListsTheTableByItsFileName)
{
    const auto file = fourFrameFile ("Glass Steps.wav");
    auto& menu = section.wavetableMenu();
    EXPECT_EQ (itemTexts (menu).size(), 11); // ten factory tables and "Import..."
    EXPECT_EQ (itemTexts (menu)[10], "Import...");

    section.showOscillator (1);
    int asked = 0;
    section.askForWavFile = [&] (std::function<void (const juce::File&)> chosen)
    {
        ++asked;
        chosen (file);
    };
    const auto before = menu.getSelectedId();
    menu.setSelectedId (WavetableMenu::kImportItem, juce::sendNotificationSync); // the user picks "Import..."
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (menu.getSelectedId(), before) << "\"Import...\" is an action: the menu goes on showing the table that plays";
    EXPECT_TRUE (processor.wavetableImporter().isImporting (1));
    section.refresh();
    EXPECT_TRUE (section.frameStrip().display().importing) << "the display says it is busy";

    waitForImport (processor);
    section.refresh();
    EXPECT_FALSE (section.frameStrip().display().importing);
    EXPECT_EQ (processor.engine().wavetableId (1), "user:Glass Steps");
    EXPECT_EQ (menu.getText(), "Glass Steps");
    EXPECT_EQ (itemTexts (menu).size(), 12);
    EXPECT_EQ (section.frameStrip().frameCount(), 4u);
    EXPECT_EQ (processor.engine().wavetableId (0), "factory:analog_stack") << "only the shown oscillator's table";

    // The factory tables stay in the menu: choosing one replaces the import.
    menu.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.engine().wavetableId (1), "factory:saw");
    section.refresh();
    EXPECT_EQ (itemTexts (menu).size(), 11);

    // A cancelled chooser imports nothing.
    section.askForWavFile = [] (std::function<void (const juce::File&)> chosen) { chosen ({}); };
    menu.setSelectedId (WavetableMenu::kImportItem, juce::sendNotificationSync);
    EXPECT_FALSE (processor.wavetableImporter().isImporting (1));
}

TEST_F (WavetableImportEditor, AFileDroppedOnTheFrameDisplayIsImportedTheSameWay)
{
    const auto file = fourFrameFile ("dropped.WAV");
    auto& strip = section.frameStrip();
    EXPECT_TRUE (strip.isInterestedInFileDrag ({ file.getFullPathName() }));
    EXPECT_FALSE (strip.isInterestedInFileDrag ({ folder.file ("notes.txt").getFullPathName() }));
    EXPECT_FALSE (strip.isInterestedInFileDrag ({ file.getFullPathName(), file.getFullPathName() })) << "one table at a time";

    strip.filesDropped ({ file.getFullPathName() }, 10, 10);
    waitForImport (processor);
    EXPECT_EQ (processor.engine().wavetableId (0), "user:dropped");
    section.refresh();
    EXPECT_EQ (section.wavetableMenu().getText(), "dropped");
}

// A refused file leaves its reason for the editor, which shows it once.
TEST (WavetableImportEditorNotice, ARefusedFileIsExplainedInTheEditor)
{
    test::TemporaryFolder folder;
    const auto file = folder.file ("empty.wav");
    ASSERT_TRUE (file.replaceWithText ("not audio"));
    test::EditorFixture fixture;
    juce::StringArray shown;
    fixture.editor->showNotice = [&] (const juce::String& title, const juce::String& text) { shown.add (title + ": " + text); };

    EditorContext context (fixture.processor);
    context.importWavetable (0, file);
    waitForImport (fixture.processor);
    fixture.editor->timerCallback();
    fixture.editor->timerCallback();
    ASSERT_EQ (shown.size(), 1);
    EXPECT_EQ (shown[0], "Wavetables: \"empty.wav\" is not a WAV file.");
}
