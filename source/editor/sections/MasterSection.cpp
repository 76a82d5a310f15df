/*
 * Lays out and drives the master section: the base class's single master-volume knob, a vertical
 * mod-wheel slider and the render-quality menu. Each wheel move goes straight to the context. The
 * quality menu sends the user's choice to the context, and showQuality pulls the context's value
 * back without notification, so refresh can keep the menu in line without writing it back. paint
 * draws the wheel's two-line label below the wheel and the "Quality" label above the menu, in the
 * space that resized leaves for them.
 */
#include "MasterSection.h"

#include "editor/look/Palette.h"

namespace plumora
{
namespace
{
// The menu's item ids: the quality's value plus one (ids start at 1).
int qualityItemId (RenderQuality quality) noexcept { return static_cast<int> (quality) + 1; }

constexpr int kLabelHeight = 12;
constexpr int kMenuHeight = 20;
constexpr int kGapAboveLabel = 6; // keeps "Quality" apart from the wheel's label
} // namespace

MasterSection::MasterSection (EditorContext& editorContext)
    : KnobSection (editorContext, "MASTER", { { "Master", ParamID::master_vol } })
{
    // Range 0 to 1 in steps of 0.01. The start value of 0 is set without notification, so building
    // the section does not write to the context.
    wheel.setRange (0.0, 1.0, 0.01);
    wheel.setValue (0.0, juce::dontSendNotification);
    wheel.setColour (juce::Slider::thumbColourId, palette::accent);
    wheel.setColour (juce::Slider::trackColourId, palette::line);
    wheel.setTitle ("Mod Wheel");
    wheel.setTooltip ("Virtual Mod Wheel (CC#1). Route in the mod matrix to control any parameter.");
    // Every change of the slider value calls setModWheel with the new position.
    wheel.onValueChange = [this] { context.setModWheel (static_cast<float> (wheel.getValue())); };
    addAndMakeVisible (wheel);

    quality.addItem ("Normal", qualityItemId (RenderQuality::Normal));
    quality.addItem ("High", qualityItemId (RenderQuality::High));
    quality.setTitle ("Quality");
    quality.setTooltip ("High runs whole voices at twice the rate and their saturation at four times: cleaner bright notes "
                        "and phase FM, at about twice the CPU. New notes use it. Saved with the project, not with presets.");
    // The menu is synced before onChange is assigned, and without notification, so construction
    // sets no quality.
    showQuality();
    quality.onChange = [this]
    {
        const int id = quality.getSelectedId();
        // Id 0 means nothing is selected and is skipped; any id other than High's selects Normal.
        if (id > 0)
            context.setQuality (id == qualityItemId (RenderQuality::High) ? RenderQuality::High : RenderQuality::Normal);
    };
    addAndMakeVisible (quality);
}

void MasterSection::refresh()
{
    KnobSection::refresh();
    showQuality();
}

void MasterSection::showQuality()
{
    const int id = qualityItemId (context.quality());
    // The menu is set only when it differs, and without notification, so onChange does not send
    // the value back to the context.
    if (quality.getSelectedId() != id)
        quality.setSelectedId (id, juce::dontSendNotification);
}

void MasterSection::paint (juce::Graphics& g)
{
    KnobSection::paint (g);
    const auto area = wheel.getBounds();
    g.setColour (palette::textDim);
    g.setFont (palette::font (palette::headerFontHeight));
    // "Mod" and "Wheel" fill the 24 pixels that resized trims from the bottom of the wheel column.
    g.drawText ("Mod", area.getX(), area.getBottom(), area.getWidth(), 12, juce::Justification::centredTop);
    g.drawText ("Wheel", area.getX(), area.getBottom() + 12, area.getWidth(), 12, juce::Justification::centredTop);
    g.drawText ("Quality", quality.getX(), quality.getY() - kLabelHeight, quality.getWidth(), kLabelHeight,
                juce::Justification::centredLeft);
}

void MasterSection::resized()
{
    // For a height of 120: reduced to 116, minus the 14-pixel header is 102, minus the 20-pixel
    // menu is 82, minus 18 for the label and gap is 64; the wheel is then 40 tall in a 30-pixel
    // column, and the knob gets the rest.
    auto area = getLocalBounds().reduced (2);
    area.removeFromTop (14);
    // The quality menu along the bottom, under its label, across the section.
    quality.setBounds (area.removeFromBottom (kMenuHeight));
    area.removeFromBottom (kLabelHeight + kGapAboveLabel);
    auto wheelColumn = area.removeFromLeft (30);
    wheel.setBounds (wheelColumn.withTrimmedBottom (24));
    knob (0).setBounds (area);
}

} // namespace plumora
