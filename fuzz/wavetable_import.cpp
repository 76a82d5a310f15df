// Untrusted bytes through the two readers of tables from the user's sounds.
// The first byte chooses: 0 the rest is a WAV file's bytes for the import
// reader (read from memory, as a file's bytes are); 1 the rest is the JSON
// text of a table's embedded object, as a preset or project carries it; 2
// the rest is the deflated sample data itself, framed as an object claiming
// as many frames as the next byte says (so the inflater gets its own
// bytes). Whatever comes out must be a table of at most 256 frames of
// finite samples; an imported one peaks at 1.

#include "FuzzSupport.h"

#include "dsp/UserWavetable.h"
#include "presets/EmbeddedWavetable.h"
#include "presets/SafeJson.h"
#include "presets/WavetableImport.h"

#include <cmath>

using namespace plumora;

namespace
{
void checkTable (const Wavetable& table, bool peaksAtOne)
{
    fuzz::check (table.numFrames >= 1 && table.numFrames <= UserWavetable::kMostFrames, "a table has a frame count out of range");
    fuzz::check (table.levels.size() == static_cast<std::size_t> (Wavetable::kNumLevels), "a table lacks levels");
    float peak = 0.0f;
    for (const auto& level : table.levels)
        for (int f = 0; f < table.numFrames; ++f)
            for (int i = 0; i < WavetableLevel::kTableSize; ++i)
            {
                const float sample = level.frame (f)[i];
                fuzz::check (std::isfinite (sample), "a table holds a sample that is not finite");
                peak = std::max (peak, std::abs (sample));
            }
    if (peaksAtOne)
        fuzz::check (table.sourceCycles != nullptr && peak > 0.5f && peak < 2.0f, "an imported table is not scaled to a peak near 1");
}

void checkDecoded (const juce::var& object)
{
    juce::String problem;
    const auto cycles = EmbeddedWavetable::decode (object, problem);
    fuzz::check ((cycles == nullptr) != problem.isEmpty(), "the decoder neither decodes nor says why");
    if (cycles == nullptr)
        return;
    const auto table = UserWavetable::make (cycles);
    fuzz::check (table != nullptr, "decoded cycles build no table");
    checkTable (*table, false);
    // What decodes encodes to the same cycles again.
    juce::String again;
    const auto reencoded = EmbeddedWavetable::decode (EmbeddedWavetable::encode ("again", *cycles), again);
    fuzz::check (reencoded != nullptr && reencoded->frames == cycles->frames, "decoded cycles do not survive encoding");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4 * 1024 * 1024)
        return -1;
    const auto* rest = data + 1;
    const auto restSize = size - 1;
    switch (data[0] % 3)
    {
        case 0:
        {
            const auto import = importWavetable (rest, restSize, "fuzz.wav");
            fuzz::check (import.result.wasOk() == (import.table != nullptr), "an import neither gives a table nor says why");
            fuzz::check (import.result.wasOk() || import.result.getErrorMessage().startsWith ("\"fuzz.wav\" "),
                         "a refusal does not name the file");
            if (import.table != nullptr)
                checkTable (*import.table, true);
            break;
        }
        case 1:
        {
            // A file's text starts aligned, as a preset read from disk does (a
            // UTF-16 text is read two bytes at a time).
            const juce::MemoryBlock text (rest, restSize);
            checkDecoded (parseJsonSafely (juce::String::createStringFromData (text.getData(), static_cast<int> (restSize)), 16));
            break;
        }
        default:
        {
            if (restSize < 1)
                return 0;
            auto* object = new juce::DynamicObject();
            object->setProperty ("name", "fuzz");
            object->setProperty ("frames", static_cast<int> (rest[0]) + 1);
            object->setProperty ("encoding", EmbeddedWavetable::kEncoding);
            object->setProperty ("data", juce::Base64::toBase64 (rest + 1, restSize - 1));
            checkDecoded (juce::var (object));
            break;
        }
    }
    return 0;
}
