#pragma once

#include "MidiFileReader.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace plumora::render
{

// What to play: MIDI messages timed in seconds, in playing order, and the
// tempo the host play head reports.
struct Performance
{
    std::vector<TimedMidiMessage> events;
    double tempo = 120.0;
    juce::String error;         // set when the MIDI file could not be used
    juce::StringArray warnings; // what the file asked that plays otherwise

    double lastEventSeconds() const noexcept { return events.empty() ? 0.0 : events.back().seconds; }
};

// The play head's tempo range, as --tempo takes it.
inline constexpr double kSlowestTempo = 20.0, kFastestTempo = 999.0;

// Files larger than this are not played (a MIDI file of a long piece takes
// a few hundred KB).
inline constexpr juce::int64 kLargestMidiFileBytes = 16 * 1024 * 1024;

// A few bars that show a sound off: a chord, a melody and a held low note.
Performance demoPhrase (double tempo);

// A standard MIDI file (MidiFileReader.h), all tracks and channels, timed by
// its tempo map. The file's first tempo becomes the play-head tempo unless
// one is given.
Performance loadMidiFile (const juce::File& file, std::optional<double> tempo);

} // namespace plumora::render
