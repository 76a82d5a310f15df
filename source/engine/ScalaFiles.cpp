// Readers for the two text formats of the Scala tuning program: a scale
// (".scl") and a keyboard mapping (".kbm"). Both are lines of text where a
// line beginning with "!" is a comment.
#include "ScalaFiles.h"

#include <algorithm>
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
constexpr long long kMostPitches = 4096;
constexpr long long kLargestMap = 4096;

// Lines of a text with their 1-based numbers, comment lines passed over.
// A line ends at LF, CR LF or a lone CR (old Mac editors write those), and
// a UTF-8 byte-order mark before the first line is no part of it.
class LineReader
{
public:
    explicit LineReader (const std::string& t) : text (t)
    {
        if (text.compare (0, 3, "\xEF\xBB\xBF") == 0)
            position = 3;
    }

    // The next line that is no comment (and, with skipBlank, not blank);
    // false at the end of the text, when the line number becomes the one
    // after the last line.
    bool next (std::string_view& line, bool skipBlank)
    {
        while (position < text.size())
        {
            const auto end = std::min (text.find_first_of ("\r\n", position), text.size());
            line = std::string_view (text).substr (position, end - position);
            position = end + 1;
            if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n')
                ++position;
            ++number;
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

// The number a word starts with, as the file wrote it, for messages that
// name a value too large to hold.
std::string writtenNumber (std::string_view word)
{
    constexpr std::size_t kLongest = 40;
    if (word.empty())
        return {};
    const auto digits = word.substr (0, word.find_first_not_of ("0123456789", word.front() == '-' ? 1 : 0));
    return std::string (digits.substr (0, kLongest)) + (digits.size() > kLongest ? "..." : "");
}

// A whole number starting the word (anything after it ignored). One too
// large to hold reads as the largest there is (the smallest when negative),
// so it is refused for its size rather than as no number at all.
std::optional<long long> leadingInteger (std::string_view word)
{
    long long value = 0;
    const auto [end, status] = std::from_chars (word.data(), word.data() + word.size(), value);
    if (status == std::errc::result_out_of_range)
        return word.front() == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    if (status != std::errc() || end == word.data())
        return std::nullopt;
    return value;
}

// The same for a decimal number: one beyond a double reads as the largest
// there is, one too small for it as 0; "inf" and "nan" are no numbers.
std::optional<double> leadingNumber (std::string_view word)
{
    double value = 0.0;
    const auto [end, status] = std::from_chars (word.data(), word.data() + word.size(), value);
    if (status == std::errc::result_out_of_range)
    {
        const auto exponent = word.find_first_of ("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < word.size() && word[exponent + 1] == '-';
        const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::max();
        return word.front() == '-' ? -magnitude : magnitude;
    }
    if (status != std::errc() || end == word.data() || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::string spanCentsText() { return std::to_string (static_cast<int> (KeyRange::spanCents())); }

// One pitch line: cents when the value has a period, else a ratio "a/b" or
// a whole number "a" (a/1). Gives the cents, or an error without the line.
std::variant<double, std::string> readPitchValue (std::string_view word)
{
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

// A pitch further from the 1/1 than any two sounding keys can be apart
// could only ever play silence (or the 1/1 could not sound with it).
std::variant<double, std::string> readPitch (std::string_view line)
{
    const auto word = firstWord (line);
    auto pitch = readPitchValue (word);
    if (const auto* cents = std::get_if<double> (&pitch); cents != nullptr && std::abs (*cents) > KeyRange::spanCents())
        return "pitch " + quoted (word) + " lies more than " + spanCentsText()
               + " cents from the 1/1, further than keys can sound apart (8 Hz to 20 kHz)";
    return pitch;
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
        return error (countLine, writtenNumber (trimmed (line)) + " pitches: at most " + std::to_string (kMostPitches) + " are read");

    for (long long i = 0; i < *count; ++i)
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

ReadResult<KeyboardMapping> readKeyboardMapping (const std::string& text, std::optional<int> scaleSize)
{
    LineReader lines (text);
    std::string_view line;
    KeyboardMapping map;

    struct Field { const char* what; long long lowest, highest; int* into; };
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
    // The reference key plays this frequency itself.
    const auto hzWord = firstWord (line);
    const auto hz = leadingNumber (hzWord);
    if (! hz)
        return error (lines.lineNumber(), "the reference frequency must be a number of Hz, not " + quoted (hzWord));
    if (! KeyRange::holds (*hz))
        return error (lines.lineNumber(), "the reference frequency " + std::string (hzWord.substr (0, 40))
                                              + " Hz is outside 8 Hz to 20 kHz, where keys sound");
    map.referenceHz = *hz;

    if (! lines.next (line, true))
        return error (lines.lineNumber(), "the octave degree is missing");
    const auto octave = leadingInteger (firstWord (line));
    if (! octave || *octave < 0 || *octave > kMostPitches)
        return error (lines.lineNumber(), "the octave degree must be a whole number from 0 (the scale's own octave) to "
                                              + std::to_string (kMostPitches) + ", not " + quoted (firstWord (line)));
    map.octaveDegree = static_cast<int> (*octave);

    // An entry past the scale's last degree (and past the map's octave,
    // which may span more than one) names no pitch of it: it would play a
    // repeat octaves away, out of hearing more often than not.
    const long long largestDegree = scaleSize ? std::max<long long> (*scaleSize, map.octaveDegree) : kMostPitches;
    const auto largestDegreeText = std::to_string (largestDegree);
    const auto whyLargest = ! scaleSize ? "an entry is 0 to " + largestDegreeText + ", or x"
                            : "the scale has " + std::to_string (*scaleSize) + " degrees"
                                  + (map.octaveDegree > *scaleSize ? " and the map repeats every " + std::to_string (map.octaveDegree) : std::string())
                                  + " (an entry is 0 to " + largestDegreeText + ", or x)";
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
        if (! degree || *degree < 0)
            return error (lines.lineNumber(), "a mapping entry is a scale degree (0 or more) or x, not " + quoted (word));
        if (*degree > largestDegree)
            return error (lines.lineNumber(), "degree " + writtenNumber (word) + " is too large: " + whyLargest);
        map.degrees.push_back (static_cast<int> (*degree));
    }

    // Every pitch is tuned relative to the reference note's.
    if (! map.patternMaps (map.referenceNote))
        return error (fieldLines[4], "the reference note " + std::to_string (map.referenceNote) + " is mapped to x (silent); it needs a pitch");
    return map;
}

double KeyRange::spanCents() noexcept
{
    return 1200.0 * std::log2 (highestHz / lowestHz);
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
