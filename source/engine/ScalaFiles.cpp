// Readers for the two text formats of the Scala tuning program: a scale
// (".scl") and a keyboard mapping (".kbm"). Both are lines of text where a
// line beginning with "!" is a comment.
#include "ScalaFiles.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace plumora
{
namespace
{
// Larger files are not tunings anyone plays; reading them would only cost memory.
constexpr long kMostPitches = 4096;
constexpr long kLargestMap = 4096;

// Lines of a text with their 1-based numbers, comment lines passed over.
class LineReader
{
public:
    explicit LineReader (const std::string& t) : text (t) {}

    // The next line that is no comment (and, with skipBlank, not blank);
    // false at the end of the text, when the line number becomes the one
    // after the last line.
    bool next (std::string_view& line, bool skipBlank)
    {
        while (position < text.size())
        {
            const auto end = std::min (text.find ('\n', position), text.size());
            line = std::string_view (text).substr (position, end - position);
            position = end + 1;
            ++number;
            if (! line.empty() && line.back() == '\r')
                line.remove_suffix (1);
            const auto first = line.find_first_not_of (" \t");
            const bool blank = first == std::string_view::npos;
            if (! blank && line[first] == '!')
                continue;
            if (blank && skipBlank)
                continue;
            return true;
        }
        if (! atEnd)
            ++number;
        atEnd = true;
        return false;
    }

    int lineNumber() const noexcept { return number; }

private:
    const std::string& text;
    std::size_t position = 0;
    int number = 0;
    bool atEnd = false;
};

std::string_view trimmed (std::string_view s)
{
    const auto first = s.find_first_not_of (" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of (" \t");
    return s.substr (first, last - first + 1);
}

// The first word of a line: what a value may be, the rest being ignored.
std::string_view firstWord (std::string_view line)
{
    const auto word = trimmed (line);
    return word.substr (0, word.find_first_of (" \t"));
}

std::string error (int line, const std::string& why)
{
    return "line " + std::to_string (line) + ": " + why;
}

std::string quoted (std::string_view word)
{
    constexpr std::size_t kLongest = 40;
    return "\"" + std::string (word.substr (0, kLongest)) + (word.size() > kLongest ? "...\"" : "\"");
}

// A whole number starting the word (anything after it ignored).
std::optional<long> leadingInteger (std::string_view word)
{
    long value = 0;
    const auto [end, status] = std::from_chars (word.data(), word.data() + word.size(), value);
    if (status != std::errc() || end == word.data())
        return std::nullopt;
    return value;
}

std::optional<double> leadingNumber (std::string_view word)
{
    double value = 0.0;
    const auto [end, status] = std::from_chars (word.data(), word.data() + word.size(), value);
    if (status != std::errc() || end == word.data() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// One pitch line: cents when the value has a period, else a ratio "a/b" or
// a whole number "a" (a/1). Gives the cents, or an error without the line.
std::variant<double, std::string> readPitch (std::string_view line)
{
    const auto word = firstWord (line);
    if (word.empty())
        return std::string ("a pitch is missing (cents such as 701.955, or a ratio such as 3/2)");
    // Cents may lie below the 1/1; a ratio cannot be negative.
    if (word.find ('.') != std::string_view::npos)
    {
        const auto cents = leadingNumber (word);
        if (! cents)
            return "unreadable cents value " + quoted (word);
        return *cents;
    }

    if (word.front() == '-')
        return "negative ratio " + quoted (word) + ": a ratio is a positive number";
    std::uint64_t numerator = 0, denominator = 1;
    const auto* const begin = word.data();
    const auto* const finish = word.data() + word.size();
    auto [afterNumerator, status] = std::from_chars (begin, finish, numerator);
    if (status != std::errc() || afterNumerator == begin)
        return "unreadable ratio " + quoted (word);
    if (afterNumerator != finish && *afterNumerator == '/')
    {
        const auto [afterDenominator, denominatorStatus] = std::from_chars (afterNumerator + 1, finish, denominator);
        if (denominatorStatus != std::errc() || afterDenominator == afterNumerator + 1)
            return "unreadable ratio " + quoted (word);
    }
    if (numerator == 0 || denominator == 0)
        return "ratio " + quoted (word) + " has a zero in it";
    return 1200.0 * std::log2 (static_cast<double> (numerator) / static_cast<double> (denominator));
}

int floorDivide (int a, int b) noexcept
{
    const int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}
} // namespace

ReadResult<ScalaScale> readScalaScale (const std::string& text)
{
    LineReader lines (text);
    std::string_view line;
    ScalaScale scale;

    // The description may be blank; comments before it are not it.
    if (! lines.next (line, false))
        return error (lines.lineNumber(), "the file is empty: a scale starts with a description line");
    scale.description = std::string (trimmed (line));

    if (! lines.next (line, true))
        return error (lines.lineNumber(), "the number of pitches is missing");
    const auto countLine = lines.lineNumber();
    const auto count = leadingInteger (trimmed (line));
    if (! count)
        return error (countLine, "the number of pitches " + quoted (trimmed (line)) + " is no whole number");
    if (*count < 1)
        return error (countLine, "a scale needs at least one pitch (its last pitch is the octave it repeats at)");
    if (*count > kMostPitches)
        return error (countLine, std::to_string (*count) + " pitches: at most " + std::to_string (kMostPitches) + " are read");

    for (long i = 0; i < *count; ++i)
    {
        if (! lines.next (line, true))
            return error (lines.lineNumber(), "the file ends after " + std::to_string (i) + " of " + std::to_string (*count) + " pitches");
        auto pitch = readPitch (line);
        if (auto* why = std::get_if<std::string> (&pitch))
            return error (lines.lineNumber(), *why);
        scale.cents.push_back (std::get<double> (pitch));
    }

    if (! (scale.periodCents() > 0.0))
        return error (lines.lineNumber(), "the last pitch is the octave the scale repeats at and must lie above the 1/1");
    return scale;
}

ReadResult<KeyboardMapping> readKeyboardMapping (const std::string& text)
{
    LineReader lines (text);
    std::string_view line;
    KeyboardMapping map;

    struct Field { const char* what; long lowest, highest; int* into; };
    const Field header[] = {
        { "the map size", 0, kLargestMap, &map.mapSize },
        { "the first MIDI note", 0, 127, &map.firstNote },
        { "the last MIDI note", 0, 127, &map.lastNote },
        { "the middle note", 0, 127, &map.middleNote },
        { "the reference note", 0, 127, &map.referenceNote },
    };
    int fieldLines[std::size (header)] {};
    for (std::size_t f = 0; f < std::size (header); ++f)
    {
        const auto& field = header[f];
        if (! lines.next (line, true))
            return error (lines.lineNumber(), std::string (field.what) + " is missing");
        const auto number = leadingInteger (firstWord (line));
        if (! number || *number < field.lowest || *number > field.highest)
            return error (lines.lineNumber(), std::string (field.what) + " must be a whole number from " + std::to_string (field.lowest)
                                                  + " to " + std::to_string (field.highest) + ", not " + quoted (firstWord (line)));
        *field.into = static_cast<int> (*number);
        fieldLines[f] = lines.lineNumber();
    }
    if (map.firstNote > map.lastNote)
        return error (fieldLines[2], "the last MIDI note lies below the first one");

    if (! lines.next (line, true))
        return error (lines.lineNumber(), "the reference frequency is missing");
    const auto hz = leadingNumber (firstWord (line));
    if (! hz || *hz <= 0.0)
        return error (lines.lineNumber(), "the reference frequency must be a number of Hz above 0, not " + quoted (firstWord (line)));
    map.referenceHz = *hz;

    if (! lines.next (line, true))
        return error (lines.lineNumber(), "the octave degree is missing");
    const auto octave = leadingInteger (firstWord (line));
    if (! octave || *octave < 0 || *octave > kMostPitches)
        return error (lines.lineNumber(), "the octave degree must be a whole number from 0 (the scale's own octave) to "
                                              + std::to_string (kMostPitches) + ", not " + quoted (firstWord (line)));
    map.octaveDegree = static_cast<int> (*octave);

    while (lines.next (line, true))
    {
        const auto word = firstWord (line);
        if (static_cast<int> (map.degrees.size()) >= map.mapSize)
            return error (lines.lineNumber(), "more mapping entries than the map size " + std::to_string (map.mapSize));
        if (word.front() == 'x' || word.front() == 'X')
        {
            map.degrees.push_back (KeyboardMapping::kUnmapped);
            continue;
        }
        const auto degree = leadingInteger (word);
        if (! degree || *degree < 0 || *degree > std::numeric_limits<int>::max() / 4)
            return error (lines.lineNumber(), "a mapping entry is a scale degree (0 or more) or x, not " + quoted (word));
        map.degrees.push_back (static_cast<int> (*degree));
    }

    // Every pitch is tuned relative to the reference note's.
    if (! map.patternMaps (map.referenceNote))
        return error (fieldLines[4], "the reference note " + std::to_string (map.referenceNote) + " is mapped to x (silent); it needs a pitch");
    return map;
}

double ScalaScale::centsOf (int degree) const noexcept
{
    const int size = static_cast<int> (cents.size());
    const int periods = floorDivide (degree, size);
    const int step = degree - periods * size;
    return periods * periodCents() + (step == 0 ? 0.0 : cents[static_cast<std::size_t> (step - 1)]);
}

bool KeyboardMapping::patternMaps (int note) const noexcept
{
    if (mapSize == 0)
        return true;
    const int step = note - middleNote;
    const int entry = step - floorDivide (step, mapSize) * mapSize;
    return entry < static_cast<int> (degrees.size()) && degrees[static_cast<std::size_t> (entry)] != kUnmapped;
}

std::optional<int> KeyboardMapping::degreeOf (int note, int octaveSteps) const noexcept
{
    const int step = note - middleNote;
    if (mapSize == 0)
        return step;
    if (! patternMaps (note))
        return std::nullopt;
    const int repeats = floorDivide (step, mapSize);
    const int entry = step - repeats * mapSize;
    return repeats * octaveSteps + degrees[static_cast<std::size_t> (entry)];
}

} // namespace plumora
