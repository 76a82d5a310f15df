// Untrusted text through both Scala readers, and the key table built from
// what they read: every message names a line, every key either plays a
// finite pitch within hearing or stays silent, and a byte-order mark or
// lone-CR line ends read as the same text without them.
//
// Input layout: the scale text, then (after the first zero byte, when there
// is one) the keyboard mapping text. The scale text also goes through the
// mapping reader, so every seed exercises both.

#include "engine/Tuning.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace plumora;

namespace
{
void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

template <class T>
const T* readOrCheckMessage (const ReadResult<T>& result)
{
    if (const auto* message = std::get_if<std::string> (&result))
    {
        check (message->rfind ("line ", 0) == 0, "a reader's message starts with its line");
        return nullptr;
    }
    return &std::get<T> (result);
}

bool sameOutcome (const ReadResult<ScalaScale>& a, const ReadResult<ScalaScale>& b)
{
    if (a.index() != b.index())
        return false;
    if (const auto* message = std::get_if<std::string> (&a))
        return *message == std::get<std::string> (b);
    const auto& x = std::get<ScalaScale> (a);
    const auto& y = std::get<ScalaScale> (b);
    return x.description == y.description && x.cents == y.cents;
}

// A byte-order mark in front, or lone CRs for the LFs, read as the text itself.
void checkSpellingsOfTheSameText (const std::string& text, const ReadResult<ScalaScale>& read)
{
    if (text.rfind ("\xEF\xBB\xBF", 0) != 0)
        check (sameOutcome (readScalaScale ("\xEF\xBB\xBF" + text), read), "a byte-order mark changes nothing");
    if (text.find ('\r') == std::string::npos)
    {
        auto crOnly = text;
        for (auto& c : crOnly)
            c = c == '\n' ? '\r' : c;
        check (sameOutcome (readScalaScale (crOnly), read), "lone CR line ends read as LF ones");
    }
}

void checkTable (const TuningTable& table)
{
    for (int note = -1; note <= 128; ++note)
        if (const auto key = table.key (note); key && note >= 0 && note <= 127)
        {
            check (std::isfinite (key->frequencyHz) && key->frequencyHz >= TuningTable::kLowestHz
                       && key->frequencyHz <= TuningTable::kHighestHz, "a mapped key plays a pitch within hearing");
            check (std::isfinite (key->keyTrackSemitones), "key tracking is finite");
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string input (reinterpret_cast<const char*> (data), size);
    const auto split = input.find ('\0');
    const auto scaleText = input.substr (0, split);
    const auto keymapText = split == std::string::npos ? std::string() : input.substr (split + 1);

    const auto scaleRead = readScalaScale (scaleText);
    const auto* scale = readOrCheckMessage (scaleRead);
    checkSpellingsOfTheSameText (scaleText, scaleRead);
    const auto sameTextAsMap = readKeyboardMapping (scaleText);
    readOrCheckMessage (sameTextAsMap);
    // Read as a tuning is built: entries checked against the scale's size.
    const auto mapRead = readKeyboardMapping (keymapText, scale != nullptr ? static_cast<int> (scale->cents.size()) : 12);
    const auto* map = readOrCheckMessage (mapRead);

    if (scale != nullptr)
    {
        check (! scale->cents.empty() && scale->periodCents() > 0.0, "a read scale has a period above the 1/1");
        checkTable (TuningTable::fromScala (scale, nullptr));
    }
    if (map != nullptr)
        checkTable (TuningTable::fromScala (scale, map));
    return 0;
}
