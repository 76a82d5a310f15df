// Tunings played through the engine: the default sounds exactly as before,
// and tuned keys sound at their pitch in every source, through glide, the
// filter's key tracking, the arpeggiator and per-note pitch bend.

#include "engine/SynthEngine.h"
#include "engine/TuningFiles.h"
#include "support/EngineRender.h"
#include "support/PitchProbe.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plumora;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

const char* const kNineteenEdo = "19-EDO\n19\n63.157895\n126.315789\n189.473684\n252.631579\n315.789474\n378.947368\n"
                                 "442.105263\n505.263158\n568.421053\n631.578947\n694.736842\n757.894737\n821.052632\n"
                                 "884.210526\n947.368421\n1010.526316\n1073.684211\n1136.842105\n2/1\n";
// Just major from D, on the white keys only, A4 = 440 Hz (a 3/2 above D).
const char* const kJustMajor = "Just major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n";
// Mapping text used with kJustMajor; it leaves some keys unmapped, and later tests rely on that
// for keys 61 and 63.
const char* const kWhiteKeysFromD = "12\n0\n127\n62\n69\n440.0\n7\n0\nx\n1\n2\nx\n3\nx\n4\nx\n5\n6\nx\n";

// std::get throws if buildTuning returns anything other than a tuning, so a file that fails to
// parse makes the test fail rather than yielding a null tuning.
SharedTuning tuningOf (const TuningFiles& files) { return std::get<SharedTuning> (buildTuning (files)); }
// No mapping text is given, so only the scale shapes the table.
SharedTuning nineteenEdo() { return tuningOf ({ kNineteenEdo, "19edo.scl", "", "" }); }
SharedTuning justMajor() { return tuningOf ({ kJustMajor, "ji.scl", kWhiteKeysFromD, "d-white.kbm" }); }

struct TuningRig
{
    SynthEngine engine;

    TuningRig()
    {
        engine.prepare (kRate, kBlock);
        // One plain copy of the slot, no drift, no filter, no effects.
        for (const auto& [id, value] : std::initializer_list<std::pair<ParamID, float>> { { ParamID::osc1_unison, 1.0f }, { ParamID::osc1_drift_amt, 0.0f },
                                         { ParamID::osc1_detune, 0.0f }, { ParamID::osc2_level, 0.0f }, { ParamID::sub_level, 0.0f },
                                         { ParamID::noise_level, 0.0f }, { ParamID::osc_warmth, 0.0f }, { ParamID::filt_type, 0.0f },
                                         { ParamID::amp_attack, 0.001f }, { ParamID::amp_sustain, 1.0f }, { ParamID::amp_release, 0.01f },
                                         { ParamID::note_bloom_rate, 30.0f }, { ParamID::chorus_bypass, 1.0f },
                                         { ParamID::delay_bypass, 1.0f }, { ParamID::reverb_bypass, 1.0f } })
            engine.setParameter (id, value);
    }

    std::vector<float> render (double seconds) { return test::renderLeft (engine, seconds, kRate, kBlock); }

    // The pitch of a held key, measured over its steady part.
    double measure (int note, double guessHz)
    {
        engine.noteOn (1, note, 1.0f);
        const auto out = render (0.6);
        engine.noteOff (1, note);
        render (0.1);
        // Measurement starts 0.1 s (4800 samples) into the 0.6 s of held sound, skipping the
        // attack; the 0.1 s rendered after the note-off lets the voice release first.
        return test::refinedFrequency (out, kRate, guessHz, static_cast<std::size_t> (0.1 * kRate), out.size());
    }

    const Voice& voice (int i) const { return engine.voicePool()[i]; }
};

// Chords with glide, key tracking, the string and the arpeggiator: the
// engine's whole use of pitch.
std::vector<float> playEverything (SynthEngine& engine)
{
    // Appends each block as left then right, so the comparison covers both channels.
    const auto render = [&engine] (int blocks, std::vector<float>& into)
    {
        std::vector<float> left (kBlock), right (kBlock);
        float* channels[] = { left.data(), right.data() };
        for (int b = 0; b < blocks; ++b)
        {
            engine.render (channels, 2, kBlock);
            into.insert (into.end(), left.begin(), left.end());
            into.insert (into.end(), right.begin(), right.end());
        }
    };
    std::vector<float> out;
    // Prepared here, so every engine compared runs at the same rate and block size however it was
    // built.
    engine.prepare (kRate, kBlock);
    engine.setParameter (ParamID::filt_type, 2.0f);
    engine.setParameter (ParamID::filt_cutoff, 800.0f);
    engine.setParameter (ParamID::sub_level, 0.5f);
    engine.setParameter (ParamID::glide_time, 0.05f);
    // Each osc2 mode in turn: a six-note chord from 36 to 96 held for 40 blocks, then note 48
    // alone with glide_time set, held and released.
    for (const float mode : { 0.0f, 1.0f, 2.0f })
    {
        engine.setParameter (ParamID::osc2_mode, mode);
        for (const int note : { 36, 60, 64, 67, 71, 96 })
            engine.noteOn (1, note, 0.8f);
        render (40, out);
        for (const int note : { 36, 60, 64, 67, 71, 96 })
            engine.noteOff (1, note);
        engine.noteOn (1, 48, 0.8f);
        render (20, out);
        engine.noteOff (1, 48);
        render (20, out);
    }
    // Legato arpeggio over three held notes for 200 blocks, about 1.07 s at 256 samples per block.
    engine.setParameter (ParamID::arp_enabled, 1.0f);
    engine.setParameter (ParamID::arp_legato, 1.0f);
    for (const int note : { 57, 61, 64 })
        engine.noteOn (1, note, 0.8f);
    render (200, out);
    return out;
}
} // namespace

