/*
 * Shows four LFOs in one section, one at a time, chosen by the numbered tabs down the left side.
 * The knob base class holds all twenty knobs from the constructor's list, five per LFO in the
 * order rate, depth, shape, delay, fade. Each LFO also has its own mode button, a drag handle for
 * its modulation source and a shape editor, and showLfo makes only the chosen LFO's set visible.
 * The mode button flips the LFO's mode parameter between global and per-voice. refreshModeButton
 * restyles the button only when the mode it shows has changed, and it runs from the constructor,
 * refresh and each complete preset load.
 */
#include "LfoSection.h"

#include "editor/look/PlumoraLookAndFeel.h"
#include "editor/shell/OnMessageThread.h"

namespace plumora
{

namespace
{
// The modulation source each LFO's drag handle offers, indexed by slot.
constexpr ModSourceID lfoSources[] { ModSourceID::lfo1, ModSourceID::lfo2, ModSourceID::lfo3, ModSourceID::lfo4 };
// Each LFO's shape parameter, indexed by slot; refresh reads it into that LFO's shape editor.
constexpr ParamID shapeParameters[] { ParamID::lfo1_shape, ParamID::lfo2_shape, ParamID::lfo3_shape, ParamID::lfo4_shape };
// Rows within one LFO's knob group that resized puts in the timing strip; rows 0 to 2 go across
// the top strip.
constexpr int delayRow = 3, fadeRow = 4;
} // namespace

ParamID LfoSection::modeParameter (int lfo) noexcept
{
    constexpr ParamID modes[] { ParamID::lfo1_mode, ParamID::lfo2_mode, ParamID::lfo3_mode, ParamID::lfo4_mode };
    return modes[slot (lfo)];
}

// The preset menu covers the modulation scope, and its predicate clears the menu's selection when
// a complete preset loads. Tabs are added visible, while every other per-LFO child is added hidden
// so that the closing showLfo (0) decides what shows.
LfoSection::LfoSection (EditorContext& editorContext)
    : KnobSection (editorContext, "LFO",
                   {
                       { "Rate", ParamID::lfo1_rate }, { "Depth", ParamID::lfo1_depth }, { "Shape", ParamID::lfo1_shape },
                       { "Delay", ParamID::lfo1_delay_ms }, { "Fade", ParamID::lfo1_fade_ms },
                       { "Rate", ParamID::lfo2_rate }, { "Depth", ParamID::lfo2_depth }, { "Shape", ParamID::lfo2_shape },
                       { "Delay", ParamID::lfo2_delay_ms }, { "Fade", ParamID::lfo2_fade_ms },
                       { "Rate", ParamID::lfo3_rate }, { "Depth", ParamID::lfo3_depth }, { "Shape", ParamID::lfo3_shape },
                       { "Delay", ParamID::lfo3_delay_ms }, { "Fade", ParamID::lfo3_fade_ms },
                       { "Rate", ParamID::lfo4_rate }, { "Depth", ParamID::lfo4_depth }, { "Shape", ParamID::lfo4_shape },
                       { "Delay", ParamID::lfo4_delay_ms }, { "Fade", ParamID::lfo4_fade_ms },
                   }),
      menu (editorContext, PresetScope::modulation, "Presets",
            [] (int scope) { return scope == static_cast<int> (PresetScope::complete); })
{
    addAndMakeVisible (menu);
    for (int lfo = 0; lfo < lfoCount; ++lfo)
    {
        const auto i = slot (lfo);
        tabs[i] = std::make_unique<juce::TextButton> (juce::String (lfo + 1));
        // The lambda captures lfo by value, so each tab shows its own LFO.
        tabs[i]->onClick = [this, lfo] { showLfo (lfo); };
        addAndMakeVisible (*tabs[i]);

        modeButtons[i] = std::make_unique<juce::TextButton> ("Global");
        modeButtons[i]->onClick = [this, lfo] { toggleMode (lfo); };
        addChildComponent (*modeButtons[i]);
        refreshModeButton (lfo);

        handles[i] = std::make_unique<ModSourceDragHandle> (lfoSources[i]);
        addChildComponent (*handles[i]);
        shapes[i] = std::make_unique<LfoShapeEditor> (editorContext, lfo);
        addChildComponent (*shapes[i]);
    }
    // The section stays registered until the destructor removes it, so the preset library never
    // calls a destroyed section.
    context.presets().addListener (this);
    showLfo (0);
}

LfoSection::~LfoSection() { context.presets().removeListener (this); }

// Stores the slot, then shows the chosen LFO's knobs, mode button, handle and shape editor, hides
// every other LFO's, and styles the chosen tab as selected; resized and repaint then lay out and
// draw the new state.
void LfoSection::showLfo (int lfo)
{
    shown = static_cast<int> (slot (lfo));
    for (int n = 0; n < lfoCount; ++n)
    {
        const bool visible = n == shown;
        const auto i = slot (n);
        for (int row = 0; row < knobsPerLfo; ++row)
            lfoKnob (n, row).setVisible (visible);
        modeButtons[i]->setVisible (visible);
        handles[i]->setVisible (visible);
        shapes[i]->setVisible (visible);
        PlumoraLookAndFeel::styleTab (*tabs[i], visible);
    }
    resized();
    repaint();
}

// The button reads what the engine plays, and the engine hears the switch at
// once so the next block already runs the LFO the new way.
void LfoSection::toggleMode (int lfo)
{
    const auto mode = modeParameter (lfo);
    // Flips the stored value, so 0.0 (global) becomes 1.0 (per-voice), and any value above 0.5
    // becomes 0.0.
    context.setParameterValueNow (mode, context.parameterValue (mode) > 0.5f ? 0.0f : 1.0f);
    refreshModeButton (lfo);
}

void LfoSection::refreshModeButton (int lfo)
{
    const int perVoice = context.parameterValue (modeParameter (lfo)) > 0.5f ? 1 : 0;
    auto& shownMode = modeShown[slot (lfo)];
    // Returning early on an unchanged mode spares the text and style reset on every refresh.
    if (perVoice == shownMode)
        return;
    shownMode = perVoice;
    auto& button = *modeButtons[slot (lfo)];
    button.setButtonText (perVoice == 1 ? "Per-Voice" : "Global");
    PlumoraLookAndFeel::styleTab (button, perVoice == 1);
}

void LfoSection::refresh()
{
    KnobSection::refresh();
    for (int lfo = 0; lfo < lfoCount; ++lfo)
    {
        // The shape parameter is truncated to an int before it reaches the editor.
        shapes[slot (lfo)]->setShape (static_cast<int> (context.parameterValue (shapeParameters[slot (lfo)])));
        refreshModeButton (lfo);
    }
}

void LfoSection::presetLoaded (int scope)
{
    // Only a complete preset changes the mode buttons here; other scopes leave them as they are.
    if (scope != static_cast<int> (PresetScope::complete))
        return;
    onMessageThread (*this, [this]
    {
        for (int lfo = 0; lfo < lfoCount; ++lfo)
            refreshModeButton (lfo);
    });
}

void LfoSection::resized()
{
    // Two pixels of margin on each side and a 14-pixel header; for a 300 by 200 section this gives
    // innerWidth 296 and bodyHeight 182.
    const int innerWidth = getWidth() - 4, bodyHeight = getHeight() - 4 - 14;
    const int menuWidth = std::min (innerWidth, 110);
    // The preset menu sits right-aligned along the top, at most 110 pixels wide.
    menu.setBounds (innerWidth - menuWidth + 2, 0, menuWidth, 18);

    // With bodyHeight 182, tabPitch is 45, so the tabs start at y 17, 62, 107 and 152, each 43
    // pixels tall.
    const int tabPitch = bodyHeight / lfoCount;
    for (int lfo = 0; lfo < lfoCount; ++lfo)
        tabs[slot (lfo)]->setBounds (3, 17 + lfo * tabPitch, 26, tabPitch - 2);

    // Three strips right of the tabs: knobs and handle, mode and timing, shape.
    const int stripHeight = static_cast<int> (bodyHeight * 0.28);
    // Content starts at x 30, just right of the 26-pixel tabs at x 3.
    juce::Rectangle<int> content (30, 16, innerWidth - 28, bodyHeight);
    // With bodyHeight 182, stripHeight is 50 (50.96 truncated), so the shape and timing strips are
    // 50 tall each and the top strip keeps the remaining 82.
    const auto shapeStrip = content.removeFromBottom (stripHeight);
    auto timingStrip = content.removeFromBottom (stripHeight);
    auto topStrip = content;

    const auto modeArea = timingStrip.removeFromLeft (72); // "Per-Voice" on one line
    const auto handleArea = topStrip.removeFromLeft (40);
    const int third = topStrip.getWidth() / 3, half = timingStrip.getWidth() / 2;
    // Every LFO's controls get the same bounds, because only the shown LFO's controls are visible.
    for (int lfo = 0; lfo < lfoCount; ++lfo)
    {
        const auto i = slot (lfo);
        handles[i]->setBounds (handleArea);
        for (int row = 0; row < 3; ++row)
            lfoKnob (lfo, row).setBounds (topStrip.getX() + row * third, topStrip.getY(), third, topStrip.getHeight());
        modeButtons[i]->setBounds (modeArea.getX() + 1, modeArea.getY() + 3, 70, 38);
        // Delay takes the left half of the timing strip after the mode area, and fade the right
        // half.
        lfoKnob (lfo, delayRow).setBounds (timingStrip.withWidth (half));
        lfoKnob (lfo, fadeRow).setBounds (timingStrip.withTrimmedLeft (half).withWidth (half));
        shapes[i]->setBounds (shapeStrip);
    }
}

} // namespace plumora
