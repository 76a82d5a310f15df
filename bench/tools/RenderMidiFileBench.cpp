// plumora-render's MIDI path as the command runs it: a standard MIDI file's
// bytes read and played through the processor with a 0.1 s tail. Time must
// grow linearly with the events, however many fall into one block.
// Run: build/release/bench/plumora_bench --benchmark_filter=midiFile

#include "MidiFileReader.h"
#include "OfflineRenderer.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

void putBigEndian (Bytes& out, std::uint32_t value, int count)
{
    for (int i = count - 1; i >= 0; --i)
        out.push_back (static_cast<std::uint8_t> (value >> (8 * i)));
}

// One track of notes (on, then off), 96 ticks a quarter note at 120 BPM:
// every pair in the first tick, or each pair one tick after the last.
Bytes notePairs (int pairs, bool oneTickApart)
{
    Bytes events { 1, 0x90 };
    for (int i = 0; i < pairs; ++i)
    {
        const auto note = static_cast<std::uint8_t> (24 + i % 96);
        if (i > 0)
            events.insert (events.end(), { static_cast<std::uint8_t> (oneTickApart ? 1 : 0), 0x90 });
        events.insert (events.end(), { note, 100, 0, 0x80, note, 0 });
    }
    events.insert (events.end(), { 0, 0xFF, 0x2F, 0 });

    Bytes file { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k' };
    putBigEndian (file, static_cast<std::uint32_t> (events.size()), 4);
    file.insert (file.end(), events.begin(), events.end());
    return file;
}

void renderMidiFile (benchmark::State& state, bool oneTickApart)
{
    const int pairs = static_cast<int> (state.range (0));
    const auto file = notePairs (pairs, oneTickApart);
    PlumoraAudioProcessor processor; // "First Light"
    for (auto _ : state)
    {
        auto read = plumora::render::readMidiFile (file.data(), file.size());
        plumora::render::Performance performance;
        performance.events = std::move (std::get<plumora::render::MidiFileContents> (read).messages);
        const auto rendered = plumora::render::renderPerformance (processor, performance, 48000.0, 512, 0.1);
        benchmark::DoNotOptimize (rendered.audio.getReadPointer (0));
    }
    state.counters["events"] = 2.0 * pairs;
    state.counters["file_MB"] = static_cast<double> (file.size()) / (1024.0 * 1024.0);
    state.SetComplexityN (2 * pairs);
}

void midiFileNotePairsInOneTick (benchmark::State& state) { renderMidiFile (state, false); }
void midiFileNotesOneTickApart (benchmark::State& state) { renderMidiFile (state, true); }

BENCHMARK (midiFileNotePairsInOneTick)
    ->Unit (benchmark::kMillisecond)
    ->ArgName ("pairs")
    ->Arg (5000)
    ->Arg (40000)
    ->Arg (400000)
    ->Complexity (benchmark::oN);
BENCHMARK (midiFileNotesOneTickApart)->Unit (benchmark::kMillisecond)->ArgName ("pairs")->Arg (40000);
} // namespace
