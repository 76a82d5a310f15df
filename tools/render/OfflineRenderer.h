#pragma once

#include "Performance.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

class PlumoraAudioProcessor;

namespace plumora::render
{

struct Rendered
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 48000.0;
    double renderSeconds = 0.0; // wall time spent rendering
};

// The longest render: twenty minutes, which at every sample rate and
// format the renderer writes stays under the WAV format's 4 GB.
inline constexpr double kLongestRenderSeconds = 20.0 * 60.0;

// Samples a render of the performance and its tail takes (64 bits: a MIDI
// file may place its last event days from its start).
juce::int64 renderLengthSamples (const Performance& performance, double sampleRate, double tailSeconds);

// Plays a performance through the processor block by block, as a host
// would: play head with the tempo, each event in the block it falls into.
// A render is cut at kLongestRenderSeconds.
Rendered renderPerformance (PlumoraAudioProcessor& processor, const Performance& performance, double sampleRate,
                            int blockSize, double tailSeconds, const std::function<void (double)>& progress = {});

// Writes a stereo WAV (16 or 24 bit, or 32-bit float) through a temporary
// file that replaces the target only when complete.
bool writeWav (const Rendered& rendered, int bits, const juce::File& file, juce::String& error);

} // namespace plumora::render
