// A table's samples as a document brings them are checked as import checks
// a file: too loud is scaled down to full scale, silence is refused.

#include "presets/EmbeddedWavetable.h"

#include "dsp/UserWavetable.h"
#include "support/WavFiles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plumora;

namespace
{
// Two frames of harmonics peaking at 0.9, times gain.
WavetableCycles framesTimes (float gain)
{
    // The two frames are built unscaled first, so that both carry the 0.9 peak before the one gain
    // is applied to every sample of each frame.
    WavetableCycles cycles;
    cycles.frames.push_back (test::harmonicCycle (2048, { 1.0, 0.3 }));
    cycles.frames.push_back (test::harmonicCycle (2048, { 0.5, 1.0, 0.2 }));
    for (auto& frame : cycles.frames)
        for (auto& sample : frame)
            sample *= gain;
    // The hash is taken after the gain, so it describes the frames exactly as the document will
    // store them.
    cycles.contentHash = UserWavetable::contentHash (cycles.frames);
    return cycles;
}

float peakOf (const WavetableCycles& cycles)
{
    float peak = 0.0f;
    for (const auto& frame : cycles.frames)
        for (const float sample : frame)
            peak = std::max (peak, std::abs (sample));
    return peak;
}
} // namespace

TEST (EmbeddedWavetable, SamplesOverFullScaleAreScaledDownAndSilenceIsRefused)
{
    struct Case
    {
        const char* what;
        float gain;
        float playedPeak; // 0: refused
        const char* warning;
    };
    // Worked peaks from 0.9: 1/0.9 gives exactly 1.0; 0.5 gives 0.45; 1000 gives 900,
    // 20*log10(900) = +59.1 dBFS; 1.2 gives 1.08, +0.7 dBFS; 1e-6 gives 9e-7, about -120.9 dB, so
    // below the -120 dB floor.
    const Case cases[] = {
        { "as import writes it", 1.0f / 0.9f, 1.0f, "" },
        { "quieter", 0.5f, 0.45f, "" },
        { "a thousand times over", 1000.0f, 1.0f,
          "The wavetable \"edited\": its samples peak at +59.1 dBFS, over full scale, so they were scaled down to peak at 0 dBFS." },
        { "a little over", 1.2f, 1.0f, "its samples peak at +0.7 dBFS" },
        { "silent", 0.0f, 0.0f, "The wavetable \"edited\" could not be loaded (its samples are silent); the oscillator plays \"analog stack\" instead." },
        { "below -120 dB", 1.0e-6f, 0.0f, "(its samples are silent)" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto stored = framesTimes (c.gain);
        // A round trip through the document form: encode writes the frames under the name, and
        // resolve rebuilds a playable table from them for the id.
        const auto resolved = EmbeddedWavetable::resolve ("user:edited", EmbeddedWavetable::encode ("edited", stored));
        ASSERT_NE (resolved.table, nullptr);
        // An empty expected warning demands no warning at all; any other expected text only has to
        // appear somewhere in the warning.
        EXPECT_TRUE (c.warning[0] == 0 ? resolved.warning.isEmpty() : resolved.warning.contains (c.warning)) << resolved.warning;
        // A refused table still yields a table, but under the factory analog stack id.
        if (c.playedPeak == 0.0f)
        {
            EXPECT_EQ (resolved.id, "factory:analog_stack");
            continue;
        }
        EXPECT_EQ (resolved.id, "user:edited");
        const auto& played = *resolved.table->sourceCycles;
        EXPECT_NEAR (peakOf (played), c.playedPeak, 1.0e-5f);
        EXPECT_EQ (played.contentHash, UserWavetable::contentHash (played.frames)) << "a save keeps what plays";
        // Gains up to 1/0.9 leave the peak at or below 1.0, so nothing is scaled.
        if (c.gain <= 1.0f / 0.9f)
        {
            EXPECT_EQ (played.frames, stored.frames) << "kept bit for bit";
        }
        else
        {
            // The same waveform, one gain for every frame.
            const float gain = played.frames[1][100] / stored.frames[1][100];
            for (std::size_t f = 0; f < 2; ++f)
                for (std::size_t i = 0; i < 2048; i += 97)
                    EXPECT_NEAR (played.frames[f][i], stored.frames[f][i] * gain, 1.0e-6f);
        }
    }
}
