#pragma once

// WAV files written by the tests into a temporary folder of their own (a
// Uuid name: CTest runs tests side by side), and cycles of known harmonics.

#include "dsp/Wavetable.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace plumora::test
{

struct TemporaryFolder
{
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plumora-" + juce::Uuid().toString());
    TemporaryFolder() { root.createDirectory(); }
    ~TemporaryFolder() { root.deleteRecursively(); }
    juce::File file (const juce::String& name) const { return root.getChildFile (name); }
};

// One channel per vector, all the same length, through juce's WAV writer.
inline bool writeWav (const juce::File& file, const std::vector<std::vector<float>>& channels, double sampleRate, int bits)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (channels.size()), bits, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now
    std::vector<const float*> pointers;
    for (const auto& channel : channels)
        pointers.push_back (channel.data());
    return writer->writeFromFloatArrays (pointers.data(), static_cast<int> (pointers.size()),
                                         channels.empty() ? 0 : static_cast<int> (channels[0].size()));
}

inline bool writeMonoWav (const juce::File& file, const std::vector<float>& samples, double sampleRate = 44100.0, int bits = 24)
{
    return writeWav (file, { samples }, sampleRate, bits);
}

// length samples of cycles of the sum of amplitudes[k] sin ((k + 1) 2 pi t),
// starting at phase 0, scaled to peak at 0.9 (a file clips at 1).
inline std::vector<float> harmonicCycle (int length, const std::vector<double>& amplitudes, int cycles = 1)
{
    std::vector<double> v (static_cast<std::size_t> (length), 0.0);
    double peak = 0.0;
    for (int i = 0; i < length; ++i)
    {
        for (std::size_t k = 0; k < amplitudes.size(); ++k)
            v[static_cast<std::size_t> (i)] += amplitudes[k] * std::sin (2.0 * 3.14159265358979323846 * static_cast<double> (k + 1) * cycles * i / length);
        peak = std::max (peak, std::abs (v[static_cast<std::size_t> (i)]));
    }
    std::vector<float> x (v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        x[i] = static_cast<float> (peak > 0.0 ? 0.9 * v[i] / peak : 0.0);
    return x;
}

// Whether two tables hold the same samples, bit for bit, at every level.
inline bool sameTable (const Wavetable& a, const Wavetable& b)
{
    if (a.numFrames != b.numFrames || a.levels.size() != b.levels.size())
        return false;
    for (std::size_t level = 0; level < a.levels.size(); ++level)
        for (int f = 0; f < a.numFrames; ++f)
            if (std::memcmp (a.levels[level].frame (f), b.levels[level].frame (f), sizeof (float) * WavetableLevel::kTableSize) != 0)
                return false;
    return true;
}

} // namespace plumora::test