TEST (TuningPlayback, TwelveTetSoundsBitForBitAsWithoutATuning)
{
    SynthEngine untouched, reset, empty;
    reset.setTuning (nineteenEdo());
    reset.setTuning (tuningOf ({})); // back to 12-TET, as the editor's reset does
    empty.setTuning (nullptr);
    const auto played = playEverything (untouched);
    // Whole sample vectors are compared for exact equality, so any rounding difference on the
    // tuning path fails.
    EXPECT_EQ (played, playEverything (reset));
    EXPECT_EQ (played, playEverything (empty));
}

TEST (TuningPlayback, EverySourcePlaysTheTunedPitchWithinHalfACent)
{
    struct Source { const char* name; float mode; bool subOnly; };
    // Modes 0, 1 and 2 select the osc1 source; the sub case silences osc1 so only the sub sounds.
    const Source sources[] = { { "wavetable", 0.0f, false }, { "SuperSaw", 1.0f, false }, { "string", 2.0f, false },
                               { "sub", 0.0f, true } };
    struct Key { const char* tuning; SharedTuning table; int note; };
    const Key keys[] = { { "19-EDO", nineteenEdo(), 55 }, { "19-EDO", nineteenEdo(), 66 }, { "19-EDO", nineteenEdo(), 71 },
                         { "JI + kbm", justMajor(), 62 }, { "JI + kbm", justMajor(), 65 }, { "JI + kbm", justMajor(), 71 },
                         { "JI + kbm", justMajor(), 57 } };
    for (const auto& source : sources)
        for (const auto& key : keys)
        {
            TuningRig rig;
            rig.engine.setTuning (key.table);
            rig.engine.setParameter (ParamID::osc1_mode, source.mode);
            rig.engine.setParameter (ParamID::osc1_ss_mix, 0.0f);
            if (source.subOnly)
            {
                rig.engine.setParameter (ParamID::osc1_level, 0.0f);
                rig.engine.setParameter (ParamID::sub_level, 1.0f);
                rig.engine.setParameter (ParamID::sub_shape, 0.0f);
            }
            // The expected pitch is read from the tuning's own table, so the test checks playback
            // and not the scale arithmetic.
            const double tuned = key.table->table().frequencyHz[static_cast<std::size_t> (key.note)];
            const double wanted = source.subOnly ? tuned * 0.5 : tuned; // the sub plays an octave down
            EXPECT_NEAR (test::centsOff (rig.measure (key.note, wanted), wanted), 0.0, 0.5)
                << source.name << ", " << key.tuning << " key " << key.note << " at " << wanted << " Hz";
        }
}

TEST (TuningPlayback, UnmappedKeysStartNoVoice)
{
    TuningRig rig;
    rig.engine.setTuning (justMajor());
    // Key 61 is mapped to nothing: no voice starts, and 0.1 s of output stays below 1e-6, while
    // key 62 afterwards starts one voice.
    rig.engine.noteOn (1, 61, 1.0f); // a black key: "x" in the mapping
    const auto out = rig.render (0.1);
    EXPECT_EQ (rig.engine.activeVoiceCount(), 0);
    for (const float sample : out)
        ASSERT_LT (std::abs (sample), 1e-6f);
    rig.engine.noteOn (1, 62, 1.0f);
    rig.render (0.01);
    EXPECT_EQ (rig.engine.activeVoiceCount(), 1);
}

TEST (TuningPlayback, GlideRunsBetweenTunedPitchesAndEndsOnTheTunedNote)
{
    TuningRig rig;
    rig.engine.setTuning (nineteenEdo());
    const auto& table = rig.engine.tuning()->table();
    rig.engine.setParameter (ParamID::voice_mode, 1.0f);
    rig.engine.setParameter (ParamID::glide_time, 0.05f);
    rig.engine.noteOn (1, 60, 1.0f);
    rig.render (0.05);
    rig.engine.noteOn (1, 70, 1.0f);
    // The glide starts at key 60's tuned table frequency, not its 12-TET pitch.
    EXPECT_EQ (rig.voice (0).glide().fromHz, table.frequencyHz[60]);
    rig.render (0.01);
    // 10 ms into a 50 ms glide, the pitch lies strictly between the two tuned frequencies.
    EXPECT_GT (rig.voice (0).currentFrequency(), table.frequencyHz[60]);
    EXPECT_LT (rig.voice (0).currentFrequency(), table.frequencyHz[70]);
    const auto out = rig.render (0.5);
    // After 0.5 s the glide has ended exactly on the table value; the second half of that render
    // is then measured.
    EXPECT_EQ (rig.voice (0).currentFrequency(), table.frequencyHz[70]);
    EXPECT_NEAR (test::centsOff (test::refinedFrequency (out, kRate, table.frequencyHz[70], out.size() / 2, out.size()), table.frequencyHz[70]),
                 0.0, 0.5);
}

