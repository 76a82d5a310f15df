/*
 * Renders a Performance offline through the plugin processor and saves the result as a WAV.
 * renderPerformance installs a RenderPlayHead on the processor and prepares it. It then walks the
 * output in blocks of blockSize samples, moving the play head to each block's start, handing the
 * block the events that fall before its end, and copying the processed audio into one stereo
 * buffer. renderLengthSamples gives the length the caller checks against kLongestRenderSeconds
 * before rendering, and writeWav saves the Rendered result through a temporary file.
 */
#include "OfflineRenderer.h"

#include "MidiBlock.h"
#include "SafeFileWrite.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cmath>

namespace plumora::render
{
namespace
{
// A play head that reports a fixed tempo, 4/4 and a running transport; only samplePosition changes
// during a render, set by renderPerformance before each block.
class RenderPlayHead : public juce::AudioPlayHead
{
public:
    double bpm = 120.0;
    juce::int64 samplePosition = 0;
    double sampleRate = 48000.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds (static_cast<double> (samplePosition) / sampleRate);
        // Quarter notes elapsed at a constant tempo are seconds times beats per second, so at 120
        // BPM and 48000 Hz sample 96000 is 2 s and 4.0 quarters.
        info.setPpqPosition (static_cast<double> (samplePosition) / sampleRate * bpm / 60.0);
        info.setIsPlaying (true);
        return info;
    }
};
} // namespace

juce::int64 renderLengthSamples (const Performance& performance, double sampleRate, double tailSeconds)
{
    // Far past any render, a length is only compared: kept where a double converts.
    const double samples = std::ceil ((performance.lastEventSeconds() + tailSeconds) * sampleRate);
    // E.g. a last event at 10 s plus a 2 s tail at 48000 Hz gives ceil(12 × 48000) = 576000
    // samples.
    return static_cast<juce::int64> (juce::jmin (samples, 1.0e18));
}

Rendered renderPerformance (PlumoraAudioProcessor& processor, const Performance& performance, double sampleRate,
                            int blockSize, double tailSeconds, const std::function<void (double)>& progress)
{
    // Cut at the longest render, which the command refuses to go past.
    const auto totalSamples = juce::jmin (renderLengthSamples (performance, sampleRate, tailSeconds),
                                          static_cast<juce::int64> (kLongestRenderSeconds * sampleRate));

    Rendered rendered;
    rendered.sampleRate = sampleRate;
    // At least one sample, so an empty performance with no tail still yields a valid buffer.
    rendered.audio.setSize (2, static_cast<int> (juce::jmax (totalSamples, juce::int64 { 1 })));
    rendered.audio.clear();

    RenderPlayHead playHead;
    playHead.bpm = performance.tempo;
    playHead.sampleRate = sampleRate;
    // The play head is a local; it is detached again before returning so the processor keeps no
    // pointer to it.
    processor.setPlayHead (&playHead);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> block (2, blockSize);
    MidiBlock midi;
    std::size_t nextEvent = 0;
    const auto started = std::chrono::steady_clock::now();

    for (juce::int64 offset = 0; offset < totalSamples; offset += blockSize)
    {
        const int length = static_cast<int> (juce::jmin (static_cast<juce::int64> (blockSize), totalSamples - offset));
        // The last block may be shorter; it is resized without reallocating so the processor sees
        // exactly the samples left.
        block.setSize (2, length, false, false, true);
        midi.clear();
        const double blockEnd = static_cast<double> (offset + length) / sampleRate;
        // nextEvent carries over between blocks, so each event is added once; this relies on
        // events being in playing order, and events at or past the render's end are never
        // delivered.
        for (; nextEvent < performance.events.size(); ++nextEvent)
        {
            const auto& event = performance.events[nextEvent];
            if (event.seconds >= blockEnd)
                break;
            // Sample offset inside the block, truncated then clamped to it: at offset 1024 and
            // 48000 Hz, an event at 0.0215 s lands on sample 1032, position 8.
            const auto position = juce::jlimit (juce::int64 { 0 }, static_cast<juce::int64> (length - 1),
                                                static_cast<juce::int64> (event.seconds * sampleRate) - offset);
            midi.add (event.bytes.data(), event.size, static_cast<int> (position));
        }

        playHead.samplePosition = offset;
        processor.processBlock (block, midi.buffer());
        for (int channel = 0; channel < 2; ++channel)
            rendered.audio.copyFrom (channel, static_cast<int> (offset), block, channel, 0, length);

        if (progress)
            progress (static_cast<double> (offset + length) / static_cast<double> (totalSamples));
    }

    // Wall time of the block loop only, used for the real-time factor in the report.
    rendered.renderSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    processor.setPlayHead (nullptr);
    return rendered;
}

bool writeWav (const Rendered& rendered, int bits, const juce::File& file, juce::String& error)
{
    return writeThroughTemporary (file, error, [&] (const juce::File& temporary)
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temporary);
        if (! stream->openedOk())
            return false;
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rendered.sampleRate, 2, bits, {}, 0));
        if (writer == nullptr)
        {
            error = "cannot write a " + juce::String (bits) + "-bit WAV";
            return false;
        }
        // On the failure paths above, the unique_ptr still deletes the stream.
        stream.release(); // the writer owns it now
        return writer->writeFromAudioSampleBuffer (rendered.audio, 0, rendered.audio.getNumSamples());
    });
}

} // namespace plumora::render
