/*
 * Turns a tuning's scale and keyboard-mapping texts into a shared Tuning, or into an error message
 * that names the failing file. It also builds the text shown to the user: a tuning's name, and a
 * note about keys that fell outside the playable range. Empty texts mean 12-TET steps or the
 * linear mapping.
 */
#include "TuningFiles.h"

namespace plumora
{
namespace
{
std::string shownName (const std::string& fileName, const char* fallback)
{
    const auto dot = fileName.find_last_of ('.');
    // The extension is cut at the last dot, so "major.scl" shows as "major". A name whose only dot
    // comes first, such as ".scl", is kept whole.
    const auto stem = dot == std::string::npos || dot == 0 ? fileName : fileName.substr (0, dot);
    return stem.empty() ? std::string (fallback) : stem;
}

std::string named (const std::string& fileName, const char* fallback, const std::string& message)
{
    return (fileName.empty() ? std::string (fallback) : fileName) + ": " + message;
}
} // namespace

std::variant<SharedTuning, std::string> buildTuning (const TuningFiles& files)
{
    // The standard case skips parsing and returns a newly made standard tuning.
    if (files.isStandard())
        return Tuning::standard();

    std::optional<ScalaScale> scale;
    if (! files.scaleText.empty())
    {
        auto read = readScalaScale (files.scaleText);
        // A parse error comes back as "file name: message", or "scale: message" when the file has
        // no name, and nothing is built.
        if (auto* message = std::get_if<std::string> (&read))
            return named (files.scaleName, "scale", *message);
        scale = std::move (std::get<ScalaScale> (read));
    }

    std::optional<KeyboardMapping> mapping;
    if (! files.keymapText.empty())
    {
        // Without a scale the mapping maps 12-TET's twelve steps.
        auto read = readKeyboardMapping (files.keymapText, scale ? static_cast<int> (scale->cents.size()) : 12);
        if (auto* message = std::get_if<std::string> (&read))
            return named (files.keymapName, "keyboard mapping", *message);
        mapping = std::move (std::get<KeyboardMapping> (read));
    }

    // Missing parts are passed as null, and fromScala fills them with 12-TET steps or the linear
    // mapping.
    return std::make_shared<const Tuning> (TuningTable::fromScala (scale ? &*scale : nullptr, mapping ? &*mapping : nullptr));
}

std::string outOfRangeNote (const TuningTable& table)
{
    if (table.keysOutOfRange == 0)
        return {};
    const bool one = table.keysOutOfRange == 1;
    // One key reads "1 key falls outside 8 Hz to 20 kHz and stays silent"; larger counts take the
    // plural.
    return std::to_string (table.keysOutOfRange) + (one ? " key falls" : " keys fall") + " outside 8 Hz to 20 kHz and "
           + (one ? "stays" : "stay") + " silent";
}

std::string tuningDisplayName (const TuningFiles& files)
{
    // With no scale text the name is "12-TET", whatever scaleName holds.
    const auto scale = files.scaleText.empty() ? std::string ("12-TET") : shownName (files.scaleName, "Scale");
    if (files.keymapText.empty())
        return scale;
    return scale + " + " + shownName (files.keymapName, "Mapping");
}

} // namespace plumora
