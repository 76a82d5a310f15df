#pragma once

#include "engine/Arpeggiator.h"
#include "engine/ModRouting.h"
#include "engine/ParameterSlots.h"
#include "engine/RenderQuality.h"
#include "dsp/Wavetable.h"
#include "parameters/ParameterCatalogue.h"
#include "presets/PresetDocument.h"
#include "processor/TuningSetting.h"
#include "simple/ParameterWriter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <string>
#include <vector>

class PlumoraAudioProcessor;

namespace plumora
{

class PresetManager;
class EditHistory;
class InstanceChoices;

// The editor's one bridge to the plug-in, handed by reference to every page
// and component. Components read what the engine publishes for display
// (lock-free, a stale value only costs one refresh), write sound values only
// through the host parameters (so hosts record automation), and edit
// routings through the matrix's hand-over. Message thread only.
class EditorContext
{
public:
    explicit EditorContext (PlumoraAudioProcessor& processor) noexcept : plugin (processor) {}

    // Host parameters ---------------------------------------------------------
    juce::AudioProcessorValueTreeState& parameters() const noexcept;
    juce::RangedAudioParameter* parameter (ParamID id) const;
    // One change gesture with host notification; plain value, clamped.
    void setParameterValue (ParamID id, float plainValue) const;
    // A drag: the gesture opens at the press, each step sets the value inside
    // it, and the release closes it, so hosts record it as one touch.
    void beginParameterGesture (ParamID id) const;
    void setParameterValueInGesture (ParamID id, float plainValue) const;
    void endParameterGesture (ParamID id) const;

    // What the displays show ------------------------------------------------------
    // The sound's value of a parameter: the host parameter's, in its own
    // units. The engine takes it at its next block; a display reads it here,
    // so it shows the loaded sound before any block has run (no audio device,
    // a host that has not started).
    float parameterValue (ParamID id) const noexcept;
    // The engine's view: modulation, voices, the arpeggiator's step.
    // The span the parameter was modulated over lately (its traced low and high).
    ParameterSlots::Range modulationRange (ParamID id) const noexcept;
    // The routing list; the reference holds until the next routing edit.
    const std::vector<ModRouting>& routings() const noexcept;
    int activeVoiceCount() const noexcept;
    // Blocks played so far: unchanged between two looks, no audio ran.
    std::uint32_t blocksPlayed() const noexcept;
    float cpuLoadPercent() const noexcept;
    Arpeggiator::Position arpeggiatorPosition() const noexcept;

    // Routing edits, handed to the audio thread without waiting -------------------
    int addRouting (ModSourceID source, ParamID target, float depth, ModScope scope) const;
    void removeRouting (int index) const;
    void setRoutingDepth (int index, float depth) const;
    // Starts an LFO (or envelope) moving target, the way a character block
    // animates; false, changing nothing, when no source is free.
    bool animate (ParamID target) const;
    // What the S!MPLE controls write sounds through (host parameters, and
    // the engine for routings and tables).
    ParameterWriter parameterWriter() const noexcept;

    // The current sound as a preset document of scope (values the user set,
    // with the engine's routings and tables); with skipDefaults, values at
    // their defaults are left out.
    PresetDocument captureSound (PresetScope scope, bool skipDefaults) const;

    // The rest of the plug-in the editor shows ---------------------------------------
    // The table oscillator 1 (slot 0) or 2 (slot 1) plays; shared, so it
    // stays whole while read even if the engine is handed another.
    SharedWavetable wavetable (int slot) const;
    // The id of the table a slot plays ("factory:saw", or "user:" and the
    // name of an imported file), and installing a factory table there (what
    // a preset would name).
    std::string wavetableId (int slot) const;
    void setFactoryWavetable (int slot, const std::string& name) const;
    // Imports a WAV file as the slot's table: read and built off the message
    // thread, then installed as one undoable edit; a file that cannot be a
    // table leaves a notice (takeWavetableNotice) and the table as it was.
    void importWavetable (int slot, const juce::File& file) const;
    bool isImportingWavetable (int slot) const noexcept;
    // What went wrong with tables lately (a failed import, a preset or
    // project whose table could not be brought back), for the user to read
    // once; empty when nothing did.
    juce::String takeWavetableNotice() const;
    // What a loaded preset or restored project could not bring back (a
    // table, a tuning), for the user to read once; empty when all came.
    juce::String takeLoadNotice() const;

