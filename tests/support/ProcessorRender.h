#pragma once

// A prepared processor played as a host plays it: a note held from the
// first block at velocity 1, block after block, one second of the left
// channel kept from settleSeconds on.

#include "processor/PluginProcessor.h"

#include <vector>

namespace plumora::test
{

inline std::vector<float> heldNoteSecond (PlumoraAudioProcessor& processor, int note, double sampleRate, int blockSize,
                                          double settleSeconds)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    const auto settle = static_cast<long> (settleSeconds * sampleRate);
    const auto total = settle + static_cast<long> (sampleRate);
    std::vector<float> kept;
    kept.reserve (static_cast<std::size_t> (sampleRate));
    for (long done = 0; done < total; done += blockSize)
    {
        juce::MidiBuffer midi;
        if (done == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 1.0f), 0);
        buffer.clear();
        processor.processBlock (buffer, midi);
        for (int s = 0; s < blockSize; ++s)
            if (done + s >= settle && done + s < total)
                kept.push_back (buffer.getSample (0, s));
    }
    return kept;
}

} // namespace plumora::test
