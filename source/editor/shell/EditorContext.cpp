/*
 * Forwards each editor request to the processor. Reads go straight to the engine, the parameter
 * tree, the preset manager, the tuning or the MIDI-learn map. Each change meant to be undoable is
 * wrapped in an Edit, which opens an edit-history step when it is made and closes it when it goes.
 * Host parameter writes sit inside begin and end change gestures. A drag splits these across
 * beginParameterGesture, setParameterValueInGesture and endParameterGesture, called in that order
 * with the same id.
 */
#include "EditorContext.h"

#include "dsp/FactoryWavetables.h"
#include "presets/HostParameters.h"
#include "processor/PluginProcessor.h"
#include "simple/CharacterMapState.h"
#include "simple/ParameterWriter.h"

#include <algorithm>

namespace plumora
{

juce::AudioProcessorValueTreeState& EditorContext::parameters() const noexcept { return plugin.parameters(); }

juce::RangedAudioParameter* EditorContext::parameter (ParamID id) const
{
    // parameterSpec gives the tree's string id. When the tree lacks it the result is null, and
    // each writer below then does nothing.
    return plugin.parameters().getParameter (parameterSpec (id).id);
}

void EditorContext::setParameterValue (ParamID id, float plainValue) const
{
    if (auto* target = parameter (id))
    {
        // The Edit lives to the end of the block, so the whole gesture falls inside one undo step.
        const Edit edit (*this, parameterSpec (id).name);
        target->beginChangeGesture();
        // The plain value is converted to the parameter's 0 to 1 range; the parameter's range
        // clamps it.
        target->setValueNotifyingHost (target->convertTo0to1 (plainValue));
        target->endChangeGesture();
    }
}

void EditorContext::beginParameterGesture (ParamID id) const
{
    if (auto* target = parameter (id))
    {
        // The edit opened here stays open until endParameterGesture calls endEdit.
        beginEdit (parameterSpec (id).name);
        target->beginChangeGesture();
    }
}

void EditorContext::setParameterValueInGesture (ParamID id, float plainValue) const
{
    if (auto* target = parameter (id))
        target->setValueNotifyingHost (target->convertTo0to1 (plainValue));
}

void EditorContext::endParameterGesture (ParamID id) const
{
    if (auto* target = parameter (id))
    {
        // The gesture and the edit close in the reverse order of their opening.
        target->endChangeGesture();
        endEdit();
    }
}

SharedWavetable EditorContext::wavetable (int slot) const { return plugin.engine().wavetable (slot); }

std::string EditorContext::wavetableId (int slot) const { return plugin.engine().wavetableId (slot); }

void EditorContext::setFactoryWavetable (int slot, const std::string& name) const
{
    // An unknown name changes nothing and records no undo step.
    if (isFactoryWavetableName (name))
    {
        // Slot 0 is labelled Osc1, and any other slot Osc2.
        const Edit edit (*this, slot == 0 ? "Osc1 Wavetable" : "Osc2 Wavetable");
        plugin.engine().setWavetable (slot, makeFactoryWavetable (name), name);
    }
}

void EditorContext::importWavetable (int slot, const juce::File& file) const { plugin.wavetableImporter().importFile (slot, file); }

bool EditorContext::isImportingWavetable (int slot) const noexcept { return plugin.wavetableImporter().isImporting (slot); }

juce::String EditorContext::takeWavetableNotice() const { return plugin.wavetableImporter().takeNotice(); }

juce::String EditorContext::takeLoadNotice() const
{
    juce::StringArray notices;
    notices.add (plugin.presets().takeLoadWarnings());
    notices.add (juce::String (plugin.tuning().takeNotice()));
    // Empty notices are dropped, so the join gives no blank lines; when both are empty the result
    // is empty.
    notices.removeEmptyStrings();
    return notices.joinIntoString ("\n");
}

float EditorContext::parameterValue (ParamID id) const noexcept { return plugin.hostParameterValue (id); }

ParameterSlots::Range EditorContext::modulationRange (ParamID id) const noexcept { return plugin.engine().modulationRange (id); }

const std::vector<ModRouting>& EditorContext::routings() const noexcept { return plugin.engine().modMatrix().routings(); }

int EditorContext::activeVoiceCount() const noexcept { return plugin.engine().activeVoiceCount(); }

std::uint32_t EditorContext::blocksPlayed() const noexcept { return plugin.blocksPlayed(); }

float EditorContext::cpuLoadPercent() const noexcept { return plugin.cpuLoadPercent(); }

Arpeggiator::Position EditorContext::arpeggiatorPosition() const noexcept { return plugin.engine().arpeggiatorPosition(); }

// A routing from an LFO whose own depth is 0 moves nothing, and LFO2 to LFO4
// start at 0: a drop or a matrix click from one did nothing, with no hint. A
// routing made here brings such an LFO's depth to 50 %, as one host gesture
// (so it can be undone and hosts record it). Stored sounds keep their depths.
int EditorContext::addRouting (ModSourceID source, ParamID target, float depth, ModScope scope) const
{
    const Edit edit (*this, "Add Modulation");
    // A negative result means no routing was added, and the LFO depth is then left alone.
    const int added = plugin.engine().modMatrix().addRouting (source, index (target), depth, scope, false);
    constexpr ParamID lfoDepths[] = { ParamID::lfo1_depth, ParamID::lfo2_depth, ParamID::lfo3_depth, ParamID::lfo4_depth };
    // This relies on lfo1 to lfo4 being consecutive in ModSourceID; for example lfo3 gives 2, and
    // other sources fall outside 0 to 3.
    const auto lfo = static_cast<int> (source) - static_cast<int> (ModSourceID::lfo1);
    if (added >= 0 && lfo >= 0 && lfo < 4 && parameterValue (lfoDepths[lfo]) <= 0.0f)
        setParameterValue (lfoDepths[lfo], 0.5f);
    return added;
}

void EditorContext::removeRouting (int index) const
{
    const Edit edit (*this, "Remove Modulation");
    plugin.engine().modMatrix().removeRouting (index);
}

void EditorContext::setRoutingDepth (int index, float depth) const
{
    const Edit edit (*this, "Modulation Depth");
    plugin.engine().modMatrix().setRoutingDepth (index, depth);
}

bool EditorContext::animate (ParamID target) const
{
    const Edit edit (*this, "Animate");
    // Every write made through the writer falls inside this one "Animate" step.
    return startAnimation (target, parameterWriter());
}

ParameterWriter EditorContext::parameterWriter() const noexcept { return ParameterWriter (plugin.engine(), plugin.parameters()); }

PresetDocument EditorContext::captureSound (PresetScope scope, bool skipDefaults) const
{
    return capturePreset (HostParameters::read (plugin.parameters()), plugin.engine(), scope, skipDefaults, plugin.tuning().files());
}

PresetManager& EditorContext::presets() const noexcept { return plugin.presets(); }

void EditorContext::loadPreset (const PresetDocument& document) const
{
    const Edit edit (*this, "Load " + document.name);
    plugin.presets().loadPreset (document);
}

void EditorContext::stepPreset (int delta) const
{
    if (presetStepper)
    {
        presetStepper (delta);
        return;
    }
    const auto list = plugin.presets().getPresetsForScope (PresetScope::complete, {}, uiMode() == 1);
    const int count = static_cast<int> (list.size());
    // An empty list or a zero step loads nothing.
    if (count == 0 || delta == 0)
        return;
    const auto current = plugin.presets().getCurrentPresetName();
    const auto at = std::find_if (list.begin(), list.end(), [&current] (const auto* document) { return document->name == current; });
    // When the current name is not in the list, a forward step starts from -1 and lands on the
    // first preset, and a backward step starts from count and lands on the last.
    const int from = at == list.end() ? (delta > 0 ? -1 : count) : static_cast<int> (at - list.begin());
    // The double modulo keeps negative steps in range: with count 5, from 0 and delta -1, (-1 % 5
    // + 5) % 5 gives 4.
    const int to = ((from + delta) % count + count) % count;
    loadPreset (*list[static_cast<std::size_t> (to)]);
}

void EditorContext::beginEdit (const juce::String& name) const { plugin.editHistory().beginEdit (name); }
void EditorContext::endEdit() const { plugin.editHistory().endEdit(); }
InstanceChoices& EditorContext::pageChoices() const noexcept { return plugin.pageChoices(); }
void EditorContext::endEveryEdit() const { plugin.editHistory().endEveryEdit(); }
EditHistory& EditorContext::history() const noexcept { return plugin.editHistory(); }

juce::MidiKeyboardState& EditorContext::keyboardState() const noexcept { return plugin.keyboardState(); }

int EditorContext::uiMode() const noexcept { return plugin.uiMode(); }

void EditorContext::setUiMode (int mode) const noexcept { plugin.setUiMode (mode); }

RenderQuality EditorContext::quality() const noexcept { return plugin.quality(); }

void EditorContext::setQuality (RenderQuality quality) const
{
    const Edit edit (*this, "Quality");
    plugin.setQuality (quality);
}

juce::String EditorContext::tuningName() const { return juce::String (plugin.tuning().displayName()); }

bool EditorContext::isStandardTuning() const noexcept { return plugin.tuning().files().isStandard(); }

std::uint32_t EditorContext::tuningChanges() const noexcept { return plugin.tuning().changeCount(); }

juce::String EditorContext::loadTuningFile (const juce::File& file, TuningPart part) const
{
    auto read = withTuningFile (plugin.tuning().files(), part, file);
    // A string in the variant means the file did not read. Its message is returned before any Edit
    // opens, so nothing changes and no undo step is recorded.
    if (auto* message = std::get_if<std::string> (&read))
        return juce::String (*message);
    // The undo step says which part changed.
    const Edit edit (*this, part == TuningPart::scale ? "Load Scale" : "Load Keyboard Mapping");
    // Whatever apply returns is passed back as the message.
    return juce::String (plugin.tuning().apply (std::get<TuningFiles> (read)));
}

void EditorContext::resetTuning() const
{
    const Edit edit (*this, "Reset Tuning");
    plugin.tuning().reset();
}

void EditorContext::setParameterValueNow (ParamID id, float plainValue) const
{
    // A parameter the tree lacks leaves the engine untouched as well.
    if (parameter (id) == nullptr)
        return;
    // The engine gets the clamped value at once. setParameterValue then records the same value on
    // the host parameter in one gesture.
    plugin.engine().setParameter (id, parameterSpec (id).clamp (plainValue));
    setParameterValue (id, plainValue);
}

// The engine's controller entry only stores the wheel's value for this
// controller (an atomic), so the message thread may call it.
void EditorContext::setModWheel (float value) const { plugin.engine().controller (1, 1, value); }

int EditorContext::midiController (ParamID id) const noexcept { return plugin.midiLearn().map().controllerFor (id); }

void EditorContext::startMidiLearn (ParamID id) const noexcept { plugin.midiLearn().map().startLearning (id); }

void EditorContext::cancelMidiLearn() const noexcept { plugin.midiLearn().map().cancelLearning(); }

// True only for the one parameter currently waiting for a controller.
bool EditorContext::isWaitingForMidi (ParamID id) const noexcept { return plugin.midiLearn().map().waitingParameter() == id; }

void EditorContext::forgetMidiController (ParamID id) const noexcept { plugin.midiLearn().map().forget (id); }

juce::Result EditorContext::saveMidiMappingsAsDefault() const { return plugin.midiLearn().saveAsDefault(); }

juce::String EditorContext::takeMidiMappingNotice() const { return plugin.midiLearn().takeNotice(); }

} // namespace plumora