    PresetManager& presets() const noexcept;
    // Loads a preset as one undoable step.
    void loadPreset (const PresetDocument& document) const;
    // Loads the previous (-1) or next (+1) preset from the current one, as
    // every arrow of the window does: through the list the window walks
    // (presetStepper, given by the window), or, with no window, through the
    // complete presets of the page in the menu's order, wrapping at the ends.
    void stepPreset (int delta) const;
    std::function<void (int delta)> presetStepper;

    // Undo -------------------------------------------------------------------------
    // What the user does, as one undoable step: everything between the
    // outermost begin and its end (a drag, a typed value, a preset load).
    // Every edit made through this bridge is one already; a drag opens one
    // for its whole length.
    void beginEdit (const juce::String& name) const;
    void endEdit() const;
    // An edit open while this lives: a control keeps one for a drag, so
    // the drag's edit ends even if the control goes before the release.
    struct Edit
    {
        Edit (const EditorContext& c, const juce::String& name) : context (c) { context.beginEdit (name); }
        ~Edit() { context.endEdit(); }
        const EditorContext& context;
        JUCE_DECLARE_NON_COPYABLE (Edit)
    };
    // A touch of a host parameter (beginParameterGesture) while this lives.
    struct ParameterGesture
    {
        ParameterGesture (const EditorContext& c, ParamID id) : context (c), parameter (id) { context.beginParameterGesture (id); }
        ~ParameterGesture() { context.endParameterGesture (parameter); }
        const EditorContext& context;
        const ParamID parameter;
        JUCE_DECLARE_NON_COPYABLE (ParameterGesture)
    };
    // Ends every edit and host gesture still open (the window closing).
    void endEveryEdit() const;
    EditHistory& history() const noexcept;
    // What the pages show chosen beyond the sound, kept by the plug-in (a
    // page built again shows it) and with the project.
    InstanceChoices& pageChoices() const noexcept;
    juce::MidiKeyboardState& keyboardState() const noexcept;
    int uiMode() const noexcept;
    void setUiMode (int mode) const noexcept;
    // The instance's render quality: kept by the plug-in with the project,
    // not a host parameter; notes started after a change play in it.
    RenderQuality quality() const noexcept;
    void setQuality (RenderQuality quality) const;

    // The instance's tuning: kept by the plug-in with the project and in
    // complete presets; notes started after a change play in it.
    juce::String tuningName() const;
    bool isStandardTuning() const noexcept;
    // Counts the tuning's changes, so a display knows when to show it again.
    std::uint32_t tuningChanges() const noexcept;
    // A scale (".scl") or keyboard mapping (".kbm") file, as one undoable
    // step. A file that does not read changes nothing and gives a message
    // naming it and the line; success gives an empty one.
    juce::String loadTuningFile (const juce::File& file, TuningPart part) const;
    void resetTuning() const;

    // Switches the engine must hear before the next block (an LFO's mode, an
    // effect's bypass, the chorus mode): the engine takes the plain value at
    // once, then the host parameter records it in one gesture. A parameter
    // the tree lacks changes nothing.
    void setParameterValueNow (ParamID id, float plainValue) const;
    // The editor's mod wheel: the same engine value MIDI controller 1 sets.
    // Not a parameter, so not saved. 0 ... 1.
    void setModWheel (float value) const;

    // MIDI learn (kept by the plug-in with the project) ---------------------------
    // The controller moving a parameter, or -1.
    int midiController (ParamID id) const noexcept;
    // The next controller to move binds id; one parameter waits at a time.
    void startMidiLearn (ParamID id) const noexcept;
    void cancelMidiLearn() const noexcept;
    bool isWaitingForMidi (ParamID id) const noexcept;
    void forgetMidiController (ParamID id) const noexcept;
    // Every mapping as the user's default for new instances.
    juce::Result saveMidiMappingsAsDefault() const;
    // What went wrong with the default mappings file, for the user to read
    // once; empty when nothing did (or it was taken already).
    juce::String takeMidiMappingNotice() const;

private:
    PlumoraAudioProcessor& plugin;
};

} // namespace plumora
