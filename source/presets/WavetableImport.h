#pragma once

#include "dsp/UserWavetable.h"

#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

namespace plumora
{

// Reading the user's WAV files as wavetables. A file of up to 2048 samples
// is one cycle; a longer one is cut into frames of 2048 samples, or of the
// size its "clm " chunk names (a trailing partial frame is dropped). Stereo
// and multi-channel files are averaged to mono; any sample rate and sample
// format juce::WavAudioFormat reads will do. Cycles that are not 2048 long
// are stretched to 2048 through their spectrum; the table is DC-free and
// scaled so its loudest frame peaks at 1.

struct WavetableImportLimits
{
    juce::int64 largestFileBytes = 64 * 1024 * 1024;
    int mostFrames = UserWavetable::kMostFrames;
};

// A table made from a file, or why there is none (in words for the user).
struct WavetableImport
{
    juce::Result result = juce::Result::ok();
    juce::String name; // the file's name without its extension
    SharedWavetable table;

    juce::String id() const { return userWavetableId (name); }
    static juce::String userWavetableId (const juce::String& name) { return "user:" + name; }
};

// The id prefix of a table made from the user's sound.
inline bool isUserWavetableId (const juce::String& id) { return id.startsWith ("user:"); }

// The frame size a "clm " chunk's text names ("<!>2048 ..."), or 0 when it
// names none.
int frameSizeFromClmText (std::string_view text);

// A WAV file's bytes (fileName only words the messages) as the cycles of a
// table, each of any length, before stretching and scaling.
juce::Result readWavCycles (const void* data, std::size_t size, const juce::String& fileName, std::vector<std::vector<float>>& cycles,
                            const WavetableImportLimits& limits = {});

// A WAV file's bytes as a built table named name.
WavetableImport importWavetable (const void* data, std::size_t size, const juce::String& fileName,
                                 const WavetableImportLimits& limits = {});
WavetableImport importWavetableFile (const juce::File& file, const WavetableImportLimits& limits = {});

} // namespace plumora
