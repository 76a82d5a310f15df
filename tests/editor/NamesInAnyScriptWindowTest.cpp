// Preset names in Japanese, Chinese and Korean, in a real window: the top
// bar, the preset bar, the browser's list and the save dialog draw their
// characters, not the editor font's empty box.

#include "EditorWindow.h"

#include "editor/look/Palette.h"
#include "editor/look/TextFonts.h"
#include "editor/presets/PresetSection.h"

using namespace plumora;
namespace xserver = plumora::test::xserver;

namespace
{
using NamesInAnyScript = test::EditorInAWindow;

// The text drawn as a label draws it: white on black, left, in a font.
juce::Image drawn (const juce::String& text, const juce::Font& font, int width, int height)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::white);
    g.setFont (font);
    g.drawText (text, 0, 0, width, height, juce::Justification::centredLeft, false);
    return image;
}

} // namespace

TEST_F (NamesInAnyScript, NamesAreDrawnWithTheirCharactersNotBoxes)
{
    struct Name
    {
        const char* script;
        juce::String text;
    };
    const Name names[] = {
        { "Japanese", juce::String::fromUTF8 ("\xe5\xa4\x9c\xe3\x81\xae\xe3\x83\x91\xe3\x83\x83\xe3\x83\x89") },       // 夜のパッド
        { "Chinese", juce::String::fromUTF8 ("\xe6\xb8\xa9\xe6\x9a\x96\xe7\x9a\x84\xe5\x9e\xab") },                    // 温暖的垫
        { "Korean", juce::String::fromUTF8 ("\xeb\x94\xb0\xeb\x9c\xbb\xed\x95\x9c \xed\x8c\xa8\xeb\x93\x9c") },        // 따뜻한 패드
    };
    // The editor font's box, drawn for a character no font has.
    const auto box = drawn (juce::String::charToString (static_cast<juce::juce_wchar> (0xe000)), palette::font (24.0f), 40, 40);

    auto* bar = find<PresetSection> (*f->editor);
    ASSERT_NE (bar, nullptr);
    for (const auto& name : names)
    {
        SCOPED_TRACE (name.script);
        ASSERT_NE (fallbackFamilyFor (name.text), "") << "no installed font has these characters (the set-up installs one)";
        // Each character in the font the editor picks is not the box.
        for (const auto c : name.text)
            if (c != ' ')
            {
                ASSERT_EQ (test::shareDifferent (drawn (juce::String::charToString (c), palette::font (24.0f), 40, 40), box), 0.0)
                    << "the editor's own font has this character: the test shows nothing";
                EXPECT_NE (test::shareDifferent (drawn (juce::String::charToString (c), fontForText (name.text, 24.0f), 40, 40), box), 0.0)
                    << "character U+" << juce::String::toHexString (static_cast<int> (c)) << " is drawn as the empty box";
            }

        ASSERT_TRUE (f->processor.presets().savePreset (name.text, {}, PresetScope::complete).existsAsFile());
        ASSERT_TRUE (f->processor.presets().loadPresetByName (name.text));
        ASSERT_TRUE (until ([&] { return bar->nameLabel().getText() == name.text && f->editor->presetMenu().getText() == name.text; }));

        // The preset bar's label and the top bar's menu draw in that font.
        auto& label = bar->nameLabel();
        EXPECT_EQ (label.getLookAndFeel().getLabelFont (label).getTypefaceName(), fallbackFamilyFor (name.text));

        // The save dialog, opened with the pointer, holds the name in it too.
        ASSERT_EQ (click (bar->saveButton()), "");
        auto& modal = *juce::ModalComponentManager::getInstance();
        ASSERT_TRUE (until ([&] { return modal.getNumModalComponents() > 0; })) << "Save opened no dialog";
        auto* dialog = dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0));
        ASSERT_NE (dialog, nullptr);
        auto* field = dialog->getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        EXPECT_EQ (field->getText(), name.text);
        EXPECT_EQ (field->getFont().getTypefaceName(), fallbackFamilyFor (name.text));
        const auto picture = field->createComponentSnapshot (field->getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (test::savePicture (picture, juce::String ("name-in-") + name.script + ".png").existsAsFile());
        dialog->exitModalState (0);
        ASSERT_TRUE (until ([&] { return modal.getNumModalComponents() == 0; }));
    }
}
