// The renderer's MIDI file reader on files built byte by byte: timing through
// tempo maps and SMPTE, the order tracks and ticks play in, its limits, and
// the block MIDI the renderer hands the processor.

#include "MidiBlock.h"
#include "MidiFileReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plumora::render;

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

Bytes bigEndian (std::uint32_t value, int count)
{
    Bytes out;
    for (int i = count - 1; i >= 0; --i)
        out.push_back (static_cast<std::uint8_t> (value >> (8 * i)));
    return out;
}

Bytes variableLength (std::uint32_t value)
{
    Bytes out { static_cast<std::uint8_t> (value & 0x7F) };
    while ((value >>= 7) != 0)
        out.insert (out.begin(), static_cast<std::uint8_t> (0x80 | (value & 0x7F)));
    return out;
}

Bytes header (int format, int tracks, std::uint16_t division)
{
    return Bytes { 'M', 'T', 'h', 'd' } + bigEndian (6, 4) + bigEndian (static_cast<std::uint32_t> (format), 2)
           + bigEndian (static_cast<std::uint32_t> (tracks), 2) + bigEndian (division, 2);
}

Bytes track (const Bytes& events)
{
    return Bytes { 'M', 'T', 'r', 'k' } + bigEndian (static_cast<std::uint32_t> (events.size() + 4), 4) + events + Bytes { 0, 0xFF, 0x2F, 0 };
}

Bytes tempo (std::uint32_t microsecondsPerQuarter) { return Bytes { 0xFF, 0x51, 3 } + bigEndian (microsecondsPerQuarter, 3); }

MidiFileContents readOk (const Bytes& file, const MidiFileLimits& limits = {})
{
    auto read = readMidiFile (file.data(), file.size(), limits);
    if (const auto* reason = std::get_if<std::string> (&read))
        ADD_FAILURE() << "refused: " << *reason;
    return std::holds_alternative<MidiFileContents> (read) ? std::get<MidiFileContents> (read) : MidiFileContents {};
}

std::string refusal (const Bytes& file, const MidiFileLimits& limits = {})
{
    auto read = readMidiFile (file.data(), file.size(), limits);
    const auto* reason = std::get_if<std::string> (&read);
    return reason != nullptr ? *reason : "(read)";
}
} // namespace

