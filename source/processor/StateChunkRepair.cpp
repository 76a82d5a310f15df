#include "StateChunkRepair.h"

#include <set>
#include <vector>

namespace plumora::stateChunk
{

// Replaces each byte of an invalid UTF-8 sequence with '?'. JUCE's text
// reading steps over a sequence by the length its first byte announces,
// unchecked, so such a byte near the end of a chunk's text led its XML reader
// past the end of the text.
void replaceInvalidUtf8 (char* text, std::size_t size) noexcept
{
    auto* bytes = reinterpret_cast<unsigned char*> (text);
    for (std::size_t i = 0; i < size;)
    {
        const unsigned char lead = bytes[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        // The well-formed sequences (RFC 3629): the lead byte fixes the length
        // and the range of the second byte.
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        bool wellFormed = length > 0 && i + length <= size;
        for (std::size_t k = 1; wellFormed && k < length; ++k)
        {
            const auto next = bytes[i + k];
            wellFormed = k == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xbf);
        }
        if (wellFormed)
        {
            i += length;
            continue;
        }
        bytes[i++] = '?'; // what follows is looked at afresh
    }
}

// Blanks every processing instruction ("<?...?>") with spaces. JUCE's XML
// reader skips them as white space, but one between an element's tags with
// text after it makes the reader step back before it to read the text, meet
// it again, and loop forever. No instruction carries anything a state needs
// (the declaration at the start is skipped as one too); an attribute value
// that holds one, which JUCE never writes, keeps spaces in its place. Text
// after a zero byte is not read, and stays as it is.
void blankProcessingInstructions (char* text, std::size_t size) noexcept
{
    size = static_cast<std::size_t> (std::find (text, text + size, '\0') - text);
    for (std::size_t start = 0; start + 1 < size; ++start)
    {
        if (text[start] != '<' || text[start + 1] != '?')
            continue;
        std::size_t close = start + 2;
        while (close + 1 < size && ! (text[close] == '?' && text[close + 1] == '>'))
            ++close;
        if (close + 1 >= size)
            return; // unterminated: the reader stops there
        std::fill (text + start, text + close + 2, ' ');
        start = close + 1;
    }
}

// JUCE's XML reader keeps an attribute given twice, and the tree made from
// it holds both: it reads the first and writes the last. The first counts.
void dropRepeatedProperties (const juce::ValueTree& root)
{
    std::vector<juce::ValueTree> pending { root };
    while (! pending.empty())
    {
        auto tree = pending.back();
        pending.pop_back();
        std::set<juce::String> seen;
        juce::NamedValueSet first;
        bool repeated = false;
        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            if (seen.insert (name.toString()).second)
                first.set (name, tree.getProperty (name));
            else
                repeated = true;
        }
        if (repeated)
        {
            tree.removeAllProperties (nullptr);
            for (const auto& property : first)
                tree.setProperty (property.name, property.value, nullptr);
        }
        for (const auto& child : tree)
            pending.push_back (child);
    }
}

} // namespace plumora::stateChunk
