#include "PresetListing.h"

#include <string>

namespace plumora
{
namespace
{
// Longer strings are a table's samples: no name, tag or S!MPLE field comes near.
constexpr std::size_t kLongestListedString = 64 * 1024;
constexpr int kChunkBytes = 256 * 1024;

// Copies JSON text as it streams by, with the contents of long strings left
// out (they become ""). Quotes and backslashes are ASCII, so walking the
// UTF-8 bytes is enough.
class LongStringFilter
{
public:
    void add (const char* bytes, std::size_t size)
    {
        for (std::size_t i = 0; i < size; ++i)
            take (bytes[i]);
    }

    std::string text;

private:
    void take (char c)
    {
        if (! inString)
        {
            if (c == '"')
                inString = true;
            else
                text += c;
            return;
        }
        if (escaped || c != '"')
        {
            escaped = ! escaped && c == '\\';
            if (! dropping)
            {
                pending += c;
                if (pending.size() > kLongestListedString)
                {
                    dropping = true;
                    pending.clear();
                    pending.shrink_to_fit();
                }
            }
            return;
        }
        text += '"';
        text += pending;
        text += '"';
        pending.clear();
        inString = dropping = false;
    }

    std::string pending;
    bool inString = false, escaped = false, dropping = false;
};

bool startsLikeUtf16 (const juce::File& file)
{
    juce::FileInputStream in (file);
    const auto first = in.readByte(), second = in.readByte();
    return (first == '\xff' && second == '\xfe') || (first == '\xfe' && second == '\xff');
}
} // namespace

PresetDocument listingOf (PresetDocument document)
{
    document.parameters = {};
    document.routings = {};
    document.wavetable1Data = document.wavetable2Data = juce::var();
    document.tuning.reset();
    document.macro1 = document.macro2 = 0.0f;
    document.mpeEnabled = false;
    document.listingOnly = true;
    return document;
}

PresetDocument readPresetListing (const juce::File& file, const StopAsked& stop)
{
    if (file == juce::File() || ! file.existsAsFile() || file.getSize() > kLargestPresetFileBytes)
        return {};
    // Plumora writes UTF-8; a UTF-16 file (edited by hand) is read whole, as loading reads it.
    if (startsLikeUtf16 (file))
        return listingOf (readPresetFile (file));

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return {};
    LongStringFilter filter;
    juce::HeapBlock<char> chunk (kChunkBytes);
    bool first = true;
    while (! in.isExhausted())
    {
        if (stop && stop())
            return {};
        const auto read = in.read (chunk.getData(), kChunkBytes);
        if (read <= 0)
            break;
        const char* start = chunk.getData();
        auto size = static_cast<std::size_t> (read);
        // A byte-order mark, as juce::String's reading skips it.
        if (first && size >= 3 && std::string (start, 3) == "\xef\xbb\xbf")
        {
            start += 3;
            size -= 3;
        }
        first = false;
        filter.add (start, size);
    }
    auto document = presetFromJson (juce::String::fromUTF8 (filter.text.data(), static_cast<int> (filter.text.size())));
    document.file = file;
    return listingOf (std::move (document));
}

} // namespace plumora
