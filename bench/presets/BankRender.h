#pragma once

#include "presets/PresetDocument.h"
#include "engine/RenderQuality.h"
#include "support/Aliasing.h"

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

namespace plumora::bench
{

// The complete factory presets whose names contain filter (all when empty).
std::vector<PresetDocument> completeFactoryPresets (const juce::String& filter);

// What a held note is rendered as.
enum class Held
{
    asSaved,   // the preset as it is
    sources,   // one voice, unison 1, no drift, detune (the slots' fine
               // tuning at 0), noise, chorus, delay,
               // reverb, auto-filter or arpeggio, no LFO routings and nothing on
               // the pitch,
               // the SuperSaw's centre saw alone, strings unstretched,
               // envelopes held at the top of a 5 ms attack, the note
               // bloom grown fully before the measured second
};

using ParameterOverrides = std::vector<std::pair<ParamID, float>>;

// One second (left channel) of a note held from the start, taken after it
// has sounded for settleSeconds, at velocity 1; overrides set after the
// preset is loaded and reduced.
std::vector<float> renderHeldNote (const PresetDocument&, Held, int note, RenderQuality, double sampleRate,
                                   const ParameterOverrides& overrides = {}, double settleSeconds = 0.6);

// The partials a held note's reduced sources play: slot 1, slot 2 when heard
// or modulating, the sub an octave under slot 1, over their common
// fundamental where their ratios are small whole-number ones; with phase FM
// at a ratio that is not whole, the modulator's sidebands around each
// harmonic as far as the preset's deepest swing reaches.
test::PartialLattice partialsOf (const PresetDocument&, int note);

// The renderer's demo phrase played by the preset (left channel).
std::vector<float> renderDemo (const PresetDocument&, RenderQuality);

std::string noteName (int note);
double median (std::vector<double> values);

} // namespace plumora::bench