TEST (TuningPlayback, FilterKeyTrackingFollowsTheTunedPitch)
{
    // Key 79 in 19-EDO is key 72 in 12-TET: an octave above middle C. With a
    // low-pass filter tracking the key, both sound the same; tracking by key
    // number would open the filter seven semitones further for key 79.
    const auto play = [] (SharedTuning tuning, int note)
    {
        TuningRig rig;
        rig.engine.setTuning (tuning);
        rig.engine.setParameter (ParamID::osc1_mode, 1.0f);
        rig.engine.setParameter (ParamID::osc1_ss_mix, 0.0f);
        rig.engine.setParameter (ParamID::filt_type, 2.0f);
        rig.engine.setParameter (ParamID::filt_cutoff, 600.0f);
        rig.engine.noteOn (1, note, 1.0f);
        return rig.render (0.3);
    };
    const auto twelve = play (nullptr, 72), nineteen = play (nineteenEdo(), 79);
    // 523.2511 Hz is the 12-TET pitch of key 72, the pitch both renders should share.
    const double f = 523.2511;
    for (const int harmonic : { 1, 3, 5 })
    {
        // Magnitudes at harmonics 1, 3 and 5 between 0.1 and 0.2 s (samples 4800 to 9600);
        // agreement within 0.1 dB means the filter treated both notes alike.
        const auto a = std::abs (test::phasorAt (twelve, f * harmonic, kRate, 4800, 9600));
        const auto b = std::abs (test::phasorAt (nineteen, f * harmonic, kRate, 4800, 9600));
        EXPECT_NEAR (20.0 * std::log10 (b / a), 0.0, 0.1) << "harmonic " << harmonic;
    }
}

TEST (TuningPlayback, ArpeggiatorPlaysTunedNotesAndRestsOnSilentKeys)
{
    TuningRig rig;
    rig.engine.setTuning (justMajor());
    const auto& table = rig.engine.tuning()->table();
    rig.engine.setParameter (ParamID::arp_enabled, 1.0f);
    rig.engine.setParameter (ParamID::arp_legato, 1.0f);
    rig.engine.setParameter (ParamID::amp_release, 0.001f);
    for (const int note : { 62, 63, 65 }) // 63 is silent in the mapping
        rig.engine.noteOn (1, note, 1.0f);

    std::vector<float> played;
    float glidedFrom = 0.0f;
    // Every 256-sample block, any held voice whose note frequency differs from the last one
    // recorded is appended, building the sequence of distinct pitches the arpeggiator played.
    for (int block = 0; block < 400; ++block)
    {
        rig.render (kBlock / kRate);
        for (int i = 0; i < VoicePool::kSize; ++i)
            if (rig.voice (i).isHeld() && (played.empty() || played.back() != rig.voice (i).noteFrequency()))
            {
                played.push_back (rig.voice (i).noteFrequency());
                if (rig.voice (i).glide().fromHz > 0.0f)
                    glidedFrom = rig.voice (i).glide().fromHz;
            }
    }
    ASSERT_GE (played.size(), 3u);
    for (const float hz : played)
        EXPECT_TRUE (hz == table.frequencyHz[62] || hz == table.frequencyHz[65]) << hz;
    // With legato on, steps glide, and the last glide must also start from a tuned key's pitch,
    // never from the silent key.
    EXPECT_TRUE (glidedFrom == table.frequencyHz[62] || glidedFrom == table.frequencyHz[65]) << glidedFrom;
}

TEST (TuningPlayback, PerNotePitchBendMovesTheTunedNote)
{
    TuningRig rig;
    rig.engine.setTuning (nineteenEdo());
    rig.engine.setMpeEnabled (true);
    // Routes mpe_glide to osc1 tune at depth 1 per voice, so the bend on channel 2 reaches only
    // the voice playing key 66.
    rig.engine.modMatrix().addRouting (ModSourceID::mpe_glide, static_cast<int> (index (ParamID::osc1_tune)), 1.0f,
                                       ModScope::per_voice, false);
    rig.engine.noteOn (2, 66, 1.0f);
    rig.engine.pitchBend (2, 0.25f); // a quarter of the tune span of 200 cents: +50 cents
    const auto out = rig.render (0.5);
    // Expected pitch: the tuned key 66 raised by 50 cents, a factor of 2^(50/1200), about 1.0293.
    const double wanted = rig.engine.tuning()->table().frequencyHz[66] * std::exp2 (50.0 / 1200.0);
    EXPECT_NEAR (test::centsOff (test::refinedFrequency (out, kRate, wanted, 4800, out.size()), wanted), 0.0, 0.5);
}
