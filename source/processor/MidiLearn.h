#pragma once

#include "MidiControllerMap.h"
#include "MidiMappingStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace plumora
{

class SynthEngine;

// MIDI learn for one plug-in instance: the mappings, the controller
// messages that move parameters, and keeping the mappings with the project
// and as the user's default. Standalone devices and VST3 hosts (which pass
// controllers through the wrapper's controller parameters) both arrive as
// controller messages in the block's MIDI.
//
// The audio thread never calls the host parameter: setValueNotifyingHost
// takes the parameter's listener lock, and the editor's attachments post a
// message from there. A learned controller instead sets the engine's slot at
// once (sample-placed, as the other MIDI is) and holds the value in an
// atomic per parameter; the block's parameter push takes a held value over
// the host's. This object's timer, on the message thread, hands each held
// value to the host parameter inside a change gesture, so hosts record the
// move, and closes the gesture once the controller has rested a moment.
class MidiLearn : private juce::Timer
{
public:
    static constexpr int kTimerMilliseconds = 30;
    // With no controller moving for a second, the timer looks less often
    // (the first value of the next move reaches the host this much later;
    // the sound has it at once).
    static constexpr int kRestingMilliseconds = 100, kTicksBeforeResting = 33;
    // Ticks without a move before the host hears the touch end.
    static constexpr int kQuietTicksBeforeRelease = 10;

    // Starts with the mappings of the default file (none when it is missing
    // or unreadable; an unreadable one leaves a notice).
    MidiLearn (juce::AudioProcessorValueTreeState& parameters, SynthEngine& engine,
               juce::File defaults = MidiMappingStore::defaultFile());
    ~MidiLearn() override;

    MidiControllerMap& map() noexcept { return controllers; }
    const MidiControllerMap& map() const noexcept { return controllers; }

    // Audio thread --------------------------------------------------------------
    // One raw MIDI message of the block: a controller message moves the
    // parameters mapped to it (and completes a learn). Others are ignored.
    void handleMidiMessage (const std::uint8_t* data, int size) noexcept;
    // A learned controller's value not yet handed to the host parameter
    // (NaN when none): the block's parameter push takes it over the host's.
    // Read it before the host's value: once it is released, the host
    // parameter already holds it.
    float heldValue (ParamID id) const noexcept;

    // Message thread ------------------------------------------------------------
    // Hands held values to the host parameters (the timer's tick); says
    // whether a controller is moving (a value was held or a touch is open).
    bool handOverToHost();
    // True while the hand-over runs: its gestures are a controller's, not
    // an edit of the user's in the editor.
    bool isHandingOver() const noexcept { return handingOver; }
    bool isTouching (ParamID id) const noexcept { return touches[static_cast<std::size_t> (index (id))].open; }

    // Host state: writes the mappings; restores those a state carries (a
    // state saved before mappings existed leaves them as they are) and takes
    // the element out of the state.
    void saveInto (juce::ValueTree& state) const;
    void restoreFrom (juce::ValueTree& state);

    // The user's default, for new instances.
    juce::Result saveAsDefault() const;
    const juce::File& defaultFile() const noexcept { return defaults; }

    // What went wrong with the default file that the user should read once.
    bool hasNotice() const noexcept { return notice.isNotEmpty(); }
    juce::String takeNotice();

private:
    void timerCallback() override;
    void replaceMappings (const MidiMappings& mappings);

    struct Touch
    {
        bool open = false;
        int quietTicks = 0;
    };

    SynthEngine& engine;
    juce::File defaults;
    MidiControllerMap controllers;
    std::array<juce::RangedAudioParameter*, kNumParameters> hostParameters {};
    // A learned controller's latest value per parameter, NaN when none waits.
    std::array<std::atomic<float>, kNumParameters> held;
    std::array<Touch, kNumParameters> touches {};
    juce::String notice;
    bool handingOver = false;
    int quietTicks = 0;

    JUCE_DECLARE_NON_COPYABLE (MidiLearn)
};

} // namespace plumora
