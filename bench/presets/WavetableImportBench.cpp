// Importing the largest table a file may hold: 256 frames of 2048 samples
// (24-bit WAV) read and built, as the importer's worker does it; and the
// table's samples encoded into and decoded from a preset's text.

#include "presets/EmbeddedWavetable.h"
#include "presets/WavetableImport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
struct LargestTableFile
{
    juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plumora-bench-" + juce::Uuid().toString() + ".wav");

    LargestTableFile()
    {
        constexpr int kFrames = 256, kSize = 2048;
        juce::AudioBuffer<float> samples (1, kFrames * kSize);
        for (int f = 0; f < kFrames; ++f)
            for (int i = 0; i < kSize; ++i)
            {
                const double phase = 2.0 * 3.14159265358979323846 * i / kSize;
                // A sine sweeping into a bright, folded shape across the frames.
                samples.setSample (0, f * kSize + i, static_cast<float> (std::sin (phase + (f / 32.0) * std::sin (3.0 * phase))));
            }
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0));
        stream.release();
        writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }
    ~LargestTableFile() { file.deleteFile(); }
};

const LargestTableFile& largestTable()
{
    static const LargestTableFile made;
    return made;
}

void importLargestTable (benchmark::State& state)
{
    const auto& file = largestTable().file;
    for (auto _ : state)
    {
        auto import = plumora::importWavetableFile (file);
        if (import.table == nullptr)
            state.SkipWithError (import.result.getErrorMessage().toRawUTF8());
        benchmark::DoNotOptimize (import);
    }
}
BENCHMARK (importLargestTable)->Unit (benchmark::kMillisecond);

void embedLargestTable (benchmark::State& state)
{
    const auto import = plumora::importWavetableFile (largestTable().file);
    for (auto _ : state)
    {
        // Encode a changed copy each time: the encoder keeps its last result.
        auto cycles = *import.table->sourceCycles;
        cycles.contentHash += static_cast<std::uint64_t> (state.iterations());
        const auto object = plumora::EmbeddedWavetable::encode ("bench", cycles);
        juce::String problem;
        benchmark::DoNotOptimize (plumora::EmbeddedWavetable::decode (object, problem));
        state.counters["KB"] = static_cast<double> (object["data"].toString().length()) / 1024.0;
    }
}
BENCHMARK (embedLargestTable)->Unit (benchmark::kMillisecond);
} // namespace
