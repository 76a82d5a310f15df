// Untrusted bytes through the renderer's MIDI file reader. Whatever it reads
// must be what the renderer can hand a processor: channel messages of their
// right length with data bytes below 128, at finite times from 0 on, in
// playing order, no more than the limit; whatever it refuses gets a reason
// of one line. Plain C++: no processor, so it runs fast.

#include "MidiFileReader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace plumora::render;

namespace
{
void check (bool condition, const char* what)
{
    if (condition)
        return;
    std::fprintf (stderr, "midi_file: %s\n", what);
    std::abort();
}

bool isOneLine (const std::string& text) { return ! text.empty() && text.find ('\n') == std::string::npos; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size > 1024 * 1024)
        return -1;
    // A small limit, so inputs of a few KB reach it.
    MidiFileLimits limits;
    limits.mostMessages = 2000;
    const auto read = readMidiFile (data, size, limits);
    if (const auto* reason = std::get_if<std::string> (&read))
    {
        check (isOneLine (*reason), "a refusal is not one line");
        return 0;
    }
    const auto& contents = std::get<MidiFileContents> (read);
    check (contents.messages.size() <= limits.mostMessages, "more messages than the limit");
    double previous = 0.0;
    for (const auto& message : contents.messages)
    {
        check (std::isfinite (message.seconds) && message.seconds >= previous, "messages out of order or at a time that is no number");
        previous = message.seconds;
        const auto status = message.bytes[0];
        check (status >= 0x80 && status < 0xF0, "a message that is no channel message");
        const int kind = status & 0xF0;
        check (message.size == (kind == 0xC0 || kind == 0xD0 ? 2 : 3), "a message of the wrong length");
        for (int i = 1; i < message.size; ++i)
            check (message.bytes[static_cast<std::size_t> (i)] < 0x80, "a data byte over 127");
    }
    if (contents.firstTempoBpm)
        check (std::isfinite (*contents.firstTempoBpm) && *contents.firstTempoBpm > 0.0, "a first tempo that is no tempo");
    for (const auto& warning : contents.warnings)
        check (isOneLine (warning), "a warning is not one line");
    return 0;
}
