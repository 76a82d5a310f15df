#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>

namespace plumora::render
{

// One block's MIDI, built event by event. Events added in time order are
// appended to the buffer's storage in constant time: MidiBuffer::addEvent
// looks for its place from the block's first event on, so a block of n
// events would cost n^2 / 2 steps (a file of 40,000 notes in one tick took
// 17 s). An event earlier than the last goes through addEvent. The tests
// check that the buffer reads back as addEvent would have built it.
class MidiBlock
{
public:
    void clear() noexcept;
    void add (const juce::uint8* bytes, int size, int samplePosition);

    juce::MidiBuffer& buffer() noexcept { return midi; }

private:
    juce::MidiBuffer midi;
    int lastPosition = std::numeric_limits<int>::min();
};

} // namespace plumora::render
