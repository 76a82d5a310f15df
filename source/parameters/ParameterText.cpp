/*
 * Turns a parameter's stored float into the text a host or display shows, and typed text back into
 * a float, both chosen by the row's ParameterKind. Stepped kinds share one name table per kind:
 * parameterValueText indexes it by the truncated value, and parameterValueFromText matches typed
 * text against the same table, ignoring case, so a shown name reads back as its index. Numeric
 * kinds are written to about three significant figures. Reading accepts a number followed by
 * nothing, the row's unit, or a scaled form of it ("k", "kHz", "ms").
 */
#include "ParameterText.h"

#include <array>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace plumora
{
namespace
{

// Truncation toward zero that does not turn 0.29 (stored as 0.28999...) into 28.
long truncateShown (double value)
{
    // The slack is added with the value's own sign, so a stored 3 held as 2.9999997 becomes
    // 3.0000007 and truncates to 3, not 2; likewise -2.9999997 truncates to -3.
    constexpr double representationSlack = 1.0e-6;
    return static_cast<long> (value + std::copysign (representationSlack, value));
}

template <std::size_t N>
std::string listEntry (const std::array<const char*, N>& names, float value)
{
    // An index below 0, or at or past N, shows "?" instead of reading outside the table; 9.0 on
    // the nine filter types gives "?".
    const auto i = truncateShown (value);
    return (i >= 0 && i < static_cast<long> (N)) ? names[static_cast<std::size_t> (i)] : "?";
}

std::string formatted (const char* format, double value, const char* unit)
{
    // Callers only format magnitudes below 100 here, so the text fits the buffer; snprintf would
    // truncate rather than overrun.
    char text[64];
    std::snprintf (text, sizeof (text), format, value);
    return std::string (text) + unit;
}

// Three significant figures at most, rounded to the nearest (as every value
// text and display is); a time below one second in milliseconds.
std::string unitValueText (float value, const char* unit)
{
    // Each threshold sits half a unit of the last shown digit below a decade, so rounding never
    // adds a fourth figure: 9.996 would print as "10.00" with %.2f, so it takes %.1f and shows
    // "10.0"; 0.9996 s would round to "1000 ms", so it stays in seconds as "1.00 s"; 0.003 s shows
    // "3.0 ms"; 0.45 s shows "450 ms".
    const double magnitude = std::abs (static_cast<double> (value));
    // The unit is compared with its leading space, so only a row whose unit is exactly " s"
    // switches to milliseconds.
    if (std::string_view (unit) == " s" && magnitude < 0.9995)
        return magnitude < 0.00995 ? formatted ("%.1f", value * 1000.0, " ms") : std::to_string (std::lround (value * 1000.0)) + " ms";
    if (magnitude < 9.995)
        return formatted ("%.2f", value, unit);
    if (magnitude < 99.95)
        return formatted ("%.1f", value, unit);
    // From 99.95 up the value is rounded to a whole number: 123.4 shows "123", -150.6 shows
    // "-151".
    return std::to_string (std::lround (value)) + unit;
}

// A name's position in its table is the stored value it stands for; valueNames reads the same
// tables, so reordering one changes both what is shown and what a typed name means.
constexpr std::array<const char*, 6> kLfoShapes { "Sine", "Tri", "Saw Up", "Saw Down", "Square", "S&H" };
constexpr std::array<const char*, 9> kFilterTypes { "Off", "LP12", "LP24", "HP12", "HP24", "BP", "Notch", "Comb", "Formant" };
constexpr std::array<const char*, 6> kArpRates { "1/4", "1/8", "1/16", "1/8T", "1/16T", "1/32" };
constexpr std::array<const char*, 8> kArpPatterns { "Up", "Down", "UpDown", "Random", "As Played", "DownUp", "Random Unique", "Chord" };
constexpr std::array<const char*, 10> kDelayDivisions { "1/4", "1/4D", "1/4T", "1/8", "1/8D", "1/8T", "1/16", "1/16D", "1/16T", "1/32" };
constexpr std::array<const char*, 2> kOnOff { "Off", "On" };
constexpr std::array<const char*, 2> kBypass { "On", "Bypass" };
constexpr std::array<const char*, 3> kOscModes { "Wavetable", "SuperSaw", "Karplus-Strong" };
constexpr std::array<const char*, 2> kFmModes { "Off", "Phase FM" };
constexpr std::array<const char*, 2> kChorusModes { "Classic", "Ensemble" };
constexpr std::array<const char*, 2> kPickDirections { "Down", "Up" };
constexpr std::array<const char*, 2> kVoiceModes { "Poly", "Mono" };

} // namespace

std::optional<std::string> parameterValueText (const ParameterSpec& definition, float value)
{
    // Computed once for the kinds that show a whole number (Integer, OnOff, Bypass, OscMode).
    const auto whole = truncateShown (value);

    switch (definition.kind)
    {
        case ParameterKind::Numeric:
        case ParameterKind::LfoMode:
        case ParameterKind::NoiseMode:     return std::nullopt;
        // Percent rows store a fraction: 0.5 shows "50%", and 0.125 rounds half away from zero to
        // "13%".
        case ParameterKind::Percent:       return std::to_string (std::lround (value * 100.0)) + "%";
        case ParameterKind::UnitValue:     return unitValueText (value, definition.unit);
        case ParameterKind::Integer:       return std::to_string (whole);
        case ParameterKind::LfoShape:      return listEntry (kLfoShapes, value);
        case ParameterKind::FilterType:    return listEntry (kFilterTypes, value);
        case ParameterKind::ArpRate:       return listEntry (kArpRates, value);
        case ParameterKind::ArpPattern:    return listEntry (kArpPatterns, value);
        case ParameterKind::DelayDivision: return listEntry (kDelayDivisions, value);
        // OnOff and Bypass test the truncated value, so 0.7 truncates to 0 and shows the first
        // name.
        case ParameterKind::OnOff:         return std::string (kOnOff[whole > 0 ? 1 : 0]);
        case ParameterKind::Bypass:        return std::string (kBypass[whole > 0 ? 1 : 0]);
        // Only 1 and 2 pick their own names; 0, negatives and anything above 2 show the first
        // name.
        case ParameterKind::OscMode:       return std::string (kOscModes[whole == 1 || whole == 2 ? static_cast<std::size_t> (whole) : 0]);
        // These four test the raw value, so 0.3 already shows the second name, unlike OnOff.
        case ParameterKind::FmMode:        return std::string (kFmModes[value > 0.0f ? 1 : 0]);
        case ParameterKind::ChorusMode:    return std::string (kChorusModes[value > 0.0f ? 1 : 0]);
        case ParameterKind::PickDirection: return std::string (kPickDirections[value > 0.0f ? 1 : 0]);
        case ParameterKind::VoiceMode:     return std::string (kVoiceModes[value > 0.0f ? 1 : 0]);
    }
    // Reached only for a kind the switch above does not list.
    return std::nullopt;
}

namespace
{
std::string_view trimmed (std::string_view text)
{
    // The cast to unsigned char keeps std::isspace defined for bytes above 127.
    while (! text.empty() && std::isspace (static_cast<unsigned char> (text.front())))
        text.remove_prefix (1);
    while (! text.empty() && std::isspace (static_cast<unsigned char> (text.back())))
        text.remove_suffix (1);
    return text;
}

bool sameText (std::string_view a, std::string_view b)
{
    // Compares byte by byte after std::tolower, so "lp24" matches "LP24"; texts of different
    // lengths never match.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower (static_cast<unsigned char> (a[i])) != std::tolower (static_cast<unsigned char> (b[i])))
            return false;
    return true;
}

// The names a stepped kind shows, by value; empty for the numeric kinds.
std::vector<std::string> valueNames (ParameterKind kind)
{
    // The default branch covers every numeric kind: an empty list sends parameterValueFromText
    // straight to number parsing.
    const auto all = [] (const auto& names) { return std::vector<std::string> (names.begin(), names.end()); };
    switch (kind)
    {
        case ParameterKind::LfoShape:      return all (kLfoShapes);
        case ParameterKind::FilterType:    return all (kFilterTypes);
        case ParameterKind::ArpRate:       return all (kArpRates);
        case ParameterKind::ArpPattern:    return all (kArpPatterns);
        case ParameterKind::DelayDivision: return all (kDelayDivisions);
        case ParameterKind::OnOff:         return all (kOnOff);
        case ParameterKind::Bypass:        return all (kBypass);
        case ParameterKind::OscMode:       return all (kOscModes);
        case ParameterKind::FmMode:        return all (kFmModes);
        case ParameterKind::ChorusMode:    return all (kChorusModes);
        case ParameterKind::PickDirection: return all (kPickDirections);
        case ParameterKind::VoiceMode:     return all (kVoiceModes);
        default:                           return {};
    }
}

// How many of the row's units a suffix after the number stands for.
std::optional<double> unitScale (const ParameterSpec& definition, std::string_view suffix)
{
    // No suffix means the number is already in the row's units.
    if (suffix.empty())
        return 1.0;
    if (definition.kind == ParameterKind::Percent)
        return suffix == "%" ? std::optional<double> (1.0) : std::nullopt;
    if (definition.kind != ParameterKind::UnitValue)
        return std::nullopt;
    // The row's unit carries a leading space (" s"), which is trimmed so it compares with the
    // trimmed suffix.
    const auto unit = trimmed (definition.unit);
    if (sameText (suffix, unit))
        return 1.0;
    // "5k" or "5 kHz" on a hertz row gives 5 × 1000 = 5000.
    if (sameText (unit, "Hz") && (sameText (suffix, "k") || sameText (suffix, "kHz")))
        return 1000.0;
    // "250 ms" on a seconds row gives 250 × 0.001 = 0.25.
    if (sameText (unit, "s") && sameText (suffix, "ms"))
        return 0.001;
    return std::nullopt;
}
} // namespace

std::optional<float> parameterValueFromText (const ParameterSpec& definition, std::string_view text)
{
    // Names are tried before numbers, so "1/4" on an ArpRate row means index 0 and is not read as
    // the number 1 followed by an unknown suffix.
    text = trimmed (text);
    const auto names = valueNames (definition.kind);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (sameText (text, names[i]))
            return static_cast<float> (i);

    // Copied into a std::string because strtod needs a terminated buffer and a string_view need
    // not end in one.
    const std::string number (text);
    char* end = nullptr;
    const double value = std::strtod (number.c_str(), &end);
    // end left at the start means no number was read; strtod also accepts "inf" and "nan", which
    // the finiteness test rejects.
    if (end == number.c_str() || ! std::isfinite (value))
        return std::nullopt;
    // Whatever follows the number, trimmed, is the suffix: "5000 Hz" leaves "Hz".
    const auto scale = unitScale (definition, trimmed (std::string_view (end)));
    if (! scale)
        return std::nullopt;
    // Percent rows: "50" gives 50 × 1 × 0.01 = 0.5.
    const double percent = definition.kind == ParameterKind::Percent ? 0.01 : 1.0;
    const double result = value * *scale * percent;
    // Tested after narrowing: 1e39 is a finite double but becomes infinity as a float, so it is
    // rejected.
    if (! std::isfinite (static_cast<float> (result)))
        return std::nullopt;
    return static_cast<float> (result);
}

} // namespace plumora
