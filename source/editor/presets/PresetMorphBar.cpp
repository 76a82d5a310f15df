/*
 * Stores two snapshots of every parameter's real value, A and B, in the instance's page choices,
 * and a slider that blends between them. The two buttons fill A or B from the host parameters
 * through capture() and then call showKept, which relabels the buttons and moves the slider to the
 * stored position. Moving the slider stores the position and calls morphTo, under an Edit named
 * "Morph". A drag also keeps an Edit in drag from its start, and the parameter gestures it opened
 * in dragTouches, until endDrag releases both on release or in the destructor.
 */
#include "PresetMorphBar.h"

#include "editor/look/Palette.h"
#include "processor/InstanceChoices.h"

#include <algorithm>

namespace plumora
{

PresetMorphBar::PresetMorphBar (EditorContext& editorContext) : context (editorContext)
{
    for (auto* button : { &saveA, &saveB })
    {
        button->setColour (juce::TextButton::buttonColourId, palette::line);
        button->setColour (juce::TextButton::textColourOffId, palette::textDim);
        addAndMakeVisible (*button);
    }
    saveA.onClick = [this]
    {
        // The whole kept record is read and written back with only A changed, so B and the blend
        // position stay as they were.
        auto kept = context.pageChoices().morph();
        kept.a = capture();
        context.pageChoices().setMorph (kept);
        showKept();
    };
    saveB.onClick = [this]
    {
        auto kept = context.pageChoices().morph();
        kept.b = capture();
        context.pageChoices().setMorph (kept);
        showKept();
    };

    morph.setTitle ("Morph A to B");
    // A step of 0.001 gives the slider 1001 positions from 0 to 1.
    morph.setRange (0.0, 1.0, 0.001);
    // This is set without a notification, so building the bar neither stores a position nor moves
    // any parameter.
    morph.setValue (0.0, juce::dontSendNotification);
    morph.setTextBoxStyle (juce::Slider::TextBoxRight, false, 48, 20);
    morph.setColour (juce::Slider::thumbColourId, palette::accent);
    morph.setColour (juce::Slider::trackColourId, palette::line);
    morph.setColour (juce::Slider::textBoxTextColourId, palette::text);
    morph.setColour (juce::Slider::textBoxOutlineColourId, palette::invisible);
    morph.onValueChange = [this]
    {
        // The stored position and the parameter writes in morphTo happen under this one Edit named
        // "Morph".
        const EditorContext::Edit edit (context, "Morph");
        context.pageChoices().setMorphPosition (static_cast<float> (morph.getValue()));
        morphTo (morph.getValue());
    };
    // A drag of the blend is one undoable step.
    morph.onDragStart = [this] { drag.emplace (context, "Morph"); };
    morph.onDragEnd = [this] { endDrag(); };
    addAndMakeVisible (morph);
    // This runs last, so a bar built over an instance that already keeps A, B or a position shows
    // them at once.
    showKept();
}

// A and B and the blend are the instance's: a page built again, an undo or
// a restored project shows them.
void PresetMorphBar::showKept()
{
    const auto kept = context.pageChoices().morph();
    saveA.setButtonText (kept.a ? "A saved" : "Save A");
    saveB.setButtonText (kept.b ? "B saved" : "Save B");
    // The slider is left alone while the mouse holds it, so an undo or restore during a drag does
    // not pull the thumb from under the user. The comparison is made as float because the kept
    // position is a float.
    if (static_cast<float> (morph.getValue()) != kept.position && ! morph.isMouseButtonDown())
        morph.setValue (kept.position, juce::dontSendNotification);
}

// The slider ends its drag as it goes, after this bar's own part is gone.
PresetMorphBar::~PresetMorphBar()
{
    // The drag callbacks are cleared first, so the slider's own end of drag during destruction
    // cannot call back into this bar. endDrag then releases any open gestures and the drag's Edit.
    morph.onDragStart = nullptr;
    morph.onDragEnd = nullptr;
    endDrag();
}

// The touches end inside the drag's edit: one step.
void PresetMorphBar::endDrag()
{
    dragTouches.clear();
    drag.reset();
}

// The sound as the host parameters hold it: what the user set.
std::optional<ParameterValues> PresetMorphBar::capture() const
{
    // Each of the kNumParameters rows is overwritten below, so the zero start never reaches the
    // result.
    ParameterValues values {};
    for (int row = 0; row < kNumParameters; ++row)
    {
        const auto id = *paramIDFromIndex (row);
        auto* parameter = context.parameter (id);
        // A parameter the context does not find gets its spec default, so the snapshot is always
        // full.
        values[static_cast<std::size_t> (row)] = parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue())
                                                                       : parameterSpec (id).defaultValue;
    }
    return values;
}

