#pragma once

#include "PresetScope.h"
#include "RoutingCodec.h"

#include "engine/TuningFiles.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace plumora
{

class SynthEngine;

struct PresetTags
{
    juce::String category, complexity;
    juce::StringArray character;
};

// What the S!MPLE page needs to show a preset as it was saved there. The
// sound map's point and the animations came later: older presets have
// neither, and older readers skip them.
struct SimpleMeta
{
    bool present = false;
    juce::String timbreName, timbreCategory;
    std::array<int, 5> steps { -1, -1, -1, -1, -1 };
    std::optional<juce::Point<float>> mapPosition {}; // brightness, harshness, each 0 ... 1

    // A block that animates, with the routing its animation added.
    struct Animation
    {
        int block = 0;
        ModSourceID source = ModSourceID::lfo1;
        ParamID target = ParamID::filt_cutoff;
    };
    bool animationsRecorded = false; // false: saved before animations were
    std::vector<Animation> animations {};
};

// A whole sound or one slice of it, as stored in a ".pmpreset" file.
struct PresetDocument
{
    juce::String name;
    int version = 1;
    PresetScope scope = PresetScope::complete;
    PresetTags tags;
    juce::String effectTarget;
    juce::String wavetable1, wavetable2; // empty: the oscillator keeps its table
    // Beside a "user:" id, the table's cycles (EmbeddedWavetable.h), kept
    // encoded until the document is loaded; void for a factory table.
    juce::var wavetable1Data, wavetable2Data;
    std::vector<std::pair<juce::String, float>> parameters;
    std::vector<PresetRouting> routings;
    float macro1 = 0.0f, macro2 = 0.0f;
    bool mpeEnabled = false;
    SimpleMeta simpleMeta;
    juce::String savedFromMode; // "beginner", "advanced" or empty
    // Complete presets saved under a tuning other than 12-TET carry it;
    // loading one without it leaves the current tuning as it is.
    std::optional<TuningFiles> tuning;

    // What reading the text could not take as written, each a sentence for
    // the user (not part of the text); loading the document reports them.
    juce::StringArray readWarnings;

    // Where the document was read from (not part of its text): empty for a
    // factory preset or one that was never on disk.
    juce::File file;
    // True for a list's entry (PresetListing.h): it holds what lists show,
    // not the sound; loading it reads its file.
    bool listingOnly = false;
};

// The current sound in a document of the given scope: the parameter values
// (as the host parameters hold them) and what only the engine keeps
// (routings, the oscillators' tables, the MPE flag), and for a complete
// one the tuning unless it is 12-TET. With skipDefaults, parameters at
// their catalogue default are left out.
PresetDocument capturePreset (const ParameterValues& values, const SynthEngine& engine, PresetScope scope, bool skipDefaults,
                              const TuningFiles& tuning = {});

// Single-line JSON in the fixed property order.
juce::String presetToJson (const PresetDocument& document);
// Never fails: anything unreadable gives default fields. A parameter's
// value that is not a finite number (null, text, a list; true and false
// count as 1 and 0) is left out, so the parameter takes its default, with a
// warning naming it.
PresetDocument presetFromJson (const juce::String& text);

// Files larger than this are not presets; reading them would only waste
// memory. Two tables of 256 frames each take up to about 6 MB.
inline constexpr juce::int64 kLargestPresetFileBytes = 16 * 1024 * 1024;

// Writes through a temporary file that replaces the target; false on failure
// (the target then keeps its old contents). The folder must exist.
bool writePresetFile (const PresetDocument& document, const juce::File& file);
// A missing file, a folder or an empty path gives the default document; a
// read document remembers its file.
PresetDocument readPresetFile (const juce::File& file);

// Resets the document's scope to defaults, then sets its listed values. The
// macro parameters come from "parameters" like any other; a document's
// "macros" record what was saved and set nothing.
void applyPresetToParameters (juce::AudioProcessorValueTreeState& parameters, const PresetDocument& document);
// The values applying the document over the given ones leads to, each
// clamped to its range (for a morph target, or an engine without host).
ParameterValues presetValuesOver (ParameterValues values, const PresetDocument& document);
// What the engine keeps beyond the parameters, where the scope carries it:
// the routings and the MPE flag.
void applyPresetToEngine (SynthEngine& engine, const PresetDocument& document);

} // namespace plumora
