#pragma once

#include "Tuning.h"

#include <string>
#include <variant>

namespace plumora
{

// The tuning as the user chose it: the texts of a scale and of a keyboard
// mapping file, each with the name of the file it came from. Empty texts
// mean none was chosen; with neither, the tuning is 12-TET. The texts
// themselves are kept (not the files' paths), so a project or preset plays
// the same on a machine that never had the files.
struct TuningFiles
{
    std::string scaleText, scaleName, keymapText, keymapName;

    bool isStandard() const noexcept { return scaleText.empty() && keymapText.empty(); }
    bool operator== (const TuningFiles& other) const noexcept
    {
        return scaleText == other.scaleText && scaleName == other.scaleName && keymapText == other.keymapText
               && keymapName == other.keymapName;
    }
    bool operator!= (const TuningFiles& other) const noexcept { return ! (*this == other); }
};

// The tuning the files give, or a message naming the file and the line
// ("19edo.scl: line 4: ...").
std::variant<SharedTuning, std::string> buildTuning (const TuningFiles& files);

// What to tell the user about a tuning that reads but leaves keys it tunes
// silent, their pitch beyond the range keys sound in ("3 keys fall outside
// 8 Hz to 20 kHz and stay silent"); empty when every such key sounds.
std::string outOfRangeNote (const TuningTable& table);

// What the editor shows: "12-TET", the scale's file name, and the
// mapping's after it when there is one ("19edo + white-keys").
std::string tuningDisplayName (const TuningFiles& files);

} // namespace plumora
