// The boxes and dialogs the editor opens, in a real window at the user's
// size of 200 %: each is drawn at that size too, centred over the editor,
// in the editor's look, also when the editor sits in a host's window.

#include "EditorWindow.h"
#include "support/WavFiles.h"

#include "editor/controls/TuningButton.h"
#include "editor/look/EditorBox.h"
#include "editor/presets/PresetSection.h"

#include <cmath>

using namespace plumora;
namespace xserver = plumora::test::xserver;

namespace
{
struct BoxesInAHostWindow : test::EditorInAWindow
{
    BoxesInAHostWindow()
    {
        insideAHostWindow = true;
        screenSize = { 2600, 1900 }; // the window at 200 % whole on the screen
    }
};

juce::AlertWindow* openBox()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() > 0 ? dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0)) : nullptr;
}

// What the screen shows of a box next to the editor: drawn at the editor's
// size, centred over it, with its look.
void expectAtTheEditorsSize (juce::AlertWindow& box, PlumoraAudioProcessorEditor& editor, const char* what)
{
    SCOPED_TRACE (what);
    auto* sized = dynamic_cast<EditorBox*> (&box);
    ASSERT_NE (sized, nullptr) << "a stock box, drawn at the desktop's size";
    ASSERT_NE (box.getPeer(), nullptr);
    const auto onScreen = box.getPeer()->getBounds(); // the screen's pixels
    EXPECT_NEAR (static_cast<double> (onScreen.getWidth()) / box.getWidth(), 2.0, 0.05) << "drawn at " << onScreen.getWidth() << " px for "
                                                                                        << box.getWidth();
    const auto editorOnScreen = editor.getScreenBounds();
    EXPECT_LT (onScreen.getCentre().getDistanceFrom (editorOnScreen.getCentre()), 8) << "not centred over the editor";
    EXPECT_EQ (&box.getLookAndFeel(), &editor.getLookAndFeel()) << "not the editor's look";
}
} // namespace

TEST_F (BoxesInAHostWindow, EveryBoxTakesTheWindowsSizeAndLook)
{
    auto& editor = *f->editor;
    editor.setWindowScale (2.0f);
    hostWindow->setSize (editor.getWidth(), editor.getHeight());
    ASSERT_TRUE (until ([&] { return editor.windowScale() == 2.0f && hostWindow->getWidth() == 2400; }));
    ASSERT_EQ (giveKeys(), "");

    // The save dialog, opened with the pointer; a factory name typed in it
    // brings "Name already in use".
    auto* bar = find<PresetSection> (editor);
    ASSERT_NE (bar, nullptr);
    ASSERT_EQ (click (bar->saveButton()), "");
    ASSERT_TRUE (until ([] { return openBox() != nullptr && openBox()->isShowing(); })) << "Save opened no dialog";
    expectAtTheEditorsSize (*openBox(), editor, "the save dialog");
    auto* dialog = openBox();
    ASSERT_EQ (giveKeysTo (nativeWindowOf (*dialog)), "");
    ASSERT_TRUE (until ([&] { return dialog->getTextEditor ("name")->hasKeyboardFocus (false); }))
        << "the keys are with " << (juce::Component::getCurrentlyFocusedComponent() != nullptr
                                        ? typeid (*juce::Component::getCurrentlyFocusedComponent()).name() : "nothing");
    ASSERT_EQ (xserver::pressKey ("a", true), ""); // Ctrl+A: the whole name, replaced by what is typed
    ASSERT_EQ (xserver::typeText ("Warm Pad"), "");
    ASSERT_EQ (xserver::pressKey ("Return", false), "");
    ASSERT_TRUE (until ([&] { return openBox() != nullptr && openBox() != dialog && openBox()->getName() == "Name already in use"; }))
        << "a factory name brought no message";
    expectAtTheEditorsSize (*openBox(), editor, "\"Name already in use\"");
    openBox()->exitModalState (0);
    ASSERT_TRUE (until ([] { return openBox() != nullptr && openBox()->getName() == "Save Preset"; })) << "the dialog did not come back";
    openBox()->exitModalState (0);
    ASSERT_TRUE (until ([] { return openBox() == nullptr; }));

    // A scale file that does not read: in a host's window the box once took
    // the framework's look, its icon cut by its edge.
    test::TemporaryFolder folder;
    const auto bad = folder.file ("broken.scl");
    ASSERT_TRUE (bad.replaceWithText ("! broken\nnot a number\n"));
    editor.tuningButton().fileChosen (bad, TuningPart::scale);
    ASSERT_TRUE (until ([] { return openBox() != nullptr && openBox()->isShowing(); })) << "a bad scale said nothing";
    EXPECT_EQ (openBox()->getName(), "Scale not loaded");
    expectAtTheEditorsSize (*openBox(), editor, "\"Scale not loaded\"");
    const auto picture = openBox()->createComponentSnapshot (openBox()->getLocalBounds(), true, 2.0f);
    EXPECT_TRUE (test::savePicture (picture, "box-scale-not-loaded-200.png").existsAsFile());
    openBox()->exitModalState (0);
}
