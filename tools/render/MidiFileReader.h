#pragma once

// Standard MIDI files as the renderer plays them. Plain C++, so the tests and
// the fuzzer read files exactly as the renderer does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace plumora::render
{

// One channel message (note, controller, program, pressure, bend) at its
// time from the start of the file.
struct TimedMidiMessage
{
    double seconds = 0.0;
    std::array<std::uint8_t, 3> bytes {};
    int size = 0;
};

struct MidiFileLimits
{
    // A file's channel messages beyond this are refused, not played: a
    // million is far more than any piece a synth plays holds, and reading
    // them already costs a few hundred MB.
    std::size_t mostMessages = 1'000'000;
};

struct MidiFileContents
{
    std::vector<TimedMidiMessage> messages; // in the order they play
    std::optional<double> firstTempoBpm;    // the earliest tempo event's, if any
    // What the file asked that the reader could only partly do; each a
    // sentence for the user.
    std::vector<std::string> warnings;

    double lastSeconds() const noexcept { return messages.empty() ? 0.0 : messages.back().seconds; }
};

// Types 0 and 1 (also inside a RIFF "RMID" wrapper), timed in ticks per
// quarter note through the tempo map of all tracks, or in SMPTE frames.
// Meta events and sysex are read past. Anything that would make the file
// play other than its author meant (a division of 0, a tempo of 0, an event
// running past its track, a byte that is no MIDI where one must be) gives
// the reason instead, a phrase that follows the file's name ("is not a
// standard MIDI file"). A track cut short by the end of the file plays up to
// its last whole event, with a warning. Time grows linearly with the size.
std::variant<MidiFileContents, std::string> readMidiFile (const std::uint8_t* bytes, std::size_t size, const MidiFileLimits& limits = {});

} // namespace plumora::render
