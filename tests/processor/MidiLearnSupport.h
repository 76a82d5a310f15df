#pragma once

// A processor driven with real MIDI buffers through processBlock, as the
// standalone's MIDI devices and a VST3 host's controller parameters reach
// it: what the MIDI learn tests share.

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace plumora::test
{

inline juce::MidiMessage cc (int controller, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent (channel, controller, value);
}

// What a host hears from one parameter: values and touches.
struct HostParameterWatch : juce::AudioProcessorParameter::Listener
{
    juce::AudioProcessorParameter& parameter;
    int changes = 0, gestureStarts = 0, gestureEnds = 0;

    explicit HostParameterWatch (juce::AudioProcessorParameter& watched) : parameter (watched) { parameter.addListener (this); }
    ~HostParameterWatch() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++changes; }
    void parameterGestureChanged (int, bool starting) override { ++(starting ? gestureStarts : gestureEnds); }
};

struct LearningProcessor : testing::Test
{
    static constexpr int kBlock = 256;

    PlumoraAudioProcessor processor;
    juce::AudioBuffer<float> buffer { 2, kBlock };

    LearningProcessor() { processor.prepareToPlay (48000.0, kBlock); }

    // One block with these messages, spread over it.
    void play (std::initializer_list<juce::MidiMessage> messages = {})
    {
        juce::MidiBuffer midi;
        int position = 0;
        for (const auto& message : messages)
            midi.addEvent (message, (position++ * 7) % kBlock);
        processor.processBlock (buffer, midi);
    }

    MidiLearn& learn() { return processor.midiLearn(); }
    int controllerFor (ParamID id) { return learn().map().controllerFor (id); }

    // Learns id from controller, the way a user does: choose learn, move it.
    void learnFrom (ParamID id, int controller, int value = 0)
    {
        learn().map().startLearning (id);
        play ({ cc (controller, value) });
        ASSERT_EQ (controllerFor (id), controller);
    }

    // What the engine plays, and what the host parameter holds.
    float engineValue (ParamID id) { return processor.engine().parameterValue (id); }
    float hostValue (ParamID id) { return processor.hostParameterValue (id); }
    juce::RangedAudioParameter& hostParameter (ParamID id) { return *processor.parameters().getParameter (parameterSpec (id).id); }

    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return chunk;
    }
};

} // namespace plumora::test
