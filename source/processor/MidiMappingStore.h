#pragma once

#include "parameters/ParameterCatalogue.h"

#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

namespace plumora
{

using MidiMappings = std::vector<std::pair<ParamID, int>>;

// Where MIDI mappings are kept: in the host state (an element beside the
// parameters) and in the user's default file. Both hold each mapping as a
// parameter's id and a controller number. Reading keeps the usable ones: an
// unknown parameter, a controller that is not a whole number in 0 ... 127 or
// that cannot be learned (the mod wheel, sustain, channel mode messages),
// and a parameter listed again after its first mapping are dropped.
namespace MidiMappingStore
{
    // Host state --------------------------------------------------------------
    // Adds <MIDIMAPPINGS><MAPPING parameter="filt_cutoff" controller="74"/>...
    // to the state, always (empty when there are none), so a state tells
    // "no mappings" from "saved before mappings existed".
    void write (juce::ValueTree& state, const MidiMappings& mappings);

    struct Read
    {
        bool present = false; // the state had a mappings element
        MidiMappings mappings;
        int dropped = 0;
    };
    // The first mappings element's usable mappings.
    Read read (const juce::ValueTree& state);
    // Takes every mappings element out, so the parameter tree only ever
    // holds parameters.
    void remove (juce::ValueTree& state);

    // The user's default file ---------------------------------------------------
    // MidiMappings.json beside the user presets folder:
    // { "version": 1, "mappings": [ { "parameter": "filt_cutoff", "controller": 74 } ] }
    juce::File defaultFile();

    struct FileRead
    {
        MidiMappings mappings;
        // Empty when the file was read whole or is missing (nothing saved
        // yet is not a fault); otherwise the note for the user.
        juce::String problem;
    };
    FileRead readFile (const juce::File& file);
    // Written whole to a temporary file that then replaces the old one.
    juce::Result writeFile (const juce::File& file, const MidiMappings& mappings);
}

} // namespace plumora
