/*
 * Builds the Performances the renderer plays: a fixed demo phrase or the contents of a MIDI file.
 * demoPhrase lays out notes in beats, converts them to seconds at the given tempo and sorts them
 * into playing order. loadMidiFile checks the file, hands its bytes to readMidiFile, turns its
 * reason or warnings into messages that start with the quoted path, and then picks the play-head
 * tempo.
 */
#include "Performance.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace plumora::render
{
namespace
{
TimedMidiMessage timed (const juce::MidiMessage& message, double seconds)
{
    TimedMidiMessage event;
    event.seconds = seconds;
    // Only the first three bytes are kept, the most a TimedMidiMessage holds.
    event.size = std::min (message.getRawDataSize(), 3);
    std::copy_n (message.getRawData(), event.size, event.bytes.begin());
    return event;
}

void addNote (std::vector<TimedMidiMessage>& events, double startBeats, double lengthBeats, int note, float velocity, double secondsPerBeat)
{
    events.push_back (timed (juce::MidiMessage::noteOn (1, note, velocity), startBeats * secondsPerBeat));
    // Both on and off go to channel 1; the off comes lengthBeats later, converted with the same
    // seconds per beat.
    events.push_back (timed (juce::MidiMessage::noteOff (1, note), (startBeats + lengthBeats) * secondsPerBeat));
}

juce::String quotedPath (const juce::File& file) { return "'" + file.getFullPathName() + "'"; }
} // namespace

Performance demoPhrase (double tempo)
{
    Performance performance;
    performance.tempo = tempo;
    const double beat = 60.0 / tempo;
    auto& s = performance.events;

    // Bars 1-2: a Cmaj9 chord, held.
    for (const int note : { 48, 55, 59, 62, 64 })
        addNote (s, 0.0, 7.5, note, 0.75f, beat);

    // Bar 3: a melody over a root.
    addNote (s, 8.0, 3.5, 45, 0.7f, beat);
    const int melody[] = { 64, 67, 69, 72, 71, 67, 64, 62 };
    for (int i = 0; i < 8; ++i)
        addNote (s, 8.0 + 0.5 * i, 0.45, melody[i], 0.6f + 0.04f * static_cast<float> (i % 3), beat);

    // Bar 4: a held low note under a high one.
    addNote (s, 12.0, 4.0, 36, 0.9f, beat);
    addNote (s, 12.5, 3.0, 72, 0.5f, beat);

    // Stable, so messages at the same time keep the order they were added in.
    std::stable_sort (s.begin(), s.end(), [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });
    return performance;
}

Performance loadMidiFile (const juce::File& file, std::optional<double> tempo)
{
    Performance performance;
    if (! file.existsAsFile())
    {
        performance.error = "cannot read MIDI file " + quotedPath (file);
        return performance;
    }
    // Checked before loading, so an oversized file is never read into memory.
    if (file.getSize() > kLargestMidiFileBytes)
    {
        performance.error = "MIDI file " + quotedPath (file) + " is larger than " + juce::String (kLargestMidiFileBytes / (1024 * 1024))
                            + " MB; no piece the renderer plays needs that much";
        return performance;
    }
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        performance.error = "cannot read MIDI file " + quotedPath (file);
        return performance;
    }

    auto read = readMidiFile (static_cast<const std::uint8_t*> (bytes.getData()), bytes.getSize());
    if (const auto* reason = std::get_if<std::string> (&read))
    {
        performance.error = quotedPath (file) + " " + juce::String (*reason);
        return performance;
    }
    auto& contents = std::get<MidiFileContents> (read);
    for (const auto& warning : contents.warnings)
        performance.warnings.add (quotedPath (file) + ": " + juce::String (warning));

    const double fileTempo = contents.firstTempoBpm.value_or (120.0);
    // A given tempo is used as is; otherwise the file's first tempo, or 120 with none, is clamped
    // to the play head's range, so a file at 1200 BPM plays its notes as timed but reports 999.
    performance.tempo = tempo.value_or (juce::jlimit (kSlowestTempo, kFastestTempo, fileTempo));
    // Warns only when clamping changed the file's tempo, not when the caller gave one.
    if (! tempo && performance.tempo != fileTempo)
        performance.warnings.add (quotedPath (file) + ": its first tempo, " + juce::String (fileTempo, 1)
                                  + " BPM, is past the play head's range; the play head runs at " + juce::String (performance.tempo, 0)
                                  + " BPM (the notes keep the file's timing)");
    performance.events = std::move (contents.messages);
    return performance;
}

} // namespace plumora::render
