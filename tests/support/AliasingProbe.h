#pragma once

#include "dsp/Wavetable.h"
#include "engine/RenderQuality.h"

#include <string>
#include <vector>

namespace plumora::test
{

// A held note on one voice of the real engine at 48 kHz: unison 1, no drift,
// filter off, every effect bypassed, the note bloom grown to 1 before the
// measured second. Only slot 1 sounds.
struct AliasingSound
{
    enum Kind { Table, SuperSaw, PhaseFm, SquareSub };
    std::string name;        // what the table prints
    Kind kind = Table;
    std::string table;       // slot 1's table (Table kind; the carrier for PhaseFm, sine when empty)
    float warmth = 0.15f;    // the catalogue default
    bool bloomGrown = true;  // else the note bloom takes its longest time (30 s)
    SharedWavetable built;   // instead of table's, when given (a table from the user's file)
    float modulatorRatio = 1.0f; // PhaseFm: the sine modulator's frequency over the carrier's (made exact)
    float fmDepth = 0.5f;        // PhaseFm: the fm_depth parameter
    float filterDrive = 0.0f;    // above 0: LP12 wide open with this drive
    float multibandDrive = 0.0f; // above 0: the multiband saturator on, every band at this drive
    float distortionDrive = 0.0f; // above 0: the distortion on at this drive, mix 1
};

// The sounds the aliasing benchmark and tests measure: SuperSaw, every
// factory table, phase-FM pairs (a sine modulator under a sine, saw or
// fm_bell carrier, ratios 1 to 8, depths up to 0.5) and the square sub
// alone (slot 1 silent).
std::vector<AliasingSound> aliasingSounds();

// The notes they are measured at: E4 E5 E6 E7 C8.
const std::vector<int>& aliasingNotes();
std::string noteName (int note);

// The lowest partial a sound plays for a note: the note's own frequency, or
// an octave below for the sub.
double fundamentalOf (const AliasingSound&, int note);

// One second of the held note after it settled (left channel).
std::vector<float> renderHeldNote (const AliasingSound&, int note, RenderQuality, double seconds = 1.0);

// aliasingDecibels of that second.
double measureAliasing (const AliasingSound&, int note, RenderQuality);

// The saturating stages, each alone at a strong setting on a held sine of
// G2 (98 Hz): warmth 1, the note bloom grown to 1, the filter's drive 1
// (LP12 wide open), the distortion at drive 1 and the multiband saturator
// with every band driven to 1.
enum class SaturatingStage { Warmth, Bloom, FilterDrive, Distortion, MultibandSaturator };
const char* stageName (SaturatingStage);

// Levels of harmonics 1..count of that note (dB, full-scale sine = 0).
std::vector<double> stageHarmonics (SaturatingStage, RenderQuality, int count = 9);

// aliasingDecibels of the stage on a sine at another note.
double stageAliasing (SaturatingStage, int note, RenderQuality);

} // namespace plumora::test
