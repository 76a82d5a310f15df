#include "PluginProcessor.h"

#include "HostState.h"
#include "MidiDispatch.h"
#include "ParameterLayout.h"
#include "StateChunkRepair.h"
#include "WindowScale.h"
#include "presets/SafeJson.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

namespace
{
constexpr double kMaximumTailSeconds = 15.0;
const char* const kStartupPreset = "First Light";
const juce::Identifier kStateType ("PARAMETERS");
const juce::Identifier kUiModeProperty ("uiMode");
const juce::Identifier kKeyboardOctaveProperty ("keyboardOctave");
const juce::Identifier kOwnTempoProperty ("ownTempo");
const juce::Identifier kPresetNameProperty ("presetName");
const juce::Identifier kProgramProperty ("program");
const juce::Identifier kParameterEntryType ("PARAM");
const juce::Identifier kParameterIdProperty ("id");
const juce::Identifier kParameterValueProperty ("value");

bool isFiniteNumber (const juce::var& value)
{
    if (value.isString())
    {
        const auto text = value.toString().trim();
        if (text.isEmpty() || ! text.containsOnly ("0123456789+-.eE"))
            return false;
    }
    else if (! (value.isInt() || value.isInt64() || value.isDouble() || value.isBool()))
    {
        return false;
    }
    return std::isfinite (plumora::doubleFrom (value));
}
} // namespace

PlumoraAudioProcessor::PlumoraAudioProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameterTree (*this, nullptr, kStateType, createParameterLayout()),
      synthEngine (std::make_unique<plumora::SynthEngine>()),
      tuningSetting (std::make_unique<plumora::TuningSetting> (*synthEngine)),
      presetManager (std::make_unique<plumora::PresetManager> (
          plumora::PresetManager::Target { parameterTree, *synthEngine, [this] { return uiMode(); },
                                           [this] { return tuningSetting->files(); },
                                           [this] (const plumora::TuningFiles& files) { return tuningSetting->apply (files); } },
          plumora::PresetManager::UserFolderRead::inBackground)),
      history (std::make_unique<plumora::EditHistory> (plumora::EditHistory::Target {
          parameterTree, *synthEngine, *presetManager, [this] { return quality(); },
          [this] (plumora::RenderQuality newQuality) { setQuality (newQuality); }, [this] { return tuningSetting->sharedFiles(); },
          [this] (const plumora::TuningFiles& files) { tuningSetting->apply (files); }, [this] { return shownChoices.morph().position; },
          [this] (float position) { shownChoices.setMorphPosition (position); } })),
      learnedControllers (std::make_unique<plumora::MidiLearn> (parameterTree, *synthEngine)),
      importer (std::make_unique<plumora::WavetableImporter> (*synthEngine, *history))
{
    history->gestureIsTheUsers = [this] { return ! learnedControllers->isHandingOver(); };
    history->buildTableAway = [this] (std::shared_ptr<const plumora::WavetableCycles> cycles, std::function<void (plumora::SharedWavetable)> built)
    {
        importer->buildAway (std::move (cycles), std::move (built));
    };
    history->capturePageChoices = [this] { return shownChoices.captureSimple(); };
    history->restorePageChoices = [this] (std::shared_ptr<const plumora::PageChoices> kept)
    {
        if (auto simple = std::dynamic_pointer_cast<const plumora::SimplePageChoices> (kept))
            shownChoices.setSimple (std::move (simple));
    };
    for (int row = 0; row < plumora::kNumParameters; ++row)
        parameterValues[static_cast<std::size_t> (row)] = parameterTree.getRawParameterValue (plumora::parameterCatalogue()[row].id);

    presetManager->loadPresetByName (kStartupPreset);
    currentProgram = juce::jmax (0, factoryIndexOf (getCurrentPresetName()));
    takeSimpleChoicesOf (getCurrentPresetName());
    presetManager->addListener (this);
}

PlumoraAudioProcessor::~PlumoraAudioProcessor()
{
    presetManager->removeListener (this);
}

juce::AudioProcessorValueTreeState::ParameterLayout PlumoraAudioProcessor::createParameterLayout()
{
    return plumora::createCatalogueParameterLayout();
}

void PlumoraAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    synthEngine->prepare (sampleRate, maximumBlockSize);
    synthEngine->setQuality (quality()); // the processor's setting stands, whatever preparing resets
}

void PlumoraAudioProcessor::setQuality (plumora::RenderQuality newQuality) noexcept
{
    renderQuality.store (newQuality, std::memory_order_relaxed);
    synthEngine->setQuality (newQuality);
}

bool PlumoraAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
}

