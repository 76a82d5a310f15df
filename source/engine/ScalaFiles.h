#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace plumora
{

// Where a tuned key may sound: from just below 12-TET's lowest key (8.18 Hz)
// to the top of hearing. Files are refused for values that could only land
// outside it; a key a valid file still puts outside stays silent.
struct KeyRange
{
    static constexpr double lowestHz = 8.0, highestHz = 20000.0;
    // The widest interval two sounding keys can be apart (about 13545 cents).
    static double spanCents() noexcept;
    static bool holds (double hz) noexcept { return hz >= lowestHz && hz <= highestHz; }
};

// A scale as a ".scl" file gives it: the pitches of degrees 1 to n in cents
// above the implicit 1/1; the last one is the period the scale repeats at.
struct ScalaScale
{
    std::string description;
    std::vector<double> cents;

    double periodCents() const noexcept { return cents.back(); }
    // Cents of any degree above the 1/1: past the last degree (and below 0)
    // the scale repeats at its period.
    double centsOf (int degree) const noexcept;
};

// A keyboard mapping as a ".kbm" file gives it. A map size of 0 is the
// linear mapping (key middle + i plays degree i).
struct KeyboardMapping
{
    static constexpr int kUnmapped = -1; // an "x" entry: the key stays silent

    int mapSize = 0;
    int firstNote = 0, lastNote = 127;
    int middleNote = 60;
    int referenceNote = 60;
    double referenceHz = 261.6255653005986; // 12-TET middle C
    int octaveDegree = 0;                   // 0: the scale's own period
    std::vector<int> degrees;               // up to mapSize entries; missing ones are unmapped

    // The scale degree the map's pattern gives a key, or none for an "x"
    // (first and last note are not looked at here). octaveSteps is the
    // number of degrees one repetition of the map moves: octaveDegree, or
    // the scale's size when that is 0.
    std::optional<int> degreeOf (int note, int octaveSteps) const noexcept;
    bool patternMaps (int note) const noexcept;
    bool retunes (int note) const noexcept { return note >= firstNote && note <= lastNote; }
};

// What a reader gives: the result, or a message "line N: why". Both readers
// skip a UTF-8 byte-order mark and take LF, CR LF and a lone CR as line ends.
template <class T>
using ReadResult = std::variant<T, std::string>;

ReadResult<ScalaScale> readScalaScale (const std::string& text);
// With the size of the scale it will map, an entry naming a degree beyond
// it (and beyond the map's octave degree) is refused; without, only degrees
// beyond the largest scale read are.
ReadResult<KeyboardMapping> readKeyboardMapping (const std::string& text, std::optional<int> scaleSize = std::nullopt);

} // namespace plumora
