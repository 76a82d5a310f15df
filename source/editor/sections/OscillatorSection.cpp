/*
 * Puts both oscillator slots in one section, with a single wavetable menu, position slider and
 * frame strip that follow whichever slot is shown. The base class's knob list holds fifteen knobs
 * for slot 1, fifteen for slot 2, then three shared knobs from index 30. showOscillator records
 * the shown slot, switches the slot-specific controls and rebinds the slider and strip. It then
 * calls updateModeVisibility, which uses the slot's mode menu to choose between the unison and
 * string knobs and lays the section out again. refresh copies the playing table and the shown
 * slot's parameter values into the menu and strip on each call, and the two mode menus stay
 * attached to their mode parameters until the destructor.
 */
#include "OscillatorSection.h"

#include "WavetableMenu.h"
#include "editor/look/Palette.h"
#include "editor/look/PlumoraLookAndFeel.h"
#include "editor/presets/PresetMessages.h"

namespace plumora
{
namespace
{
// The fifteen knobs of each slot, in table order; then the shared three.
const char* const kLabels[OscillatorSection::knobsPerOscillator] = {
    "Tune", "Oct", "Semi", "Uni", "Det", "Drift", "D.Rate", "Level", "Pan", "Width", "Damp", "Bright", "Pick", "Stretch", "Dir",
};
// Positions within one slot's fifteen knobs, in the same order as kLabels and the constructor's
// list.
enum Knob { tune, octave, semi, unison, detune, drift, driftRate, level, pan, width, damp, bright, pick, stretch, direction };
// Index 30, where the shared knobs begin.
constexpr int kShared = 2 * OscillatorSection::knobsPerOscillator; // "Warm", "Glide", "Voice" follow

// Passed to the preset menu as its clearing rule: only a complete preset load clears its
// selection.
bool clearsOnComplete (int scope) { return scope == static_cast<int> (PresetScope::complete); }

} // namespace

OscillatorSection::OscillatorSection (EditorContext& editorContext)
    : KnobSection (editorContext, "",
                   { { "Tune", ParamID::osc1_tune }, { "Oct", ParamID::osc1_octave }, { "Semi", ParamID::osc1_semi },
                     { "Uni", ParamID::osc1_unison }, { "Det", ParamID::osc1_detune }, { "Drift", ParamID::osc1_drift_amt },
                     { "D.Rate", ParamID::osc1_drift_rate }, { "Level", ParamID::osc1_level }, { "Pan", ParamID::osc1_pan },
                     { "Width", ParamID::osc1_stereo_width }, { "Damp", ParamID::osc1_ks_damping }, { "Bright", ParamID::osc1_ks_brightness },
                     { "Pick", ParamID::osc1_ks_pick_pos }, { "Stretch", ParamID::osc1_ks_stretch }, { "Dir", ParamID::osc1_ks_pick_dir },
                     { "Tune", ParamID::osc2_tune }, { "Oct", ParamID::osc2_octave }, { "Semi", ParamID::osc2_semi },
                     { "Uni", ParamID::osc2_unison }, { "Det", ParamID::osc2_detune }, { "Drift", ParamID::osc2_drift_amt },
                     { "D.Rate", ParamID::osc2_drift_rate }, { "Level", ParamID::osc2_level }, { "Pan", ParamID::osc2_pan },
                     { "Width", ParamID::osc2_stereo_width }, { "Damp", ParamID::osc2_ks_damping }, { "Bright", ParamID::osc2_ks_brightness },
                     { "Pick", ParamID::osc2_ks_pick_pos }, { "Stretch", ParamID::osc2_ks_stretch }, { "Dir", ParamID::osc2_ks_pick_dir },
                     { "Warm", ParamID::osc_warmth }, { "Glide", ParamID::glide_time }, { "Voice", ParamID::voice_mode } }),
      strip (editorContext),
      presets (editorContext, PresetScope::oscillators, "Presets", clearsOnComplete)
{
    setName ("OSC");
    for (int i = 0; i < 2; ++i)
    {
        const auto slot = static_cast<std::size_t> (i);
        tabs[slot].onClick = [this, i] { showOscillator (i); };
        addAndMakeVisible (tabs[slot]);

        auto& menu = modeMenus[slot];
        // Ids start at 1, so Wavetable, SuperSaw and Karplus-Strong get ids 1, 2 and 3; item index
        // 2, Karplus-Strong, is what isString tests.
        menu.addItemList ({ "Wavetable", "SuperSaw", "Karplus-Strong" }, 1);
        menu.setColour (juce::ComboBox::backgroundColourId, palette::control);
        menu.setColour (juce::ComboBox::textColourId, palette::text);
        menu.setColour (juce::ComboBox::outlineColourId, palette::invisible);
        // An attachment is made only when the parameter is found; otherwise the menu stays
        // unbound.
        if (auto* mode = context.parameter (i == 0 ? ParamID::osc1_mode : ParamID::osc2_mode))
            modeAttachments[slot] = std::make_unique<juce::ComboBoxParameterAttachment> (*mode, menu, context.parameters().undoManager);
        // A mode change, whether from the attachment or the user, swaps the unison and string
        // knobs and relays the grid.
        menu.onChange = [this] { updateModeVisibility(); };
        menu.setTitle (parameterSpec (i == 0 ? ParamID::osc1_mode : ParamID::osc2_mode).name);
        addChildComponent (menu);

        modeLabels[slot].setText ("Mode", juce::dontSendNotification);
        modeLabels[slot].setJustificationType (juce::Justification::centredRight);
        modeLabels[slot].setColour (juce::Label::textColourId, palette::textDim);
        addChildComponent (modeLabels[slot]);
    }
    // Filled once at construction; showPlayingTable refills only when the playing table's id
    // differs from menuFilledFor.
    WavetableMenu::fill (tables, menuFilledFor);
    tables.setColour (juce::ComboBox::backgroundColourId, palette::control);
    tables.setColour (juce::ComboBox::textColourId, palette::text);
    tables.setColour (juce::ComboBox::outlineColourId, palette::invisible);
    tables.setTextWhenNothingSelected ("Table...");
    tables.setTitle ("Wavetable");
    tables.onChange = [this]
    {
        const int item = tables.getSelectedId();
        // "Import..." is an action, not a table: the menu goes on showing what plays.
        if (item == WavetableMenu::kImportItem)
            tables.setSelectedId (WavetableMenu::itemFor (context.wavetableId (shown)), juce::dontSendNotification);
        // Each selection, "Import..." included, is handed to choose for the shown slot, together
        // with the file-asking hook.
        WavetableMenu::choose (context, shown, item, askForWavFile);
    };
    askForWavFile = [this] (std::function<void (const juce::File&)> chosen)
    {
        // The chooser is held in a member so it stays alive after this lambda returns; a new
        // request replaces the previous chooser.
        chooser = std::make_unique<juce::FileChooser> ("Import a wavetable", juce::File(), "*.wav;*.wave");
        launchChooserOver (*this, *chooser, juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles, std::move (chosen));
    };
    // A file dropped on the strip is imported into the slot that is shown.
    strip.onFileDropped = [this] (const juce::File& file) { WavetableMenu::importFile (context, shown, file); };
    addAndMakeVisible (tables);

    addAndMakeVisible (position);
    addAndMakeVisible (strip);
    addAndMakeVisible (presets);
    // Runs last, because it lays out and binds children that must all exist by then.
    showOscillator (0);
}

OscillatorSection::~OscillatorSection()
{
    // Releases the attachments while the menus and the context they refer to still exist.
    for (auto& attachment : modeAttachments)
        attachment.reset();
}

// A per-slot label maps to index oscillator × 15 + position; for example, oscillator 1 with "Pan"
// (position 8) gives knob 23. Any other label is searched among the shared knobs by their own
// labels. An unknown label trips the debug assertion and returns knob 0.
PlumKnob& OscillatorSection::knobFor (int oscillator, const juce::String& label) const
{
    for (int i = 0; i < knobsPerOscillator; ++i)
        if (label == kLabels[i])
            return knob (static_cast<std::size_t> (oscillator * knobsPerOscillator + i));
    for (std::size_t i = kShared; i < getKnobs().size(); ++i)
        if (knob (i).label() == label)
            return knob (i);
    jassertfalse;
    return knob (0);
}

// The menu is bound to the slot's mode and already shows a value the host
// is setting while its listeners are still being told.
bool OscillatorSection::isString (int oscillator) const
{
    return modeMenus[static_cast<std::size_t> (oscillator)].getSelectedItemIndex() == 2;
}

void OscillatorSection::showOscillator (int oscillator)
{
    // Any value other than 1 shows slot 0.
    shown = oscillator == 1 ? 1 : 0;
    for (int o = 0; o < 2; ++o)
    {
        const bool visible = o == shown;
        // These six knobs show for the shown slot in every mode; the other nine are left to
        // updateModeVisibility.
        for (const int k : { tune, octave, semi, level, pan, width })
            knob (static_cast<std::size_t> (o * knobsPerOscillator + k)).setVisible (visible);
        modeMenus[static_cast<std::size_t> (o)].setVisible (visible);
        modeLabels[static_cast<std::size_t> (o)].setVisible (visible);
        PlumoraLookAndFeel::styleTab (tabs[static_cast<std::size_t> (o)], visible);
    }
    // The position slider switches to the shown slot's wavetable-position parameter.
    position.bindTo (shown == 0 ? ParamID::osc1_wt_pos : ParamID::osc2_wt_pos);
    strip.showOscillator (shown);
    showPlayingTable();
    updateModeVisibility();
    repaint();
}

void OscillatorSection::updateModeVisibility()
{
    for (int o = 0; o < 2; ++o)
    {
        // The unison group shows only when the shown slot is not in string mode, and the string
        // group, direction included, only when it is.
        const bool string = isString (o), visible = o == shown;
        for (const int k : { unison, detune, drift, driftRate })
            knob (static_cast<std::size_t> (o * knobsPerOscillator + k)).setVisible (visible && ! string);
        for (const int k : { damp, bright, pick, stretch, direction })
            knob (static_cast<std::size_t> (o * knobsPerOscillator + k)).setVisible (visible && string);
    }
    // Relayout is needed because the shared knobs move one column in string mode.
    resized();
}

// Selects the table the shown slot plays, or nothing for one not listed;
// an imported table is listed under its name while it plays.
void OscillatorSection::showPlayingTable()
{
    const auto playing = context.wavetableId (shown);
    // The refill runs only when the playing id changes, so an imported table gets listed under its
    // name while it plays.
    if (playing != menuFilledFor)
    {
        menuFilledFor = playing;
        WavetableMenu::fill (tables, playing);
    }
    const int id = WavetableMenu::itemFor (playing);
    // Selecting without notification keeps onChange from passing this choice to choose again.
    if (tables.getSelectedId() != id)
        tables.setSelectedId (id, juce::dontSendNotification);
}

void OscillatorSection::refresh()
{
    KnobSection::refresh();
    showPlayingTable();
    // The strip shows only the shown slot's values, with the unison count truncated to an int.
    const bool second = shown == 1;
    WavetableFrameStrip::Display display;
    display.position = context.parameterValue (second ? ParamID::osc2_wt_pos : ParamID::osc1_wt_pos);
    display.unison = static_cast<int> (context.parameterValue (second ? ParamID::osc2_unison : ParamID::osc1_unison));
    display.detune = context.parameterValue (second ? ParamID::osc2_detune : ParamID::osc1_detune);
    display.drift = context.parameterValue (second ? ParamID::osc2_drift_amt : ParamID::osc1_drift_amt);
    display.level = context.parameterValue (second ? ParamID::osc2_level : ParamID::osc1_level);
    display.pan = context.parameterValue (second ? ParamID::osc2_pan : ParamID::osc1_pan);
    display.importing = context.isImportingWavetable (shown);
    strip.show (display);
}

void OscillatorSection::resized()
{
    // For a width of 604: b is 600 and d is min (600, 170) = 170, so right is 432, the slider
    // takes x 432 to 452, and the strip takes the 150 pixels after it. Both are clamped so a tiny
    // section gives no negative size.
    const int b = std::max (getWidth() - 4, 0), c = std::max (getHeight() - 4, 0);
    const int d = std::min (b, b / 4 + 20);
    const int right = 2 + b - d;
    position.setBounds (right, 2, std::min (20, d), c);
    strip.setBounds (right + 20, 2, std::max (d - 20, 0), c);

    // Header: tabs on the left; the preset menu, then the mode pair, from the right.
    const int left = b - d;
    // Continuing the 604-wide example: left is 430 and headerRight starts at 432; the preset slot
    // takes 80, leaving 352; the mode slot takes min (350, 170) = 170, leaving 182, so the label
    // sits at 182 and the mode menu at 230 with width 120.
    int headerRight = 2 + left;
    const int presetSlot = std::min (80, left);
    headerRight -= presetSlot;
    presets.setBounds (headerRight + 1, 4, std::max (presetSlot - 2, 0), 20);
    const int modeSlot = std::min (std::max (headerRight - 2, 0), 170); // "Karplus-Strong" whole, left of the arrow
    headerRight -= modeSlot;
    for (int o = 0; o < 2; ++o)
    {
        // Both slots' mode pairs share these bounds; only the shown slot's pair is visible.
        modeLabels[static_cast<std::size_t> (o)].setBounds (headerRight, 4, std::min (48, modeSlot), 20);
        modeMenus[static_cast<std::size_t> (o)].setBounds (headerRight + 48, 4, std::max (modeSlot - 48 - 2, 0), 20);
    }
    tabs[0].setBounds (3, 3, 58, 22);
    tabs[1].setBounds (63, 3, 58, 22);
    // The table menu takes what the tabs and the mode pair leave.
    tables.setBounds (125, 4, std::max (headerRight - 127, 0), 20);

    // Knob grid: three rows of five cells below the header.
    const juce::Rectangle<int> grid (2, 28, left, std::max (c - 28, 0));
    // A grid five cells wide and three rows tall; with left 430 and c 400, cells are 86 by 124.
    const int cw = grid.getWidth() / 5, ch = grid.getHeight() / 3;
    const auto cell = [&] (int row, int column) { return juce::Rectangle<int> (grid.getX() + column * cw, grid.getY() + row * ch, cw, ch); };
    for (int o = 0; o < 2; ++o)
    {
        const auto at = [&] (int k) -> PlumKnob& { return knob (static_cast<std::size_t> (o * knobsPerOscillator + k)); };
        const int row1[] = { tune, octave, semi, level, pan };
        for (int column = 0; column < 5; ++column)
            at (row1[column]).setBounds (cell (0, column));
        at (width).setBounds (cell (1, 0));
        const int unisonRow[] = { unison, detune, drift, driftRate };
        const int stringRow[] = { damp, bright, pick, stretch };
        // The unison and string knobs share cells 1 to 4 of row 1, and visibility decides which
        // set shows.
        for (int column = 1; column < 5; ++column)
        {
            at (unisonRow[column - 1]).setBounds (cell (1, column));
            at (stringRow[column - 1]).setBounds (cell (1, column));
        }
        // Direction takes row 2, column 0, which pushes the shared knobs one column right in
        // string mode.
        at (direction).setBounds (cell (2, 0));
    }
    // The three shared knobs fill row 2 from column 1 when the shown slot is in string mode, and
    // from column 0 otherwise.
    const int sharedFrom = isString (shown) ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        knob (static_cast<std::size_t> (kShared + i)).setBounds (cell (2, sharedFrom + i));
}

} // namespace plumora
