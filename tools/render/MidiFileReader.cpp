/*
 * Turns the bytes of a standard MIDI file into channel messages timed in seconds, or returns the
 * one reason the file cannot be played. The file may be bare or wrapped in the "data" chunk of a
 * RIFF RMID file. readMidiFile checks the header and the timing division, then walks the chunks.
 * It gives each MTrk body to a TrackReader, which appends channel messages and tempo changes, with
 * absolute ticks, to vectors shared by all tracks. Both vectors are then stable-sorted by tick,
 * and the messages are timed through the tempo map or the SMPTE rate. A track cut short by the end
 * of the file plays up to its last whole event and adds a warning, not an error.
 */
#include "MidiFileReader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace plumora::render
{
namespace
{
// This is returned alone when the header does not parse, and with the type named when the format
// is unknown.
const std::string kNotMidi ("is not a standard MIDI file");

// The four bytes compared must exist; every caller checks the size first.
bool hasTag (const std::uint8_t* p, const char* tag) { return std::memcmp (p, tag, 4) == 0; }

// For example, count 3 over the bytes 07 A1 20 gives 0x07A120 = 500000, which is a tempo of 120
// BPM.
std::uint32_t bigEndian (const std::uint8_t* p, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | p[i];
    return value;
}

// RIFF chunk lengths are little-endian, unlike the big-endian fields of the MIDI file itself.
std::uint32_t littleEndian32 (const std::uint8_t* p)
{
    return static_cast<std::uint32_t> (p[0]) | (static_cast<std::uint32_t> (p[1]) << 8) | (static_cast<std::uint32_t> (p[2]) << 16)
           | (static_cast<std::uint32_t> (p[3]) << 24);
}

// "0x%02X" always gives four characters, such as "0xF4", so eight bytes hold it with its
// terminator.
std::string hex (std::uint8_t byte)
{
    char text[8];
    std::snprintf (text, sizeof (text), "0x%02X", static_cast<unsigned> (byte));
    return text;
}

// Program change and channel pressure carry one data byte, the others two.
int dataBytesAfter (std::uint8_t status) noexcept
{
    // For example, status 0x93 has the kind 0x90, so two data bytes follow it.
    const int kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// A message with its absolute tick in its track. Its seconds are filled in only after all tracks
// are merged.
struct TickedMessage
{
    std::int64_t tick;
    TimedMidiMessage message;
};

struct TempoChange
{
    std::int64_t tick;
    std::uint32_t microsecondsPerQuarter;
};

// The smpte flag says which field holds the rate: ticksPerQuarter for metrical files,
// ticksPerSecond for SMPTE files.
struct Timing
{
    bool smpte = false;
    double ticksPerSecond = 0.0; // SMPTE
    int ticksPerQuarter = 0;
};

// The bytes of one track chunk, read event by event.
class TrackReader
{
public:
    // chunkEnd is the end of the chunk's body, or the end of the file when the chunk claims more
    // bytes than remain.
    TrackReader (const std::uint8_t* fileBytes, std::size_t chunkBegin, std::size_t chunkEnd, bool chunkCutShort, int trackNumber)
        : bytes (fileBytes), position (chunkBegin), end (chunkEnd), cutShort (chunkCutShort), track (trackNumber)
    {
    }

    // The reason the track cannot be played, or empty.
    std::string read (std::vector<TickedMessage>& messages, std::vector<TempoChange>& tempi, std::size_t mostMessages)
    {
        // The tick and the running status start fresh for each track, so a track never inherits
        // another track's status byte.
        std::int64_t tick = 0;
        std::uint8_t runningStatus = 0;
        while (position < end)
        {
            const std::size_t eventStart = position;
            std::uint32_t delta = 0;
            // A stop in a cut-short chunk returns an empty problem, so the track ends quietly and
            // the caller adds the warning.
            if (auto problem = readVariableLength (delta, eventStart, "a delta time"); ! problem.empty() || stopped)
                return problem;
            tick += delta; // at most 2^28 per event: 64 bits never overflow

            // A delta time was read, but no event byte follows it.
            if (position >= end)
                return runsOut (eventStart, "an event");
            const std::uint8_t first = bytes[position];
            std::string problem;
            if (first == 0xFF)
                problem = readMetaEvent (tick, eventStart, tempi);
            else if (first == 0xF0 || first == 0xF7)
                problem = skipSysex (eventStart);
            else if (first > 0xF0)
                problem = "has the status byte " + hex (first) + ", which no MIDI file holds" + where (eventStart);
            else
                problem = readChannelMessage (tick, eventStart, runningStatus, messages, mostMessages);
            // After an end-of-track meta event, any bytes left in the chunk are ignored.
            if (! problem.empty() || stopped || endOfTrack)
                return problem;
        }
        return {};
    }

    // True when the chunk was cut by the end of the file within an event.
    bool stoppedShort() const noexcept { return stopped; }

private:
    std::string where (std::size_t offset) const
    {
        // Tracks are counted from 1, and the byte offset counts from the start of the whole
        // buffer, not from the chunk.
        return " (track " + std::to_string (track) + ", byte " + std::to_string (offset) + ")";
    }

    // Past the end of a chunk the file cut short an event is merely missing;
    // in a whole chunk it runs into whatever follows.
    std::string runsOut (std::size_t eventStart, const char* what)
    {
        // Here the chunk's declared length passes the end of the file. Setting stopped lets
        // stoppedShort report that the track ended inside an event.
        if (cutShort)
        {
            stopped = true;
            return {};
        }
        return "has " + std::string (what) + " that runs past the end of its track" + where (eventStart);
    }

    // Each byte gives seven bits, and a set high bit means another byte follows. For example, 0x81
    // 0x00 gives 128, and 0x7F alone gives 127. The four-byte limit keeps the value below 2^28.
    std::string readVariableLength (std::uint32_t& value, std::size_t eventStart, const char* what)
    {
        value = 0;
        for (int length = 1;; ++length)
        {
            if (position >= end)
                return runsOut (eventStart, what);
            const std::uint8_t byte = bytes[position++];
            value = (value << 7) | (byte & 0x7Fu);
            if ((byte & 0x80) == 0)
                return {};
            // Four bytes that all had the high bit set: a fifth byte would be needed, and that is
            // refused.
            if (length == 4)
                return "has " + std::string (what) + " longer than four bytes" + where (eventStart);
        }
    }

    std::string readMetaEvent (std::int64_t tick, std::size_t eventStart, std::vector<TempoChange>& tempi)
    {
        // Steps over the 0xFF byte, so the next byte is the meta type.
        ++position;
        if (position >= end)
            return runsOut (eventStart, "a meta event");
        const std::uint8_t type = bytes[position++];
        std::uint32_t length = 0;
        if (auto problem = readVariableLength (length, eventStart, "a meta event"); ! problem.empty() || stopped)
            return problem;
        // The check is written as end - position, which cannot underflow here, so a huge length
        // cannot wrap the sum.
        if (length > end - position)
            return runsOut (eventStart, "a meta event");

        // 0x2F is end of track and 0x51 is set tempo in the standard MIDI file format. All other
        // meta types are only skipped.
        if (type == 0x2F)
            endOfTrack = true;
        else if (type == 0x51)
        {
            // A tempo event longer than three bytes is accepted; only its first three bytes are
            // read.
            if (length < 3)
                return "has a tempo event of " + std::to_string (length) + " bytes (a tempo takes 3)" + where (eventStart);
            const auto microseconds = bigEndian (bytes + position, 3);
            // A zero tempo would make firstTempoBpm a division by zero.
            if (microseconds == 0)
                return "sets a tempo of 0 microseconds per quarter note" + where (eventStart);
            tempi.push_back ({ tick, microseconds });
        }
        position += length;
        return {};
    }

    std::string skipSysex (std::size_t eventStart)
    {
        // Steps over the 0xF0 or 0xF7 byte. The sysex body is skipped unread.
        ++position;
        std::uint32_t length = 0;
        if (auto problem = readVariableLength (length, eventStart, "a sysex message"); ! problem.empty() || stopped)
            return problem;
        if (length > end - position)
            return runsOut (eventStart, "a sysex message");
        position += length;
        return {};
    }

    std::string readChannelMessage (std::int64_t tick, std::size_t eventStart, std::uint8_t& runningStatus,
                                    std::vector<TickedMessage>& messages, std::size_t mostMessages)
    {
        std::uint8_t status = bytes[position];
        if ((status & 0x80) != 0)
        {
            // The status byte is kept, so later events made only of data bytes reuse it.
            runningStatus = status;
            ++position;
        }
        else if (runningStatus == 0)
            return "has the data byte " + hex (status) + " with no status byte before it" + where (eventStart);
        else
            status = runningStatus; // running status: the byte is the first data byte

        const int count = dataBytesAfter (status);
        // The size check comes before the loop, so the loop reads inside the chunk.
        if (end - position < static_cast<std::size_t> (count))
            return runsOut (eventStart, "a channel message");

        TickedMessage ticked { tick, {} };
        ticked.message.bytes[0] = status;
        ticked.message.size = 1 + count;
        for (int i = 1; i <= count; ++i)
        {
            const std::uint8_t data = bytes[position];
            // The error names the offset of the status byte that intrudes, not the start of the
            // event.
            if ((data & 0x80) != 0)
                return "has a channel message cut off by the status byte " + hex (data) + where (position);
            ticked.message.bytes[static_cast<std::size_t> (i)] = data;
            ++position;
        }
        // The limit counts messages from all tracks together, because every track appends to the
        // same vector. A message beyond the limit fails the whole file.
        if (messages.size() == mostMessages)
            return "holds more than " + std::to_string (mostMessages) + " channel messages; the renderer plays at most that many";
        messages.push_back (ticked);
        return {};
    }

    const std::uint8_t* bytes;
    std::size_t position, end;
    bool cutShort;
    int track;
    bool stopped = false, endOfTrack = false;
};

// The file's timing from its header's division, or why it has none.
std::string readTiming (std::uint16_t division, Timing& timing)
{
    // With the high bit clear, the division is ticks per quarter note.
    if ((division & 0x8000) == 0)
    {
        if (division == 0)
            return "has a division of 0 ticks per quarter note, so its times mean nothing";
        timing.ticksPerQuarter = division;
        return {};
    }
    // SMPTE: the high byte is minus the frame rate (29 is 30 drop-frame).
    const int framesPerSecond = 256 - (division >> 8);
    const int ticksPerFrame = division & 0xFF;
    if (framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 && framesPerSecond != 30)
        return "has an SMPTE frame rate of " + std::to_string (framesPerSecond) + " (24, 25, 29 and 30 are known)";
    if (ticksPerFrame == 0)
        return "has a division of 0 ticks per frame, so its times mean nothing";
    timing.smpte = true;
    timing.ticksPerSecond = (framesPerSecond == 29 ? 29.97 : framesPerSecond) * ticksPerFrame;
    return {};
}

// Ticks to seconds through the tempo map (both in tick order).
void timeMessages (std::vector<TickedMessage>& messages, const std::vector<TempoChange>& tempi, const Timing& timing)
{
    if (timing.smpte)
    {
        for (auto& m : messages)
            m.message.seconds = static_cast<double> (m.tick) / timing.ticksPerSecond;
        return;
    }
    // Both lists are sorted by tick, so one pass through the tempi serves all the messages.
    std::size_t next = 0;
    std::int64_t segmentTick = 0;
    double segmentSeconds = 0.0;
    // With 960 ticks a quarter this gives 0.5 / 960 seconds a tick until a tempo event replaces
    // it.
    double secondsPerTick = 0.5 / timing.ticksPerQuarter; // 120 BPM until the first tempo
    for (auto& m : messages)
    {
        // The comparison is <=, so a tempo at a message's own tick already applies to it. Example
        // at 960 ticks a quarter, with tempi at 0 (1000000) and 960 (500000) and a message at
        // 1920: the first segment ends at tick 960 after 1.0 s, then 960 ticks × 0.5/960 s add 0.5
        // s, so the message plays at 1.5 s.
        for (; next < tempi.size() && tempi[next].tick <= m.tick; ++next)
        {
            segmentSeconds += static_cast<double> (tempi[next].tick - segmentTick) * secondsPerTick;
            segmentTick = tempi[next].tick;
            secondsPerTick = tempi[next].microsecondsPerQuarter * 1.0e-6 / timing.ticksPerQuarter;
        }
        m.message.seconds = segmentSeconds + static_cast<double> (m.tick - segmentTick) * secondsPerTick;
    }
}

// Where the standard MIDI file lies in the bytes: all of them, or the body
// of a RIFF "RMID" file's "data" chunk. False when neither.
bool findStandardFile (const std::uint8_t* bytes, std::size_t size, std::size_t& begin, std::size_t& end)
{
    begin = 0;
    end = size;
    // Without a RIFF RMID header, all the bytes are treated as a bare MIDI file.
    if (size < 12 || ! hasTag (bytes, "RIFF") || ! hasTag (bytes + 8, "RMID"))
        return true;
    // Walks the RIFF chunks that follow the 12-byte RIFF header. A chunk needs 8 bytes for its tag
    // and length.
    for (std::size_t position = 12; position + 8 <= size;)
    {
        const std::size_t length = littleEndian32 (bytes + position + 4);
        const std::size_t body = position + 8;
        if (hasTag (bytes + position, "data"))
        {
            begin = body;
            // The length of the data chunk is clamped to the bytes actually present.
            end = body + std::min (length, size - body);
            return true;
        }
        // A chunk other than data that runs past the end stops the search, and the file is
        // refused.
        if (length > size - body)
            break;
        // RIFF chunk bodies are padded to an even length, so an odd length skips one more byte.
        position = body + length + (length & 1);
    }
    return false;
}
} // namespace

std::variant<MidiFileContents, std::string> readMidiFile (const std::uint8_t* bytes, std::size_t size, const MidiFileLimits& limits)
{
    std::size_t begin = 0, end = 0;
    // 14 bytes are the least a header can take: the tag, the length, and six header bytes.
    if (! findStandardFile (bytes, size, begin, end) || end - begin < 14 || ! hasTag (bytes + begin, "MThd"))
        return kNotMidi;
    const std::size_t headerLength = bigEndian (bytes + begin + 4, 4);
    // The header must fit in the bytes. Header lengths above 6 are accepted, and their extra bytes
    // are skipped.
    if (headerLength < 6 || headerLength > end - begin - 8)
        return kNotMidi;
    const auto format = bigEndian (bytes + begin + 8, 2);
    if (format == 2)
        return "is a MIDI file of type 2 (independent patterns); types 0 and 1 are played";
    if (format > 2)
        return kNotMidi + " (its header names type " + std::to_string (format) + ")";
    Timing timing;
    if (auto problem = readTiming (static_cast<std::uint16_t> (bigEndian (bytes + begin + 12, 2)), timing); ! problem.empty())
        return problem;

    MidiFileContents contents;
    std::vector<TickedMessage> messages;
    std::vector<TempoChange> tempi;
    int tracks = 0;
    // Chunks start right after the header. Fewer than 8 trailing bytes cannot hold a chunk and are
    // ignored.
    for (std::size_t position = begin + 8 + headerLength; position + 8 <= end;)
    {
        const std::size_t length = bigEndian (bytes + position + 4, 4);
        const std::size_t body = position + 8;
        // True when the declared length runs past the file's end. Such a track is read up to the
        // end of the file.
        const bool cutShort = length > end - body;
        if (hasTag (bytes + position, "MTrk"))
        {
            // Only MTrk chunks are counted, so track numbers in messages start at 1 and skip other
            // chunk types.
            TrackReader track (bytes, body, cutShort ? end : body + length, cutShort, ++tracks);
            if (auto problem = track.read (messages, tempi, limits.mostMessages); ! problem.empty())
                return problem;
            if (cutShort)
                contents.warnings.push_back ("track " + std::to_string (tracks) + " is cut short by the end of the file; it plays up to "
                                             + (track.stoppedShort() ? "its last whole event" : "there"));
        }
        // A cut-short chunk reaches the end of the file, so no chunk can follow it.
        if (cutShort)
            break;
        position = body + length; // chunks of other types are passed over
    }
    if (tracks == 0)
        return "holds no track";

    // Tracks play together: by tick, each track's events in their order, an
    // earlier track's first.
    const auto byTick = [] (const auto& a, const auto& b) { return a.tick < b.tick; };
    // The tracks were appended in file order. A stable sort therefore keeps each track's order at
    // equal ticks, with the earlier track first.
    std::stable_sort (messages.begin(), messages.end(), byTick);
    std::stable_sort (tempi.begin(), tempi.end(), byTick);
    // SMPTE timing has no beats, so firstTempoBpm is left untouched. For example, 500000
    // microseconds a quarter gives 60e6 / 500000 = 120 BPM.
    if (! timing.smpte && ! tempi.empty())
        contents.firstTempoBpm = 60.0e6 / tempi.front().microsecondsPerQuarter;
    timeMessages (messages, tempi, timing);

    contents.messages.reserve (messages.size());
    for (const auto& m : messages)
        contents.messages.push_back (m.message);
    return contents;
}

} // namespace plumora::render
