// "Show File" in the preset browser, clicked in a real window where no file
// manager can show the file.

#include "EditorWindow.h"

#include <unistd.h>

using namespace plumora;
namespace xserver = plumora::test::xserver;

namespace
{
using ShowFile = test::EditorInAWindow;

// This process's children that have ended and were never waited for.
int defunctChildren()
{
    int defunct = 0;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        if (fields.size() > 1 && fields[0] == "Z" && fields[1].getIntValue() == static_cast<int> (getpid()))
            ++defunct;
    }
    return defunct;
}

juce::AlertWindow* openBox()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0)) : nullptr;
}
} // namespace

// With no opener installed, and with one that finds no file manager, a box
// says where the file is, its path in a field that can be selected, and the
// opener leaves no defunct process behind.
TEST_F (ShowFile, WithNoFileManagerABoxSaysWhereTheFileIs)
{
    const auto file = f->processor.presets().savePreset ("Night Bass", {}, PresetScope::complete);
    ASSERT_TRUE (file.existsAsFile());
    auto& browser = f->editor->presetBrowser();
    f->editor->showBrowser (true);
    browser.refresh();
    browser.highlight ("Night Bass");
    ASSERT_NE (browser.highlighted(), nullptr);
    ASSERT_EQ (browser.highlighted()->name, "Night Bass");

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    const auto bin = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plumora-no-file-manager");
    struct Opener
    {
        const char* what;
        const char* script; // the xdg-open found on the PATH, if any
    };
    const Opener openers[] = { { "no opener installed", nullptr }, { "an opener that finds no file manager", "#!/bin/sh\nexit 3\n" } };
    for (const auto& opener : openers)
    {
        SCOPED_TRACE (opener.what);
        bin.deleteRecursively();
        ASSERT_TRUE (bin.createDirectory());
        if (opener.script != nullptr)
        {
            const auto stand = bin.getChildFile ("xdg-open");
            ASSERT_TRUE (stand.replaceWithText (opener.script));
            ASSERT_TRUE (stand.setExecutePermission (true));
        }
        setenv ("PATH", bin.getFullPathName().toRawUTF8(), 1);
        const auto clicked = click (browser.showFileButton());
        setenv ("PATH", path.toRawUTF8(), 1);
        ASSERT_EQ (clicked, "");

        ASSERT_TRUE (until ([] { return openBox() != nullptr; })) << "nothing said where the file is";
        auto* box = openBox();
        EXPECT_EQ (box->getName(), "Preset file");
        auto* field = box->getTextEditor ("path");
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), file.getFullPathName());
        EXPECT_TRUE (field->isReadOnly());
        EXPECT_EQ (field->getHighlightedText(), file.getFullPathName()) << "the path is selected, ready to copy";
        EXPECT_TRUE (until ([&] { return browser.presetActions().fileShower().openersRunning() == 0 && defunctChildren() == 0; }))
            << defunctChildren() << " defunct processes";

        ASSERT_TRUE (until ([&] { return box->isShowing() && nativeWindowOf (*box) != 0; }));
        ASSERT_EQ (giveKeysTo (nativeWindowOf (*box)), "");
        ASSERT_EQ (xserver::pressKey ("Return", false), "");
        EXPECT_TRUE (until ([] { return openBox() == nullptr; })) << "the box did not close with Return";
    }
    bin.deleteRecursively();
}