// One beat at 60 BPM, then 120 BPM (the tempo in the first track, the notes
// in the second): beat 2 is at 1.5 s. The play head takes the first tempo.
TEST (MidiFileReader, TimesEventsThroughTheTempoMapOfAllTracks)
{
    const auto file = header (1, 2, 960) + track (Bytes { 0 } + tempo (1000000) + variableLength (960) + tempo (500000))
                      + track (variableLength (1920) + Bytes { 0x92, 60, 112 } + variableLength (480) + Bytes { 60, 0 });
    const auto contents = readOk (file);
    ASSERT_EQ (contents.messages.size(), 2u);
    EXPECT_DOUBLE_EQ (contents.messages[0].seconds, 1.5);
    EXPECT_DOUBLE_EQ (contents.messages[1].seconds, 1.75);
    EXPECT_EQ (contents.messages[1].bytes[0], 0x92) << "running status";
    EXPECT_EQ (contents.messages[1].size, 3);
    ASSERT_TRUE (contents.firstTempoBpm.has_value());
    EXPECT_DOUBLE_EQ (*contents.firstTempoBpm, 60.0);

    // The same file in a RIFF "RMID" wrapper reads the same.
    Bytes riff { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a' };
    for (int i = 0; i < 4; ++i)
        riff.push_back (static_cast<std::uint8_t> (file.size() >> (8 * i)));
    const auto wrapped = readOk (riff + file);
    ASSERT_EQ (wrapped.messages.size(), 2u);
    EXPECT_DOUBLE_EQ (wrapped.messages[1].seconds, 1.75);
}

// SMPTE: 25 frames of 40 ticks make tick 1000 one second; 29 is 30 drop-frame.
TEST (MidiFileReader, TimesSmpteFilesInFrames)
{
    const auto at1000 = [] (int framesPerSecond)
    {
        const auto division = static_cast<std::uint16_t> (((256 - framesPerSecond) << 8) | 40);
        const auto contents = readOk (header (0, 1, division) + track (variableLength (1000) + Bytes { 0x90, 69, 100 }));
        return contents.messages.empty() ? -1.0 : contents.messages[0].seconds;
    };
    EXPECT_DOUBLE_EQ (at1000 (25), 1.0);
    EXPECT_DOUBLE_EQ (at1000 (29), 1000.0 / (29.97 * 40));
    EXPECT_NE (refusal (header (0, 1, static_cast<std::uint16_t> (((256 - 27) << 8) | 40)) + track ({})).find ("SMPTE frame rate of 27"),
               std::string::npos);
}

// Events of one tick play in the file's order (a note switched on and off in
// one tick is released), tracks of one tick in track order; a delta of the
// largest size adds up in 64 bits.
TEST (MidiFileReader, KeepsTheFilesOrderAndAddsTicksIn64Bits)
{
    const auto contents = readOk (header (1, 2, 96)
                                  + track (Bytes { 0, 0x90, 60, 100, 0, 0x80, 60, 0 } + Bytes { 0xFF, 0xFF, 0xFF, 0x7F } + Bytes { 0x90, 61, 1 }
                                           + Bytes { 0xFF, 0xFF, 0xFF, 0x7F } + Bytes { 0x80, 61, 0 })
                                  + track (Bytes { 0, 0xB0, 64, 127 }));
    ASSERT_EQ (contents.messages.size(), 5u);
    EXPECT_EQ (contents.messages[0].bytes[0], 0x90);
    EXPECT_EQ (contents.messages[1].bytes[0], 0x80);
    EXPECT_EQ (contents.messages[2].bytes[0], 0xB0) << "the second track's event at tick 0 follows the first track's";
    const double tick = 0.5 / 96;
    EXPECT_DOUBLE_EQ (contents.messages[4].seconds, 2.0 * 0x0FFFFFFF * tick);
    EXPECT_DOUBLE_EQ (contents.lastSeconds(), contents.messages[4].seconds);
}

// What cannot play as its author meant is refused, saying what and where.
TEST (MidiFileReader, RefusesWhatWouldPlayWrong)
{
    const Bytes note { 0, 0x90, 69, 100 };
    struct Case
    {
        const char* what;
        Bytes file;
        const char* reason;
    };
    const std::vector<Case> cases {
        { "text", Bytes { 'h', 'e', 'l', 'l', 'o', ' ', 'm', 'i', 'd', 'i', ' ', 'f', 'i', 'l', 'e' }, "is not a standard MIDI file" },
        { "header cut short", Bytes { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1 }, "is not a standard MIDI file" },
        { "division 0", header (0, 1, 0) + track (note), "has a division of 0 ticks per quarter note" },
        { "SMPTE 0 ticks a frame", header (0, 1, static_cast<std::uint16_t> ((256 - 25) << 8)) + track (note), "0 ticks per frame" },
        { "type 2", header (2, 1, 96) + track (note), "type 2" },
        { "no track", header (0, 1, 96), "holds no track" },
        { "tempo 0", header (0, 1, 96) + track (Bytes { 0 } + tempo (0) + note), "sets a tempo of 0 microseconds per quarter note (track 1, byte 22)" },
        { "short tempo", header (0, 1, 96) + track (Bytes { 0, 0xFF, 0x51, 2, 7, 0xA1 } + note), "a tempo event of 2 bytes" },
        { "meta past its track", header (0, 1, 96) + track (Bytes { 0, 0xFF, 0x03, 0x40, 'L', 'e', 'a', 'd' }),
          "has a meta event that runs past the end of its track (track 1, byte 22)" },
        { "sysex past its track", header (0, 1, 96) + track (Bytes { 0, 0xF0, 0x7F, 1, 2 }), "a sysex message that runs past the end" },
        { "delta of five bytes", header (0, 1, 96) + track (Bytes { 0x81, 0x80, 0x80, 0x80, 0 } + Bytes { 0x90, 69, 100 }),
          "a delta time longer than four bytes" },
        { "data without status", header (0, 1, 96) + track (Bytes { 0, 69, 100 }), "the data byte 0x45 with no status byte before it" },
        { "system byte", header (0, 1, 96) + track (Bytes { 0, 0xF4 } + note), "the status byte 0xF4, which no MIDI file holds" },
        { "message cut by a status", header (0, 1, 96) + track (Bytes { 0, 0x90, 69, 0x80, 69, 0 }), "cut off by the status byte 0x80 (track 1, byte 25)" },
    };
    for (const auto& c : cases)
        EXPECT_NE (refusal (c.file).find (c.reason), std::string::npos) << c.what << ": " << refusal (c.file);

    MidiFileLimits three;
    three.mostMessages = 3;
    const auto four = header (0, 1, 96) + track (note + note + note + note);
    EXPECT_EQ (refusal (four, three), "holds more than 3 channel messages; the renderer plays at most that many");
    EXPECT_EQ (readOk (header (0, 1, 96) + track (note + note + note), three).messages.size(), 3u);
}

// A file cut off inside its last track plays what is whole, and says so.
TEST (MidiFileReader, PlaysATrackCutShortUpToItsLastWholeEvent)
{
    auto file = header (0, 1, 96) + track (Bytes { 0, 0x90, 69, 100, 10, 0x80, 69, 0, 10, 0x90, 70, 100 });
    file.resize (file.size() - 6); // inside the third event
    const auto contents = readOk (file);
    EXPECT_EQ (contents.messages.size(), 2u);
    ASSERT_EQ (contents.warnings.size(), 1u);
    EXPECT_EQ (contents.warnings[0], "track 1 is cut short by the end of the file; it plays up to its last whole event");
}

// The renderer's block MIDI reads back as MidiBuffer::addEvent builds it,
// whatever order the events come in.
TEST (MidiBlock, ReadsBackAsAddEventBuildsIt)
{
    struct Event
    {
        juce::uint8 bytes[3];
        int size, position;
    };
    const std::vector<Event> events { { { 0x90, 60, 100 }, 3, 0 },  { { 0x80, 60, 0 }, 3, 0 },  { { 0xC0, 5, 0 }, 2, 7 },
                                      { { 0xB0, 64, 127 }, 3, 7 }, { { 0x90, 61, 90 }, 3, 3 }, { { 0xE0, 0, 64 }, 3, 511 } };
    MidiBlock block;
    juce::MidiBuffer expected;
    for (int round = 0; round < 2; ++round) // a cleared block starts afresh
    {
        block.clear();
        expected.clear();
        for (const auto& e : events)
        {
            block.add (e.bytes, e.size, e.position);
            expected.addEvent (e.bytes, e.size, e.position);
        }
        std::vector<std::pair<int, juce::String>> got, want;
        for (const auto m : block.buffer())
            got.emplace_back (m.samplePosition, juce::String::toHexString (m.data, m.numBytes));
        for (const auto m : expected)
            want.emplace_back (m.samplePosition, juce::String::toHexString (m.data, m.numBytes));
        EXPECT_EQ (got, want);
        EXPECT_EQ (block.buffer().getNumEvents(), 6);
    }
}
