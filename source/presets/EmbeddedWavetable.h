#pragma once

#include "dsp/Wavetable.h"

#include <juce_core/juce_core.h>

#include <string>

namespace plumora
{

class SynthEngine;

// A table made from the user's sound travels with the sound (presets, the
// host state) as its cycles: an object {"name", "frames", "encoding",
// "data"} beside the slot's id ("user:" + name). The data are the frames'
// 2048-sample cycles as 32-bit floats, their bytes sorted into four planes
// (sign and exponent bytes together, which deflate well), deflated (zlib)
// and in base64: lossless, so the table rebuilds bit for bit. A reader that
// knows nothing of the object sees an unknown id and plays the default
// factory table.
namespace EmbeddedWavetable
{
    inline constexpr const char* kEncoding = "f32le-planes-zlib-base64";

    // The object for a table's cycles.
    juce::var encode (const juce::String& name, const WavetableCycles& cycles);

    // The cycles an object holds, or null with the reason in problem.
    // Bounded: at most 256 frames, and the data are inflated no further than
    // the frames they claim, so a hostile object costs at most that much.
    std::shared_ptr<const WavetableCycles> decode (const juce::var& object, juce::String& problem);

    // Of what was read, only the four properties of their types (anything
    // else: void), so a document writes back just what it can use.
    juce::var keptFrom (const juce::var& read);

    // The object for what a slot of the engine plays, or void for a factory table.
    juce::var ofSlot (const SynthEngine& engine, int slot);
    juce::var ofTable (const SharedWavetable& table, const juce::String& id);

    // What to install for an id and the object beside it: a factory name's
    // table; a user id's table built from the object; for anything else, or
    // a user id whose object is missing or unusable (silent samples too), the
    // default factory table (the latter with a warning for the user). Samples
    // that peak above full scale, which import never writes, are scaled down
    // to peak at full scale, with a warning.
    struct Resolved
    {
        SharedWavetable table;
        std::string id;
        juce::String warning;
    };
    Resolved resolve (const juce::String& id, const juce::var& object);

    // Installs the resolved table in a slot of the engine; the warning, if any.
    juce::String install (SynthEngine& engine, int slot, const juce::String& id, const juce::var& object);
}

} // namespace plumora
