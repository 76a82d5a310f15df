/*
 * Fills a juce::MidiBuffer for one block. Events that arrive in time order and are one to three
 * bytes long are written straight into the buffer's storage, in the same layout addEvent uses.
 * Every other event goes through addEvent. clear() resets the order mark, so each block starts
 * over.
 */
#include "MidiBlock.h"

#include <cstring>

namespace plumora::render
{

void MidiBlock::clear() noexcept
{
    midi.clear();
    // The smallest int means the first event of any block counts as in order and is appended.
    lastPosition = std::numeric_limits<int>::min();
}

void MidiBlock::add (const juce::uint8* bytes, int size, int samplePosition)
{
    // Empty events, events longer than three bytes and events earlier than the last appended one
    // all take addEvent's sorted path.
    if (size <= 0 || size > 3 || samplePosition < lastPosition)
    {
        midi.addEvent (bytes, size, samplePosition);
        return;
    }
    // The buffer's layout per event: the sample position (int32), the size
    // (uint16), then the bytes.
    constexpr int header = static_cast<int> (sizeof (juce::int32) + sizeof (juce::uint16));
    auto& data = midi.data;
    const int at = data.size();
    // Zero-filled room for the header and the bytes is added at the end of the storage, and then
    // overwritten in place.
    data.insertMultiple (at, 0, header + size);
    auto* d = data.begin() + at;
    juce::writeUnaligned<juce::int32> (d, samplePosition);
    juce::writeUnaligned<juce::uint16> (d + sizeof (juce::int32), static_cast<juce::uint16> (size));
    std::memcpy (d + header, bytes, static_cast<std::size_t> (size));
    lastPosition = samplePosition;
}

} // namespace plumora::render
