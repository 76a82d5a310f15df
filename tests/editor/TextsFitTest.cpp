// Every text the editor shows in a standard widget (menus, buttons, labels)
// fits its box at 100 % scale: none is cut short with "..." or wrapped.

#include "EditorTestSupport.h"
#include "editor/look/PlumoraLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plumora;

namespace
{
// The texts that do not fit: what they say, where, and the room they have.
std::vector<std::string> textsCutShort (juce::Component& root)
{
    std::vector<std::string> cut;
    const auto check = [&cut] (juce::Component& c, const juce::String& text, const juce::Font& font, float room)
    {
        if (text.isNotEmpty() && font.getStringWidthFloat (text) > room + 0.5f)
            cut.push_back ((text + " (" + juce::String (font.getStringWidthFloat (text), 1) + " px in " + juce::String (room, 1) + ", "
                            + c.getParentComponent()->getName() + ")").toStdString());
    };
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        if (! c.isVisible() || c.getBounds().isEmpty())
            return;
        auto& lf = c.getLookAndFeel();
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c))
        {
            const auto text = box->getText().isNotEmpty() ? box->getText() : box->getTextWhenNothingSelected();
            // The text sits in the box's label, inside its border, and the
            // label ends where the arrow's square starts.
            const juce::Label* label = nullptr;
            for (auto* child : box->getChildren())
                if (auto* l = dynamic_cast<juce::Label*> (child))
                    label = l;
            if (label == nullptr)
                return;
            const auto arrow = PlumoraLookAndFeel::comboBoxArrowZone (box->getWidth(), box->getHeight());
            if (label->getRight() > arrow.getX())
                cut.push_back ((text + " (its label runs under the arrow, " + c.getParentComponent()->getName() + ")").toStdString());
            const float room = static_cast<float> (label->getWidth() - label->getBorderSize().getLeftAndRight());
            check (c, text, lf.getComboBoxFont (*box), room);
            return;
        }
        if (auto* button = dynamic_cast<juce::TextButton*> (&c))
        {
            check (c, button->getButtonText(), lf.getTextButtonFont (*button, button->getHeight()), static_cast<float> (button->getWidth()) - 4.0f);
            return;
        }
        if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && dynamic_cast<juce::ComboBox*> (c.getParentComponent()) == nullptr)
        {
            const auto border = label->getBorderSize();
            check (c, label->getText(), lf.getLabelFont (*label), static_cast<float> (label->getWidth() - border.getLeftAndRight()));
            return;
        }
        for (auto* child : c.getChildren())
            walk (*child);
    };
    walk (root);
    return cut;
}
} // namespace

TEST (TextsFit, EveryMenuButtonAndLabelTextFitsItsBox)
{
    for (const int mode : { 0, 1 })
    {
        test::EditorFixture f (mode);
        f.editor->setVisible (true);
        for (const auto* preset : { "First Light", "Mono Glide Saw Sub Bass", "Deep House Chord Pluck", "First Light KS" })
        {
            ASSERT_TRUE (f.processor.presets().loadPresetByName (preset)) << preset;
            // The longer of each switch's words: LFO1 per voice.
            f.processor.parameters().getParameter ("lfo1_mode")->setValueNotifyingHost (1.0f);
            f.editor->timerCallback();
            const auto cut = textsCutShort (*f.editor);
            EXPECT_TRUE (cut.empty()) << "page " << mode << ", " << preset << ": " << ::testing::PrintToString (cut);
        }
    }
}