void PresetMorphBar::morphTo (double t)
{
    const auto kept = context.pageChoices().morph();
    // If either snapshot is missing, nothing is moved. The position was still stored by
    // onValueChange before this call.
    if (! kept.a || ! kept.b)
        return;
    const auto& stateA = kept.a;
    const auto& stateB = kept.b;
    const EditorContext::Edit edit (context, "Morph");
    Touches thisChangeOnly;
    // In a drag the gestures pile up in dragTouches and outlive this call. Outside one,
    // thisChangeOnly is destroyed when the function returns, which ends each gesture right after
    // its single change.
    auto& touches = drag ? dragTouches : thisChangeOnly;
    const auto touch = [&] (ParamID id)
    {
        // A linear search keeps one gesture per parameter, however many slider moves the drag
        // makes.
        const bool touched = std::any_of (touches.begin(), touches.end(), [id] (const auto& open) { return open->parameter == id; });
        if (! touched)
            touches.push_back (std::make_unique<EditorContext::ParameterGesture> (context, id));
    };
    for (int row = 0; row < kNumParameters; ++row)
    {
        const auto i = static_cast<std::size_t> (row);
        const float a = (*stateA)[i], b = (*stateB)[i];
        const auto id = *paramIDFromIndex (row);
        if (auto* parameter = context.parameter (id))
        {
            // The range snaps stepped parameters to their steps.
            const float normalised = parameter->convertTo0to1 (a + (b - a) * static_cast<float> (t));
            // A parameter that would not change is neither touched nor sent to the host.
            if (normalised == parameter->getValue())
                continue;
            touch (id);
            parameter->setValueNotifyingHost (normalised);
        }
    }
}

void PresetMorphBar::paint (juce::Graphics& g)
{
    g.setColour (palette::textDim);
    g.setFont (palette::font (11.0f));
    g.drawText ("PRESET MORPH - Save current sound to A or B, then blend between them",
                juce::Rectangle<int> (0, 0, getWidth(), std::min (getHeight(), 14)), juce::Justification::centred, true);
}

void PresetMorphBar::resized()
{
    const int w = getWidth(), h = getHeight();
    // The caption is 14 pixels high, less when the bar is short, and never below 0. For h = 40 the
    // caption is 14, rowY is 16 and rowHeight is 22.
    const int caption = std::max (std::min (h - 4, 14), 0);
    const int rowY = caption + 2, rowHeight = std::max (h - 4 - caption, 0);
    const int aWidth = std::max (std::min (w - 4, 80), 0);
    saveA.setBounds (2, rowY, aWidth, rowHeight);
    // For w = 400: A is 80 wide at x 2, and remaining is 316. B is 80 wide at x 318. The slider
    // starts at 86 and is 400 − 2 − 80 − 4 − 86 = 228 wide, which leaves 4 pixels before B.
    const int remaining = std::max (w - 2 - (2 + aWidth), 0);
    const int bWidth = std::min (remaining, 80);
    saveB.setBounds (w - 2 - bWidth, rowY, bWidth, rowHeight);
    const int sliderX = 2 + aWidth + 4;
    morph.setBounds (sliderX, rowY, std::max (w - 2 - bWidth - 4 - sliderX, 0), rowHeight);
}

} // namespace plumora
