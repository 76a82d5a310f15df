#include "MasterSection.h"

#include "editor/look/Palette.h"
#include "editor/presets/PresetMessages.h"

namespace plumora
{
namespace
{
// The menu's item ids: the quality's value plus one (ids start at 1).
int qualityItemId (RenderQuality quality) noexcept { return static_cast<int> (quality) + 1; }

constexpr int kLabelHeight = 12;
constexpr int kMenuHeight = 20;
constexpr int kGapAboveLabel = 6; // keeps "Quality" apart from the wheel's label
constexpr int kHeaderTitleWidth = 44; // "MASTER", left of the tuning button
} // namespace

MasterSection::MasterSection (EditorContext& editorContext)
    : KnobSection (editorContext, "MASTER", { { "Master", ParamID::master_vol } })
{
    wheel.setRange (0.0, 1.0, 0.01);
    wheel.setValue (0.0, juce::dontSendNotification);
    wheel.setColour (juce::Slider::thumbColourId, palette::accent);
    wheel.setColour (juce::Slider::trackColourId, palette::line);
    wheel.setTitle ("Mod Wheel");
    wheel.setTooltip ("Virtual Mod Wheel (CC#1). Route in the mod matrix to control any parameter.");
    wheel.onValueChange = [this] { context.setModWheel (static_cast<float> (wheel.getValue())); };
    addAndMakeVisible (wheel);

    quality.addItem ("Normal", qualityItemId (RenderQuality::Normal));
    quality.addItem ("High", qualityItemId (RenderQuality::High));
    quality.setTitle ("Quality");
    quality.setTooltip ("High runs whole voices at twice the rate and their saturation at four times: cleaner bright notes "
                        "and phase FM, at about twice the CPU. New notes use it. Saved with the project, not with presets.");
    showQuality();
    quality.onChange = [this]
    {
        const int id = quality.getSelectedId();
        if (id > 0)
            context.setQuality (id == qualityItemId (RenderQuality::High) ? RenderQuality::High : RenderQuality::Normal);
    };
    addAndMakeVisible (quality);

    tuning.setTitle ("Tuning");
    tuning.onClick = [this]
    {
        juce::Component::SafePointer<MasterSection> safe (this);
        tuningMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&tuning), [safe] (int item)
        {
            if (safe != nullptr)
                safe->tuningItemChosen (item);
        });
    };
    showTuning();
    addAndMakeVisible (tuning);
    showMessage = [this] (const juce::String& boxTitle, const juce::String& text) { showWarningOver (*getTopLevelComponent(), boxTitle, text); };
}

MasterSection::~MasterSection() = default;

void MasterSection::refresh()
{
    KnobSection::refresh();
    showQuality();
    showTuning();
}

void MasterSection::showTuning()
{
    const auto changes = context.tuningChanges();
    if (changes == shownTuningChanges && tuning.getButtonText().isNotEmpty())
        return;
    shownTuningChanges = changes;
    const auto name = context.tuningName();
    tuning.setButtonText (name);
    tuning.setTooltip ("Tuning: " + name + ". Load a Scala scale (.scl) and keyboard mapping (.kbm), or reset to 12-TET. "
                       "Saved with the project and with complete presets.");
}

juce::PopupMenu MasterSection::tuningMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Tuning: " + context.tuningName());
    menu.addItem (loadScale, "Load Scale...");
    menu.addItem (loadKeymap, "Load Keyboard Mapping...");
    menu.addItem (resetTuning, "Reset to 12-TET", ! context.isStandardTuning());
    return menu;
}

void MasterSection::tuningItemChosen (int item)
{
    if (item == resetTuning)
    {
        context.resetTuning();
        showTuning();
        return;
    }
    if (item != loadScale && item != loadKeymap)
        return;
    const auto part = item == loadScale ? TuningPart::scale : TuningPart::keymap;
    chooser = std::make_unique<juce::FileChooser> (part == TuningPart::scale ? "Load Scale" : "Load Keyboard Mapping",
                                                   juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                   part == TuningPart::scale ? "*.scl" : "*.kbm");
    juce::Component::SafePointer<MasterSection> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe, part] (const juce::FileChooser& chosen)
    {
        if (safe != nullptr && chosen.getResult() != juce::File())
            safe->tuningFileChosen (chosen.getResult(), part);
    });
}

void MasterSection::tuningFileChosen (const juce::File& file, TuningPart part)
{
    const auto message = context.loadTuningFile (file, part);
    showTuning();
    if (message.isNotEmpty())
        showMessage (part == TuningPart::scale ? "Scale not loaded" : "Keyboard mapping not loaded",
                     message + "\nThe tuning stays " + context.tuningName() + ".");
}

void MasterSection::showQuality()
{
    const int id = qualityItemId (context.quality());
    if (quality.getSelectedId() != id)
        quality.setSelectedId (id, juce::dontSendNotification);
}

void MasterSection::paint (juce::Graphics& g)
{
    KnobSection::paint (g);
    const auto area = wheel.getBounds();
    g.setColour (palette::textDim);
    g.setFont (palette::font (palette::headerFontHeight));
    g.drawText ("Mod", area.getX(), area.getBottom(), area.getWidth(), 12, juce::Justification::centredTop);
    g.drawText ("Wheel", area.getX(), area.getBottom() + 12, area.getWidth(), 12, juce::Justification::centredTop);
    g.drawText ("Quality", quality.getX(), quality.getY() - kLabelHeight, quality.getWidth(), kLabelHeight,
                juce::Justification::centredLeft);
}

void MasterSection::resized()
{
    auto area = getLocalBounds().reduced (2);
    // The tuning button shares the header row with the section's name.
    tuning.setBounds (area.removeFromTop (14).withTrimmedLeft (kHeaderTitleWidth - 2).withTrimmedBottom (1));
    // The quality menu along the bottom, under its label, across the section.
    quality.setBounds (area.removeFromBottom (kMenuHeight));
    area.removeFromBottom (kLabelHeight + kGapAboveLabel);
    auto wheelColumn = area.removeFromLeft (30);
    wheel.setBounds (wheelColumn.withTrimmedBottom (24));
    knob (0).setBounds (area);
}

} // namespace plumora
