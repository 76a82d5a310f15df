#pragma once

#include "engine/RenderQuality.h"

#include <juce_data_structures/juce_data_structures.h>

namespace plumora
{

class SynthEngine;

// The parts of a sound that live in the engine rather than in parameters
// (routings, the two wavetable ids, the MPE flag), kept in the host state
// next to the parameter values so a project reopens with the whole sound.
namespace HostState
{
    // Adds them to the parameter tree's state copy.
    void writeSoundExtras (juce::ValueTree& state, const SynthEngine& engine);

    // Restores what a chunk carries (of routing lists, the first); chunks
    // from before these were saved carry none and leave the engine as it is.
    // Returns what could not be restored (restoreWavetables).
    juce::String restoreSoundExtras (const juce::ValueTree& state, SynthEngine& engine);

    // Takes them out (every routing list), so the parameter tree only ever
    // holds parameters.
    void removeSoundExtras (juce::ValueTree& state);

    // The two tables (part of the sound extras): the ids "wavetable1" and
    // "wavetable2", and for a table made from the user's sound a child
    // WAVETABLEDATA (attribute "slot" 1 or 2) holding its cycles, so the
    // project plays it on a machine without the file. Restoring returns what
    // could not be restored, in words for the user (empty when all was).
    void writeWavetables (juce::ValueTree& state, const SynthEngine& engine);
    juce::String restoreWavetables (const juce::ValueTree& state, SynthEngine& engine);
    void removeWavetableData (juce::ValueTree& state);

    // The instance's render quality, an attribute "normal" or "high". It
    // belongs to the project, not to a sound, so no preset carries it.
    void writeQuality (juce::ValueTree& state, RenderQuality quality);
    // Normal unless the attribute says "high" (any letter case) or "1":
    // states from before it existed, and anything unreadable, play as
    // projects always have.
    RenderQuality readQuality (const juce::ValueTree& state);

    // The editor window's size, an attribute "windowScale" (1.25 for 125 %),
    // also a project's, not a sound's. A scale of 0 (the project has no
    // size of its own) writes none.
    void writeWindowScale (juce::ValueTree& state, float scale);
    // The saved size as a whole percent within the limits; 0 when the state
    // has none or it is not a positive number, and the user's own size
    // applies.
    float readWindowScale (const juce::ValueTree& state);
}

} // namespace plumora
