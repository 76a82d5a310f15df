// plumora-measure-render FILE: what the DAW test needs to know about a
// rendered file, one "key=value" line each: its sample rate, channels and
// length; its peak level (dBFS), the largest DC offset of a channel, and the
// pitch of its loudest second. Exit 2 when the file cannot be read.

#include "support/Spectrum.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: plumora-measure-render FILE\n";
        return 2;
    }
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (juce::String (argv[1]))));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0)
    {
        std::cerr << "plumora-measure-render: cannot read " << argv[1] << "\n";
        return 2;
    }

    const auto length = static_cast<int> (std::min<juce::int64> (reader->lengthInSamples, 60 * 192000));
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), length);
    reader->read (&audio, 0, length, 0, true, true);

    float peak = 0.0f;
    double largestDc = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        peak = std::max (peak, audio.getMagnitude (channel, 0, length));
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum += audio.getSample (channel, i);
        largestDc = std::max (largestDc, std::abs (sum / length));
    }

    // The loudest second of the first channel, in steps of a tenth of one.
    const auto rate = reader->sampleRate;
    const int window = std::min (length, static_cast<int> (rate));
    int loudestStart = 0;
    double loudest = -1.0;
    for (int start = 0; start + window <= length; start += std::max (1, window / 10))
    {
        const double level = plumora::test::rms (audio.getReadPointer (0, start), window);
        if (level > loudest)
        {
            loudest = level;
            loudestStart = start;
        }
    }
    const std::vector<float> second (audio.getReadPointer (0, loudestStart), audio.getReadPointer (0, loudestStart) + window);
    const double pitch = peak > 0.0f ? plumora::test::periodicFrequency (second, rate, 50.0, 2000.0) : 0.0;

    std::cout << "sample_rate=" << rate << "\n"
              << "channels=" << reader->numChannels << "\n"
              << "seconds=" << length / rate << "\n"
              << "peak_dbfs=" << (peak > 0.0f ? 20.0 * std::log10 (peak) : -200.0) << "\n"
              << "dc=" << largestDc << "\n"
              << "pitch_hz=" << pitch << "\n";
    return 0;
}
