/*
 * Runs the FX section, which has two views switched by painted FX and Arp buttons. The effects
 * view lists the six effects as painted tab rows, each summarised by summariseEffect. The selected
 * tab's page shows only that effect's knobs, its power button and a presets menu filtered to that
 * effect. The arpeggiator view shows the arp component instead. refresh re-reads engine values,
 * repaints only the tab rows that changed and follows bypass and chorus-mode changes made
 * elsewhere. powerShown and chorusShown cache what the buttons display, so restyling and relayout
 * happen only on a real change.
 */
#include "FxSection.h"

#include <tuple>

#include "editor/look/Palette.h"
#include "editor/look/PlumoraLookAndFeel.h"

namespace plumora
{

namespace
{
// An out-of-range tab is clamped to the nearest valid one.
const EffectTabInfo& tabInfo (int tab) { return effectTabs()[static_cast<std::size_t> (juce::jlimit (0, effectTabCount - 1, tab))]; }
constexpr int chorusTab = 2;
// These are the chorus Rate and Depth positions in the constructor's knob list, which must keep
// that order.
constexpr int chorusRateKnob = 7, chorusDepthKnob = 8;

bool clearsEffectsMenu (int scope)
{
    // Relies on every scope from effects to effect_eq lying in one contiguous run of values.
    return scope == static_cast<int> (PresetScope::complete)
           || (scope >= static_cast<int> (PresetScope::effects) && scope <= static_cast<int> (PresetScope::effect_eq));
}
} // namespace

// The knob order here is indexed by the table's first-knob and count fields. The menu's filter
// reads shown each time it runs, so it lists the presets of whichever tab is current.
FxSection::FxSection (EditorContext& editorContext)
    : KnobSection (editorContext, "FX",
                   {
                       { "Pos", ParamID::autofilter_position }, { "Rate", ParamID::autofilter_rate },
                       { "Depth", ParamID::autofilter_depth }, { "Mix", ParamID::autofilter_mix }, { "Reso", ParamID::autofilter_reso },
                       { "Drive", ParamID::dist_drive }, { "Mix", ParamID::dist_mix },
                       { "Rate", ParamID::chorus_rate }, { "Depth", ParamID::chorus_depth }, { "Mix", ParamID::chorus_mix },
                       { "Left", ParamID::delay_time_l }, { "Right", ParamID::delay_time_r }, { "Feedback", ParamID::delay_feedback },
                       { "Mix", ParamID::delay_mix }, { "Sync", ParamID::delay_sync }, { "Div", ParamID::delay_division },
                       { "Size", ParamID::reverb_size }, { "Damp", ParamID::reverb_damp }, { "Mix", ParamID::reverb_mix },
                       { "PreDly", ParamID::reverb_pre_delay },
                       { "Low", ParamID::eq_low_gain }, { "Mid", ParamID::eq_mid_gain }, { "High", ParamID::eq_high_gain },
                   }),
      arp (editorContext),
      menu (editorContext, PresetScope::effects, "Presets", clearsEffectsMenu,
            [this] (const PresetDocument& document) { return document.effectTarget == tabInfo (shown).effectId; })
{
    for (int tab = 0; tab < effectTabCount; ++tab)
        records[static_cast<std::size_t> (tab)].shortName = tabInfo (tab).shortName;

    titleLabel.setColour (juce::Label::textColourId, palette::text);
    titleLabel.setFont (palette::font (14.0f));
    // Clicks pass through the title to the section.
    titleLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (titleLabel);

    power.onClick = [this] { toggleBypass (shown); };
    addAndMakeVisible (power);
    for (auto* button : { &classicButton, &ensembleButton })
    {
        addChildComponent (*button);
    }
    classicButton.onClick = [this] { setChorusMode (0); };
    ensembleButton.onClick = [this] { setChorusMode (1); };

    // The arp stays hidden until the Arp view is chosen.
    arp.setForcedExpanded();
    addChildComponent (arp);
    addAndMakeVisible (menu);

    // This initialises the title, knobs, menu and power button for the first tab.
    selectTab (0);
}

bool FxSection::isEnsemble() const { return context.parameterValue (ParamID::chorus_mode) > 0.5f; }

void FxSection::selectTab (int tab)
{
    if (tab < 0 || tab >= effectTabCount)
        return;
    shown = tab;
    titleLabel.setText (tabInfo (tab).longName, juce::dontSendNotification);
    updateKnobVisibility();
    // The menu's contents depend on shown, so it is refilled on every tab change.
    menu.setTextWhenNothingSelected ("Presets");
    menu.refill();
    refreshPowerButton();
    resized();
    repaint();
}

void FxSection::showView (int newView)
{
    // Repeated or unknown views are ignored, which avoids a redundant layout pass.
    if (newView == view || (newView != effectsView && newView != arpeggiatorView))
        return;
    view = newView;
    const bool effects = view == effectsView;
    for (juce::Component* c : { static_cast<juce::Component*> (&menu), static_cast<juce::Component*> (&titleLabel),
                                static_cast<juce::Component*> (&power) })
        c->setVisible (effects);
    arp.setVisible (! effects);
    updateKnobVisibility();
    resized();
    repaint();
}

void FxSection::updateKnobVisibility()
{
    // Everything is hidden first, then only the shown tab's range is made visible again.
    for (auto* knob : getKnobs())
        knob->setVisible (false);
    classicButton.setVisible (false);
    ensembleButton.setVisible (false);
    if (view != effectsView)
        return;

    const auto& info = tabInfo (shown);
    for (int i = info.firstKnob; i < info.firstKnob + info.knobCount; ++i)
        knob (static_cast<std::size_t> (i)).setVisible (true);
    if (shown == chorusTab)
    {
        classicButton.setVisible (true);
        ensembleButton.setVisible (true);
        refreshChorusButtons();
        // The ensemble runs its own fixed rate and depth.
        knob (chorusRateKnob).setVisible (! isEnsemble());
        knob (chorusDepthKnob).setVisible (! isEnsemble());
    }
}

// Switches the engine hears at once, so the next block already plays them.
void FxSection::toggleBypass (int tab)
{
    const auto bypass = tabInfo (tab).bypass;
    // Flips between 0 and 1, using 0.5 as the threshold.
    context.setParameterValueNow (bypass, context.parameterValue (bypass) > 0.5f ? 0.0f : 1.0f);
    refreshPowerButton();
}

void FxSection::setChorusMode (int mode)
{
    context.setParameterValueNow (ParamID::chorus_mode, static_cast<float> (mode));
    followChorusMode();
}

// The chorus page's knobs depend on the mode: Rate and Depth only in Classic.
void FxSection::followChorusMode()
{
    // Relayout happens only when the mode actually changed and the chorus page is the one on
    // screen.
    if (refreshChorusButtons() && view == effectsView && shown == chorusTab)
    {
        updateKnobVisibility();
        resized();
        repaint();
    }
}

void FxSection::refreshPowerButton()
{
    // The button is restyled only when the bypass state differs from what it last showed. A lit
    // tab style means the effect is on.
    const int bypassed = context.parameterValue (tabInfo (shown).bypass) > 0.5f ? 1 : 0;
    if (bypassed == powerShown)
        return;
    powerShown = bypassed;
    power.setButtonText (bypassed == 1 ? "OFF" : "ON");
    PlumoraLookAndFeel::styleTab (power, bypassed == 0);
}

bool FxSection::refreshChorusButtons()
{
    const int mode = isEnsemble() ? 1 : 0;
    // Returns false when unchanged, so callers skip relayout.
    if (mode == chorusShown)
        return false;
    chorusShown = mode;
    PlumoraLookAndFeel::styleTab (classicButton, mode == 0);
    PlumoraLookAndFeel::styleTab (ensembleButton, mode == 1);
    return true;
}

void FxSection::refresh()
{
    const auto engineValue = [this] (ParamID id) { return context.parameterValue (id); };
    // Only a tab row whose state changed is drawn again.
    for (int tab = 0; tab < effectTabCount; ++tab)
    {
        auto& record = records[static_cast<std::size_t> (tab)];
        // The amount, summary and active flag are compared as a tuple before and after
        // summarising.
        const auto before = std::make_tuple (record.amount, record.summary, record.active);
        summariseEffect (tab, engineValue, record);
        if (std::make_tuple (record.amount, record.summary, record.active) != before)
            repaint (record.bounds);
    }
    // A host or a preset may have switched what the buttons show.
    refreshPowerButton();
    // This picks up chorus-mode changes made by a host or a preset.
    followChorusMode();
    KnobSection::refresh();
    if (view == arpeggiatorView)
    {
        const auto position = context.arpeggiatorPosition();
        arp.updateSteps (position.step, position.length);
    }
}

void FxSection::resized()
{
    const int a = getWidth() - 4, d = getHeight() - 4;
    // The view buttons are painted rectangles, not components, and mouseDown hit-tests them.
    fxButton = { 4, 4, std::min (a, 44) - 4, std::min (d, 26) - 4 };
    arpButton = { 4, 34, fxButton.getWidth(), 22 };
    if (view == arpeggiatorView)
    {
        arp.setBounds (50, 2, a - 48, d);
        return;
    }

    // For example, a height of 124 gives d = 120 and pitch 20, so the rows are 18 high at y 3, 23,
    // 43 and so on.
    const int pitch = d / effectTabCount;
    for (int tab = 0; tab < effectTabCount; ++tab)
        records[static_cast<std::size_t> (tab)].bounds = { 51, 3 + tab * pitch, 138, pitch - 2 };
    // The effect page starts to the right of the tab rows, at x 194, and takes a - 192 of the
    // width.
    layoutEffectPage ({ 194, 0, a - 48 - 144, d });
}

void FxSection::layoutEffectPage (juce::Rectangle<int> column)
{
    const int x = column.getX(), width = column.getWidth();
    menu.setBounds (x + width - 110, 0, 110, std::min (column.getHeight(), 20) + 4);
    power.setBounds (menu.getX() - 4 - 36, 2, 36, 20);
    // The title takes whatever space is left of the power button, never a negative width.
    titleLabel.setBounds (x, 2, std::max (power.getX() - 4 - x, 0), 20);

    juce::Rectangle<int> area (x, 22, width, column.getHeight() - 20);
    if (shown == chorusTab)
    {
        classicButton.setBounds (x + 2, 23, width / 2 - 4, 20);
        ensembleButton.setBounds (x + 2 + width / 2, 23, width / 2 - 4, 20);
        // On the chorus page the mode buttons take the top 22 pixels.
        area.removeFromTop (22);
    }

    std::vector<PlumKnob*> visible;
    for (auto* knob : getKnobs())
        if (knob->isVisible())
            visible.push_back (knob);
    if (visible.empty())
        return;
    // The last knob takes the remainder: a width of 200 shared by 3 knobs gives 66, 66 and 68.
    const int share = width / static_cast<int> (visible.size());
    for (std::size_t i = 0; i < visible.size(); ++i)
    {
        const int left = x + static_cast<int> (i) * share;
        const int right = i + 1 == visible.size() ? x + width : left + share;
        visible[i]->setBounds (left, area.getY() + 4, right - left, area.getHeight() - 8);
    }
}

void FxSection::paint (juce::Graphics& g)
{
    PlumoraLookAndFeel::drawSectionPanel (g, getLocalBounds().toFloat());

    g.setFont (palette::font (palette::headerFontHeight));
    const std::pair<juce::Rectangle<int>, const char*> viewButtons[] { { fxButton, "FX" }, { arpButton, "Arp" } };
    for (int v = 0; v < 2; ++v)
    {
        const bool active = v == view;
        g.setColour (active ? palette::selected : palette::viewButtonIdle);
        g.fillRoundedRectangle (viewButtons[v].first.toFloat(), 4.0f);
        g.setColour (active ? palette::text : palette::textDim);
        g.drawText (viewButtons[v].second, viewButtons[v].first, juce::Justification::centred);
    }

    if (view == effectsView)
        for (int tab = 0; tab < effectTabCount; ++tab)
            paintEffectTab (g, records[static_cast<std::size_t> (tab)], tab == shown);
}

void FxSection::mouseDown (const juce::MouseEvent& event)
{
    const auto point = event.getPosition();
    if (fxButton.contains (point))
        return showView (effectsView);
    if (arpButton.contains (point))
        return showView (arpeggiatorView);
    if (view != effectsView)
        return;

    for (int tab = 0; tab < effectTabCount; ++tab)
    {
        const auto& bounds = records[static_cast<std::size_t> (tab)].bounds;
        if (! bounds.contains (point))
            continue;
        // The left 20 pixels of a row, where the dot is painted, toggle bypass. Elsewhere a click
        // selects the tab, and clicking the tab already shown does nothing.
        if (point.x < bounds.getX() + 20)
        {
            toggleBypass (tab);
            repaint();
        }
        else if (tab != shown)
        {
            selectTab (tab);
        }
        return;
    }
}

} // namespace plumora