double PlumoraAudioProcessor::getTailLengthSeconds() const
{
    // From the host parameters, which hold the sound: the engine takes them
    // only at its next block, and a host (or the renderer) may ask in
    // between, right after loading a preset.
    const auto tail = plumora::SynthEngine::tailLengthSeconds ([this] (plumora::ParamID id) { return hostParameterValue (id); });
    return juce::jmin (tail, kMaximumTailSeconds);
}

float PlumoraAudioProcessor::hostParameterValue (plumora::ParamID id) const noexcept
{
    const auto row = static_cast<std::size_t> (plumora::index (id));
    const auto* value = row < parameterValues.size() ? parameterValues[row] : nullptr;
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

// A learned controller's move the host parameter has not taken yet wins.
void PlumoraAudioProcessor::pushParameters() noexcept
{
    for (int row = 0; row < plumora::kNumParameters; ++row)
        if (const auto* value = parameterValues[static_cast<std::size_t> (row)])
        {
            const auto id = static_cast<plumora::ParamID> (row);
            const float held = learnedControllers->heldValue (id);
            synthEngine->setParameter (id, std::isnan (held) ? value->load (std::memory_order_relaxed) : held);
        }
}

// A host that gives no tempo (JUCE's standalone player among them) leaves
// the engine on arp_bpm.
void PlumoraAudioProcessor::takeHostTempo() noexcept
{
    if (auto* host = getPlayHead())
        if (const auto position = host->getPosition())
            if (const auto bpm = position->getBpm())
            {
                synthEngine->setHostTempo (*bpm);
                return;
            }
    // No host, no tempo: the standalone's own.
    if (keepsItsOwnTempo())
        synthEngine->setHostTempo (ownTempo());
}

void PlumoraAudioProcessor::setKeyboardOctave (int octave) noexcept
{
    keysOctave.store (juce::jlimit (kLowestKeysOctave, kHighestKeysOctave, octave), std::memory_order_relaxed);
}

void PlumoraAudioProcessor::setOwnTempo (double bpm) noexcept
{
    if (std::isfinite (bpm))
        ownBpm.store (juce::jlimit (kSlowestTempo, kFastestTempo, bpm), std::memory_order_relaxed);
}

// Renders the block piece by piece: up to each MIDI event's sample, then the
// event, so notes, controllers and bends land on their sample whatever the
// host's buffer size. The engine cuts the pieces further to its control rate.
void PlumoraAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    juce::ScopedNoDenormals noDenormals;
    const int numSamples = buffer.getNumSamples();

    pushParameters();
    takeHostTempo();
    keyboard.processNextMidiBuffer (midi, 0, numSamples, true);

    const int channelCount = juce::jmin (buffer.getNumChannels(), 2);
    float* const* output = buffer.getArrayOfWritePointers();
    std::chrono::steady_clock::duration elapsed {};
    int rendered = 0;
    const auto renderUpTo = [&] (int sample)
    {
        if (sample <= rendered)
            return;
        float* piece[2] = { channelCount > 0 ? output[0] + rendered : nullptr, channelCount > 1 ? output[1] + rendered : nullptr };
        const auto started = std::chrono::steady_clock::now();
        synthEngine->render (piece, channelCount, sample - rendered);
        elapsed += std::chrono::steady_clock::now() - started;
        rendered = sample;
    };

    for (const auto metadata : midi)
    {
        // An offset outside the block counts at its nearer end; events stay in order.
        renderUpTo (juce::jlimit (0, juce::jmax (numSamples - 1, 0), metadata.samplePosition));
        plumora::dispatchMidiMessage (*synthEngine, metadata.data, metadata.numBytes);
        learnedControllers->handleMidiMessage (metadata.data, metadata.numBytes);
    }
    renderUpTo (numSamples);

    // Any extra channels a host insists on stay silent.
    for (int channel = channelCount; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    if (numSamples > 0)
    {
        const double seconds = std::chrono::duration<double> (elapsed).count();
        cpuLoad.store (static_cast<float> (seconds / (numSamples / synthEngine->sampleRate()) * 100.0), std::memory_order_relaxed);
    }
    playedBlocks.fetch_add (1, std::memory_order_relaxed);
}

int PlumoraAudioProcessor::getNumPrograms()
{
    return juce::jmax (1, static_cast<int> (presetManager->getFactoryPresets().size()));
}

int PlumoraAudioProcessor::getCurrentProgram()
{
    return currentProgram;
}

void PlumoraAudioProcessor::setCurrentProgram (int index)
{
    const auto& factory = presetManager->getFactoryPresets();
    if (index < 0 || index >= static_cast<int> (factory.size()))
        return;

    const juce::ScopedValueSetter<bool> choosing (programBeingSet, true);
    currentProgram = index;
    presetManager->loadPreset (factory[static_cast<std::size_t> (index)]);
    history->hostReplacedSound();
}

int PlumoraAudioProcessor::factoryIndexOf (const juce::String& presetName) const
{
    const auto& factory = presetManager->getFactoryPresets();
    for (std::size_t i = 0; i < factory.size(); ++i)
        if (factory[i].name == presetName)
            return static_cast<int> (i);
    return -1;
}

// A factory preset loaded from the editor or a restored state is a program
// change the host did not make: tell it, or the program it keeps would be
// stale, and setting that program again would load it over the sound.
void PlumoraAudioProcessor::currentPresetChanged (const juce::String& name)
{
    // (An undo puts back the choices its step kept.)
    if (! choicesRestored && ! history->isApplyingStep())
        takeSimpleChoicesOf (name);
    if (programBeingSet)
        return;
    const int index = factoryIndexOf (name);
    if (index < 0 || index == currentProgram)
        return;
    currentProgram = index;
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

void PlumoraAudioProcessor::presetListChanged()
{
    if (choicesAwaitingList.isNotEmpty() && presetManager->userPresetsRead())
        if (const auto name = std::exchange (choicesAwaitingList, {}); name == getCurrentPresetName())
            takeSimpleChoicesOf (name);
}

void PlumoraAudioProcessor::takeSimpleChoicesOf (const juce::String& presetName)
{
    // A preset being loaded brings its own (an exported copy of a S!MPLE
    // preset has none, whatever its name).
    if (const auto* loaded = presetManager->documentBeingLoaded())
    {
        choicesAwaitingList.clear();
        if (loaded->simpleMeta.present)
            shownChoices.setSimple (std::make_shared<plumora::SimplePageChoices> (loaded->simpleMeta, nullptr));
        return;
    }
    for (const auto* list : { &presetManager->getFactoryPresets(), &presetManager->getUserPresets() })
        for (const auto& document : *list)
            if (document.name == presetName && document.simpleMeta.present)
            {
                choicesAwaitingList.clear();
                return shownChoices.setSimple (std::make_shared<plumora::SimplePageChoices> (document.simpleMeta, nullptr));
            }
    choicesAwaitingList = presetManager->userPresetsRead() ? juce::String() : presetName;
}

const juce::String PlumoraAudioProcessor::getProgramName (int index)
{
    const auto& factory = presetManager->getFactoryPresets();
    return index >= 0 && index < static_cast<int> (factory.size()) ? factory[static_cast<std::size_t> (index)].name : juce::String();
}

// A restored chunk may come from anywhere. Each parameter entry is set to
// the value its parameter will take: a finite number limited to the
// parameter's range and snapped to its steps, anything else the parameter's
// current value. The tree then holds what the parameters hold: the parameter
// tree keeps an entry as it came when the parameter already had that value
// (a number past its range that limits to it, text that reads as it), and
// the next restore of the saved chunk would not read the same.
// A parameter the chunk leaves out keeps its value, and gets an entry that
// holds it: the parameter tree would add one without a value, the saved
// chunk would carry that, and its restore would give the default instead.
void PlumoraAudioProcessor::limitParameterValues (juce::ValueTree& state) const
{
    std::set<juce::String> listed;
    for (auto child : state)
    {
        const auto id = child.getProperty (kParameterIdProperty).toString();
        const auto* parameter = parameterTree.getParameter (id);
        if (parameter == nullptr)
            continue;
        listed.insert (id);
        const auto value = child.getProperty (kParameterValueProperty);
        const float usable = isFiniteNumber (value)
                                 ? parameter->convertFrom0to1 (parameter->convertTo0to1 (static_cast<float> (plumora::doubleFrom (value))))
                                 : parameterTree.getRawParameterValue (id)->load();
        child.setProperty (kParameterValueProperty, usable, nullptr);
    }

    for (int row = 0; row < plumora::kNumParameters; ++row)
    {
        const juce::String id (plumora::parameterCatalogue()[row].id);
        if (listed.count (id) > 0 || parameterValues[static_cast<std::size_t> (row)] == nullptr)
            continue;
        juce::ValueTree entry (kParameterEntryType);
        entry.setProperty (kParameterIdProperty, id, nullptr);
        entry.setProperty (kParameterValueProperty, parameterValues[static_cast<std::size_t> (row)]->load(), nullptr);
        state.appendChild (entry, nullptr);
    }
}

float PlumoraAudioProcessor::windowScale() const
{
    const float project = projectWindowScale();
    return project > 0.0f ? project : plumora::WindowScale::readUserDefault (plumora::WindowScale::userSettingsFile());
}

void PlumoraAudioProcessor::setWindowScale (float scale) noexcept
{
    windowScaleSetting.store (plumora::WindowScale::usable (scale), std::memory_order_relaxed);
}

void PlumoraAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto state = parameterTree.copyState();
    state.setProperty (kUiModeProperty, uiMode(), nullptr);
    state.setProperty (kPresetNameProperty, getCurrentPresetName(), nullptr);
    state.setProperty (kProgramProperty, currentProgram, nullptr);
    state.setProperty (kKeyboardOctaveProperty, keyboardOctave(), nullptr);
    state.setProperty (kOwnTempoProperty, ownTempo(), nullptr);
    plumora::HostState::writeQuality (state, quality());
    plumora::HostState::writeWindowScale (state, projectWindowScale());
    plumora::HostState::writeSoundExtras (state, *synthEngine);
    tuningSetting->saveInto (state);
    learnedControllers->saveInto (state);
    shownChoices.captureSimple(); // on the message thread, what the open page shows now
    shownChoices.saveInto (state);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void PlumoraAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // The chunk's text (after the magic number and its length) as valid UTF-8,
    // without processing instructions. The text is what the length in the
    // header takes of it, as the reader below reads it: a length that cuts a
    // sequence short leaves that sequence's first byte last.
    juce::MemoryBlock chunk (data, static_cast<std::size_t> (sizeInBytes));
    constexpr std::size_t kHeaderBytes = 8;
    if (chunk.getSize() > kHeaderBytes)
    {
        auto* const text = static_cast<char*> (chunk.getData()) + kHeaderBytes;
        const auto declared = static_cast<int> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (chunk.getData()) + 4));
        const auto textBytes = std::min (chunk.getSize() - kHeaderBytes, static_cast<std::size_t> (std::max (declared, 0)));
        plumora::stateChunk::replaceInvalidUtf8 (text, textBytes);
        plumora::stateChunk::blankProcessingInstructions (text, textBytes);
    }

    const auto xml = getXmlFromBinary (chunk.getData(), sizeInBytes);
    if (xml == nullptr || ! xml->hasTagName (kStateType))
        return;

    auto state = juce::ValueTree::fromXml (*xml);
    if (! state.isValid())
        return;
    plumora::stateChunk::dropRepeatedProperties (state);

    if (state.hasProperty (kUiModeProperty))
        setUiMode (juce::jlimit (0, 1, static_cast<int> (state.getProperty (kUiModeProperty))));
    setQuality (plumora::HostState::readQuality (state));
    if (const auto octave = state.getProperty (kKeyboardOctaveProperty); isFiniteNumber (octave))
        setKeyboardOctave (static_cast<int> (juce::jlimit (-100.0, 100.0, plumora::doubleFrom (octave))));
    const auto tempo = state.getProperty (kOwnTempoProperty);
    setOwnTempo (isFiniteNumber (tempo) ? plumora::doubleFrom (tempo) : kDefaultTempo);
    windowScaleSetting.store (plumora::HostState::readWindowScale (state), std::memory_order_relaxed);

    importer->addNotice (plumora::HostState::restoreSoundExtras (state, *synthEngine));
    plumora::HostState::removeSoundExtras (state);
    tuningSetting->restoreFrom (state);
    learnedControllers->restoreFrom (state);
    auto choicesInState = shownChoices.restoreFrom (state);
    limitParameterValues (state);
    parameterTree.replaceState (state);

    // The program saved with the state; older states have none, and their
    // preset name tells it when it is a factory one.
    const auto name = state.getProperty (kPresetNameProperty).toString();
    const auto savedProgram = state.getProperty (kProgramProperty);
    const int previousProgram = currentProgram;
    if (isFiniteNumber (savedProgram))
        currentProgram = static_cast<int> (juce::jlimit (0.0, getNumPrograms() - 1.0, plumora::doubleFrom (savedProgram)));
    else if (const int named = factoryIndexOf (name); named >= 0)
        currentProgram = named;
    // A state from before the S!MPLE choices were kept: those its preset
    // was saved with, as such states always showed, or none.
    if (choicesInState != nullptr)
    {
        shownChoices.setSimple (std::move (choicesInState));
    }
    else
    {
        shownChoices.setSimple (std::make_shared<plumora::SimplePageChoices> (plumora::SimpleMeta {}, nullptr, true));
        takeSimpleChoicesOf (name);
    }
    {
        const juce::ScopedValueSetter<bool> restoring (programBeingSet, true);
        const juce::ScopedValueSetter<bool> keepingChoices (choicesRestored, true);
        setCurrentPresetName (name);
    }
    history->hostReplacedSound();
    if (currentProgram != previousProgram)
        updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PlumoraAudioProcessor();
}
