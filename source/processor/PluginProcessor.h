#pragma once

#include "engine/RenderQuality.h"
#include "engine/SynthEngine.h"
#include "presets/PresetManager.h"
#include "processor/EditHistory.h"
#include "processor/InstanceChoices.h"
#include "processor/MidiLearn.h"
#include "processor/TuningSetting.h"
#include "processor/WavetableImporter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

// The object the host talks to: a thin adapter that pushes the parameter tree
// into the engine each block, hands it the block's MIDI, and keeps the host
// state chunk and the program list.
class PlumoraAudioProcessor : public juce::AudioProcessor,
                              private plumora::PresetManager::Listener
{
public:
    PlumoraAudioProcessor();
    ~PlumoraAudioProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    const juce::String getName() const override { return "Plumora"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;

    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    // Defined with the editor (source/editor/shell/CreateEditor.cpp).
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    juce::AudioProcessorValueTreeState& parameters() noexcept { return parameterTree; }
    plumora::SynthEngine& engine() noexcept { return *synthEngine; }
    juce::MidiKeyboardState& keyboardState() noexcept { return keyboard; }
    float cpuLoadPercent() const noexcept { return cpuLoad.load (std::memory_order_relaxed); }
    // How many blocks have been played: it stands still while no audio runs.
    std::uint32_t blocksPlayed() const noexcept { return playedBlocks.load (std::memory_order_relaxed); }
    // A host parameter's value in its own units: the sound as loaded, which
    // the engine takes only at its next block.
    float hostParameterValue (plumora::ParamID id) const noexcept;
    int uiMode() const noexcept { return editorMode.load (std::memory_order_relaxed); }
    void setUiMode (int mode) noexcept { editorMode.store (mode, std::memory_order_relaxed); }
    // An instance setting, not a host parameter: saved with the project,
    // never with a preset, and untouched by program changes and preset loads.
    plumora::RenderQuality quality() const noexcept { return renderQuality.load (std::memory_order_relaxed); }
    void setQuality (plumora::RenderQuality newQuality) noexcept;
    // The editor window's size, as a scale of its layout: an instance
    // setting too, saved with the project. While the project has none (a new
    // instance, a project saved before sizes were kept) a window opens at
    // the user's last size, read from the settings file.
    float windowScale() const;
    // The project's size, or 0 while it has none.
    float projectWindowScale() const noexcept { return windowScaleSetting.load (std::memory_order_relaxed); }
    void setWindowScale (float scale) noexcept;
    // The octave the computer's keys play on the on-screen keyboard: "a"
    // plays its C (4: middle C, MIDI 60). An instance setting kept with the
    // project; a project without one leaves it as it is.
    static constexpr int kLowestKeysOctave = -1, kHighestKeysOctave = 8, kDefaultKeysOctave = 4;
    int keyboardOctave() const noexcept { return keysOctave.load (std::memory_order_relaxed); }
    void setKeyboardOctave (int octave) noexcept;
    // The tempo where no host gives one (the standalone app): what the
    // arpeggiator and the synced effects follow there, kept with the
    // project (120 for a project without one). 20 ... 300 BPM.
    static constexpr double kSlowestTempo = 20.0, kFastestTempo = 300.0, kDefaultTempo = 120.0;
    double ownTempo() const noexcept { return ownBpm.load (std::memory_order_relaxed); }
    void setOwnTempo (double bpm) noexcept;
    // Whether this instance runs with no host to give a tempo (the standalone app).
    bool keepsItsOwnTempo() const noexcept { return wrapperType == wrapperType_Standalone; }
    plumora::PresetManager& presets() noexcept { return *presetManager; }
    // The editor's undo and redo: kept here, so closing the window keeps it;
    // never saved with the project.
    plumora::EditHistory& editHistory() noexcept { return *history; }
    // The tuning: an instance setting kept with the project, and with
    // complete presets saved under it.
    plumora::TuningSetting& tuning() noexcept { return *tuningSetting; }
    // MIDI learn: an instance setting kept with the project, never with a preset.
    plumora::MidiLearn& midiLearn() noexcept { return *learnedControllers; }
    // Tables from the user's WAV files, read and built off the message thread.
    plumora::WavetableImporter& wavetableImporter() noexcept { return *importer; }
    // What the pages show chosen beyond the sound (the S!MPLE page's
    // choices, the morph bar's A, B and blend): kept with the project, and
    // shown by every page built later.
    plumora::InstanceChoices& pageChoices() noexcept { return shownChoices; }
    juce::String getCurrentPresetName() const { return presetManager->getCurrentPresetName(); }
    void setCurrentPresetName (const juce::String& name) { presetManager->setCurrentPresetName (name); }

private:
    void pushParameters() noexcept;
    void takeHostTempo() noexcept;
    void limitParameterValues (juce::ValueTree& state) const;
    int factoryIndexOf (const juce::String& presetName) const;
    void currentPresetChanged (const juce::String& name) override;
    void presetListChanged() override;
    // The choices a S!MPLE preset of that name was saved with become the
    // instance's (a preset without them leaves them as they are).
    void takeSimpleChoicesOf (const juce::String& presetName);

    juce::AudioProcessorValueTreeState parameterTree;
    std::unique_ptr<plumora::SynthEngine> synthEngine;
    std::unique_ptr<plumora::TuningSetting> tuningSetting;
    plumora::InstanceChoices shownChoices;
    std::unique_ptr<plumora::PresetManager> presetManager;
    std::unique_ptr<plumora::EditHistory> history;
    std::unique_ptr<plumora::MidiLearn> learnedControllers;
    std::unique_ptr<plumora::WavetableImporter> importer; // goes first: waits for a running import
    juce::MidiKeyboardState keyboard;
    std::atomic<float> cpuLoad { 0.0f };
    std::atomic<std::uint32_t> playedBlocks { 0 };
    std::atomic<int> editorMode { 0 };
    std::atomic<plumora::RenderQuality> renderQuality { plumora::RenderQuality::Normal };
    std::atomic<float> windowScaleSetting { 0.0f };
    std::atomic<int> keysOctave { kDefaultKeysOctave };
    std::atomic<double> ownBpm { kDefaultTempo };

    // The program the host sees. It follows the current preset while that is
    // a factory one and otherwise stays the last one chosen, and it travels
    // in the state chunk: a host that sets the program it stored with a
    // project then asks for the program it already has, and loads nothing
    // over the restored sound.
    int currentProgram = 0;
    bool programBeingSet = false; // by the host or a restored state: the name need not be followed
    bool choicesRestored = false; // by a state that carried the S!MPLE choices: the name does not choose them
    // A user preset's name, from before the user's presets were read: its
    // choices are taken once they are.
    juce::String choicesAwaitingList;

    // The tree's value of every catalogue row, in ParamID order.
    std::array<std::atomic<float>*, plumora::kNumParameters> parameterValues {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlumoraAudioProcessor)
};
