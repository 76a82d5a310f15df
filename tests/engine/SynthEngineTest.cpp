/*
 * Exercises SynthEngine through its public calls: parameter clamping, voice allocation and
 * stealing in the 32-voice pool, mono and glide rules, the sustain pedal and panic controllers,
 * MPE routing, render guards, tail length, snapshots, modulation traces and reset. EngineFixture
 * prepares one engine at 48 kHz with 480-sample blocks, so each render call covers 10 ms. Its
 * voice and voicePlaying helpers read voice state straight from the pool to check which slot took
 * a note. Most tests send MIDI-like calls, render some blocks so envelopes and traces advance, and
 * then inspect voices or engine outputs.
 */
#include "engine/SynthEngine.h"
#include "support/AllocationCounter.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace plumora;

namespace
{
constexpr double kRate = 48000.0;
// 480 samples at 48 kHz is 10 ms, so render(25) is a quarter second and render(100) one second;
// later tests count time in these blocks.
constexpr int kBlock = 480;

struct EngineFixture : testing::Test
{
    SynthEngine engine;
    std::vector<float> left = std::vector<float> (kBlock), right = std::vector<float> (kBlock);

    EngineFixture() { engine.prepare (kRate, kBlock); }

    void render (int blocks = 1)
    {
        // Each block overwrites the same two buffers, so after several blocks only the last one's
        // audio is left to inspect.
        float* channels[] = { left.data(), right.data() };
        for (int i = 0; i < blocks; ++i)
            engine.render (channels, 2, kBlock);
    }

    const Voice& voice (int i) const { return engine.voicePool()[i]; }

    // Scans in pool order and returns the first non-idle voice holding the note, or -1; a
    // releasing voice still counts as playing.
    int voicePlaying (int note) const
    {
        for (int i = 0; i < VoicePool::kSize; ++i)
            if (! voice (i).isIdle() && voice (i).note() == note)
                return i;
        return -1;
    }
};
} // namespace

TEST_F (EngineFixture, SetParameterClampsToTheCatalogueRange)
{
    // 50000 Hz is above the cutoff row's top of 20000, and -9 below the octave row's bottom of -4;
    // both settle at the nearest limit.
    engine.setParameter (ParamID::filt_cutoff, 50000.0f);
    EXPECT_EQ (engine.parameterValue (ParamID::filt_cutoff), 20000.0f);
    engine.setParameter (ParamID::osc1_octave, -9.0f);
    EXPECT_EQ (engine.parameterValue (ParamID::osc1_octave), -4.0f);
    // When an ID repeats in one call the later entry wins, and NaN is stored as 0 rather than
    // kept.
    engine.setParameters ({ { ParamID::amp_attack, 0.5f }, { ParamID::amp_attack, 0.25f }, { ParamID::master_vol, std::nanf ("") } });
    EXPECT_EQ (engine.parameterValue (ParamID::amp_attack), 0.25f);
    EXPECT_EQ (engine.parameterValue (ParamID::master_vol), 0.0f);
    EXPECT_EQ (engine.parameterValue (ParamID::filt_type), 2.0f); // untouched rows keep their defaults
}

TEST_F (EngineFixture, NotesTakeIdleVoicesInPoolOrder)
{
    engine.noteOn (1, 60, 0.5f);
    engine.noteOn (1, 64, 0.5f);
    // Idle voices are taken lowest index first: the first note lands in voice 0, the second in
    // voice 1.
    EXPECT_EQ (voicePlaying (60), 0);
    EXPECT_EQ (voicePlaying (64), 1);
    EXPECT_EQ (voice (1).state(), Voice::Attack);

    render();
    EXPECT_EQ (engine.activeVoiceCount(), 2);
}

TEST_F (EngineFixture, AThirtyThirdNoteStealsTheQuietestVoice)
{
    for (int i = 0; i < VoicePool::kSize; ++i)
        engine.noteOn (1, 30 + i, i == 17 ? 0.1f : 0.9f);
    render();

    engine.noteOn (1, 100, 0.8f);
    EXPECT_EQ (voicePlaying (100), 17);
    // Note 47, the note that voice 17 held, no longer sounds in any voice.
    EXPECT_EQ (voicePlaying (30 + 17), -1);
    // Stolen in place, without a fade: the envelope restarts from where it was.
    EXPECT_GT (voice (17).amplitudeLevel(), 0.0f);
    // Stealing keeps the pool at 32 voices; it replaces a voice rather than adding one.
    EXPECT_EQ (engine.activeVoiceCount(), 32);
}

TEST_F (EngineFixture, ReleasingVoicesAreStolenBeforeQuieterSoundingOnes)
{
    // Voice 3 is the quietest held voice at velocity 0.05, yet after notes 50 and 55 are released
    // one of those releasing voices, 20, is taken instead of it.
    for (int i = 0; i < VoicePool::kSize; ++i)
        engine.noteOn (1, 30 + i, i == 3 ? 0.05f : 1.0f);
    render();
    engine.noteOff (1, 30 + 20);
    engine.noteOff (1, 30 + 25);
    render();
    ASSERT_EQ (voice (20).state(), Voice::Release);

    engine.noteOn (1, 110, 1.0f);
    EXPECT_EQ (voicePlaying (110), 20);
    EXPECT_EQ (voicePlaying (33), 3); // the quiet but held voice survives
}

TEST_F (EngineFixture, MonoRetriggersTheSoundingVoiceAndGlidesFromTheFirstNote)
{
    engine.setParameter (ParamID::voice_mode, 1.0f);
    engine.setParameter (ParamID::glide_time, 0.2f);

    engine.noteOn (1, 48, 1.0f);
    // Four blocks (40 ms) give the envelope a nonzero level, so the retrigger has a level to
    // restart from.
    render (4);
    const float levelBefore = voice (0).amplitudeLevel();

    engine.noteOn (1, 55, 1.0f);
    // In mono the new key retriggers voice 0 in place; no second voice is taken.
    EXPECT_EQ (engine.voicePool().activeCount(), 1);
    EXPECT_EQ (voice (0).note(), 55);
    EXPECT_EQ (voice (0).state(), Voice::Attack);
    EXPECT_EQ (voice (0).amplitudeLevel(), levelBefore); // attack restarts from the current level
    // The glide starts at the old note's pitch, and progress 0 means it has just begun.
    EXPECT_FLOAT_EQ (voice (0).glide().fromHz, midiNoteToFrequency (48.0f));
    EXPECT_EQ (voice (0).glide().progress, 0.0f);

    // Releasing the second key releases the voice; the first note does not come back.
    engine.noteOff (1, 55);
    EXPECT_EQ (voice (0).state(), Voice::Release);
    render();
    // This check only rules out the voice falling back to note 48 after the second key is
    // released.
    EXPECT_NE (voice (0).note(), 48);
}

TEST_F (EngineFixture, MonoKillsEveryOtherVoice)
{
    engine.noteOn (1, 40, 1.0f);
    engine.noteOn (1, 44, 1.0f);
    engine.noteOn (1, 47, 1.0f);
    render();

    engine.setParameter (ParamID::voice_mode, 1.0f);
    // Mono is switched on while three voices sound; this note-on cuts the other two and leaves one
    // voice on note 52.
    engine.noteOn (1, 52, 1.0f);
    EXPECT_EQ (engine.voicePool().activeCount(), 1);
    EXPECT_EQ (voice (0).note(), 52);
    EXPECT_EQ (voice (0).glide().progress, 1.0f); // glide is off
}

TEST_F (EngineFixture, PolyGlideStartsFromTheFirstAudibleVoiceInPoolOrder)
{
    engine.setParameter (ParamID::glide_time, 0.1f);
    engine.noteOn (1, 50, 1.0f);
    engine.noteOn (1, 62, 1.0f);
    render();

    engine.noteOn (1, 70, 1.0f);
    // Voices 0 and 1 hold notes 50 and 62; the new note in voice 2 glides from voice 0's pitch,
    // the first audible voice in pool order, and not from 62, the most recent note.
    EXPECT_FLOAT_EQ (voice (2).glide().fromHz, midiNoteToFrequency (50.0f));

    // With glide off, nothing glides.
    engine.setParameter (ParamID::glide_time, 0.0f);
    engine.noteOn (1, 72, 1.0f);
    // A voice that does not glide has fromHz 0 and progress 1.
    EXPECT_EQ (voice (3).glide().fromHz, 0.0f);
    EXPECT_EQ (voice (3).glide().progress, 1.0f);
}

TEST_F (EngineFixture, TheFirstNoteHasNothingToGlideFrom)
{
    engine.setParameter (ParamID::glide_time, 0.5f);
    engine.noteOn (1, 60, 1.0f);
    // With no earlier voice to start from, progress is already 1 even though glide_time is set.
    EXPECT_EQ (voice (0).glide().progress, 1.0f);
}

TEST_F (EngineFixture, SustainPedalHoldsReleasedNotesUntilItGoesUp)
{
    engine.noteOn (1, 60, 1.0f);
    engine.noteOn (1, 64, 1.0f);
    // Controller 64 at 1.0 puts the sustain pedal down on channel 1.
    engine.controller (1, 64, 1.0f);
    engine.noteOff (1, 60);
    engine.noteOff (1, 64);
    // Under the pedal, the note-offs leave both voices marked held instead of releasing them.
    EXPECT_TRUE (voice (0).isHeld());
    EXPECT_TRUE (voice (1).isHeld());

    // Playing 64 again before the pedal goes up clears its mark: it keeps sounding.
    engine.noteOn (1, 64, 1.0f);
    // The replayed key takes a fresh voice, 2, while voice 1 keeps sounding its own copy of 64.
    EXPECT_EQ (voice (2).note(), 64);

    // Pedal up releases only voice 0, whose key stayed lifted; voice 1 lost its pedal mark when
    // key 64 was played again.
    engine.controller (1, 64, 0.0f);
    EXPECT_EQ (voice (0).state(), Voice::Release);
    EXPECT_TRUE (voice (1).isHeld());
    EXPECT_TRUE (voice (2).isHeld());
}

// Panic messages end every note whatever channel it came on, pedal-held and
// arpeggiated ones included; all-sound-off silences at once, all-notes-off
// lets the notes release.
TEST_F (EngineFixture, AllNotesOffAndAllSoundOffEndEveryNote)
{
    // 123 is all-notes-off and 120 is all-sound-off, both sent on channel 9, which carries none of
    // these notes.
    for (const int panic : { 123, 120 })
    {
        engine.noteOn (1, 60, 1.0f);
        engine.noteOn (5, 64, 1.0f);
        engine.controller (1, 64, 1.0f);
        engine.noteOff (1, 60); // held by the pedal
        render();
        engine.controller (9, panic, 0.0f);
        for (int i = 0; i < 2; ++i)
            EXPECT_FALSE (voice (i).isHeld()) << "panic " << panic << ", voice " << i;
        if (panic == 120)
            EXPECT_TRUE (voice (0).isIdle() && voice (1).isIdle());
        // Lifting the pedal after the panic must not bring held notes back; 200 blocks (2 s) give
        // the releasing notes time to end.
        engine.controller (1, 64, 0.0f);
        render (200);
        EXPECT_EQ (engine.activeVoiceCount(), 0) << "panic " << panic;
    }

    engine.setParameter (ParamID::arp_enabled, 1.0f);
    engine.noteOn (1, 60, 1.0f);
    engine.noteOn (1, 67, 1.0f);
    render (20);
    engine.controller (1, 123, 0.0f);
    render (200);
    // With the arpeggiator on, panic must also clear its list of held keys; otherwise it keeps
    // starting notes and the count stays above zero.
    EXPECT_EQ (engine.activeVoiceCount(), 0) << "the arpeggiator lost its held notes";
}

TEST_F (EngineFixture, NotesOutsideTheMidiRangeBypassThePedalAndNeverCrash)
{
    engine.controller (1, 64, 1.0f);
    engine.noteOn (1, 130, 1.0f);
    engine.noteOff (1, 130);
    // Note 130 is outside 0 to 127, so the pedal does not hold it and the note-off releases it at
    // once.
    EXPECT_EQ (voice (0).state(), Voice::Release);

    engine.noteOn (1, -5, 1.0f);
    engine.noteOff (1, -5);
    // A note number of 999 must be ignored without indexing outside the per-note tables.
    engine.polyAftertouch (1, 999, 1.0f);
    render();
    EXPECT_TRUE (std::isfinite (left[0]));
}

TEST_F (EngineFixture, ExpressionValuesAreClampedToTheirRanges)
{
    engine.controller (1, 1, 3.0f);
    engine.channelPressure (1, -1.0f);
    engine.pitchBend (1, -7.0f);
    auto sources = engine.globalSources();
    // Worked limits: mod wheel 3 becomes 1, pressure -1 becomes 0 and bend -7 becomes -1.
    EXPECT_EQ (sources.modWheel, 1.0f);
    EXPECT_EQ (sources.channelPressure, 0.0f);
    EXPECT_EQ (sources.pitchBend, -1.0f);

    engine.pitchBend (1, std::nanf (""));
    // A NaN bend is stored as the centre value 0.
    EXPECT_EQ (engine.globalSources().pitchBend, 0.0f);
    engine.controller (1, 200, 1.0f); // unknown controllers are ignored
}

TEST_F (EngineFixture, MpeRoutesPerNoteMessagesToTheVoiceOfTheirChannel)
{
    engine.noteOn (5, 60, 1.0f);
    engine.noteOn (6, 64, 1.0f);

    // MPE off: channel 5 is global.
    engine.pitchBend (5, 0.5f);
    EXPECT_EQ (engine.globalSources().pitchBend, 0.5f);
    EXPECT_EQ (voice (0).expression.mpePitch, 0.0f);

    // With MPE on, bend, pressure and controller 74 on a voice's own channel land in that voice's
    // expression fields, and the global bend keeps its 0.5.
    engine.setMpeEnabled (true);
    engine.pitchBend (5, -0.25f);
    engine.channelPressure (6, 0.75f);
    engine.controller (6, 74, 0.3f);
    EXPECT_EQ (voice (0).expression.mpePitch, -0.25f);
    EXPECT_EQ (voice (1).expression.mpePressure, 0.75f);
    EXPECT_FLOAT_EQ (voice (1).expression.mpeSlide, 0.3f);
    EXPECT_EQ (engine.globalSources().pitchBend, 0.5f);

    // Channel 1 stays global; a channel no voice plays is dropped.
    engine.pitchBend (1, 0.125f);
    // Channel 9 plays no voice, so its 0.9 reaches neither a voice nor the global bend, which
    // stays at 0.125.
    engine.pitchBend (9, 0.9f);
    EXPECT_EQ (engine.globalSources().pitchBend, 0.125f);

    // A global controller 74 is ignored.
    engine.controller (1, 74, 1.0f);
    EXPECT_FLOAT_EQ (voice (1).expression.mpeSlide, 0.3f);
}

TEST_F (EngineFixture, PolyPressureGoesToTheHeldVoiceOfTheNoteOnAnyChannel)
{
    engine.noteOn (2, 60, 1.0f);
    engine.noteOn (2, 60, 1.0f);
    engine.noteOff (2, 60); // releases voice 0
    // Two voices share note 60; voice 0 is releasing, so aftertouch sent on channel 7 lands only
    // on voice 1, which is still held.
    engine.polyAftertouch (7, 60, 0.4f);
    EXPECT_EQ (voice (0).expression.polyPressure, 0.0f);
    EXPECT_FLOAT_EQ (voice (1).expression.polyPressure, 0.4f);
}

TEST_F (EngineFixture, ReleasedVoicesReturnToThePoolWhenTheirEnvelopeEnds)
{
    // Short decay and release let the envelope reach Sustain within 10 blocks (100 ms) and go idle
    // within 3 blocks (30 ms) after the note-off.
    engine.setParameter (ParamID::amp_decay, 0.01f);
    engine.setParameter (ParamID::amp_release, 0.01f);
    engine.noteOn (1, 60, 1.0f);
    render (10);
    EXPECT_EQ (voice (0).state(), Voice::Sustain);
    engine.noteOff (1, 60);
    render (3);
    EXPECT_TRUE (voice (0).isIdle());
    EXPECT_EQ (engine.activeVoiceCount(), 0);
}

TEST_F (EngineFixture, RenderIsGuardedAgainstOversizedAndOddCalls)
{
    // Three times the prepared size, into buffers with a sentinel past the end.
    const int length = kBlock * 3 + 7;
    // 3 × 480 + 7 = 1447 samples, well past the prepared 480, and each buffer has one extra 7.0
    // sentinel that render must leave alone.
    std::vector<float> first (length + 1, 7.0f), second (length + 1, 7.0f), third (length + 1, 7.0f);
    // Three channel pointers, one more than the stereo pair the engine fills.
    float* channels[] = { first.data(), second.data(), third.data() };
    engine.noteOn (1, 60, 1.0f);
    engine.render (channels, 3, length);

    EXPECT_GT (test::rms (first.data(), length), 0.001);
    for (int i = 0; i < length; ++i)
        ASSERT_TRUE (std::isfinite (first[static_cast<std::size_t> (i)]) && std::isfinite (second[static_cast<std::size_t> (i)]));
    for (int i = 0; i < length; ++i)
        ASSERT_EQ (third[static_cast<std::size_t> (i)], 0.0f) << "channels past the stereo pair are cleared";
    for (const auto* channel : { &first, &second, &third })
        EXPECT_EQ (channel->back(), 7.0f) << "nothing written past numSamples";

    // Odd calls follow: a null channel, a single channel, a null array, and zero and negative
    // lengths must each return without crashing or touching the sentinel.
    float* withNull[] = { first.data(), nullptr };
    engine.render (withNull, 2, kBlock);
    engine.render (channels, 1, kBlock);
    engine.render (nullptr, 2, kBlock);
    engine.render (channels, 2, 0);
    engine.render (channels, 2, -5);
    EXPECT_EQ (first.back(), 7.0f);
}

TEST (SynthEngineLifecycle, RendersBeforePrepareWithItsDefaults)
{
    SynthEngine engine;
    EXPECT_EQ (engine.sampleRate(), 44100.0);
    EXPECT_EQ (engine.maximumBlockSize(), 512);
    std::vector<float> left (2000, 1.0f), right (2000, 1.0f);
    float* channels[] = { left.data(), right.data() };
    engine.noteOn (1, 60, 1.0f);
    // 2000 samples is about four times the default block of 512, and render must still produce
    // finite, audible sound.
    engine.render (channels, 2, 2000);
    EXPECT_GT (test::rms (left), 0.001);
    EXPECT_TRUE (std::all_of (left.begin(), left.end(), [] (float x) { return std::isfinite (x); }));

    engine.prepare (0.0, -1); // unusable values keep the previous ones
    EXPECT_EQ (engine.sampleRate(), 44100.0);
    EXPECT_EQ (engine.maximumBlockSize(), 512);
}

TEST_F (EngineFixture, PrepareKeepsSoundingVoices)
{
    engine.noteOn (1, 60, 1.0f);
    render();
    // Re-preparing at a new rate and block size must not drop the note already sounding.
    engine.prepare (96000.0, 64);
    EXPECT_EQ (engine.voicePool().activeCount(), 1);
}

TEST_F (EngineFixture, RenderingAndMidiDoNotAllocate)
{
    // One render before counting, so any work done on the first block falls outside the counted
    // section.
    render();
    test::ScopedAllocationCounter allocations;
    for (int round = 0; round < 3; ++round)
    {
        for (int note = 20; note < 80; ++note)
            engine.noteOn (1 + note % 16, note, 0.5f);
        engine.controller (1, 64, 1.0f);
        for (int note = 20; note < 80; ++note)
            engine.noteOff (1 + note % 16, note);
        engine.controller (1, 64, 0.0f);
        render (4);
    }
    EXPECT_EQ (allocations.count(), 0u);
}

struct TailCase
{
    // Parameter values for the delay, the reverb and the amp release, followed by the tail length
    // in seconds the engine should report.
    float feedback, timeLeft, timeRight, mix, delayBypass, reverbBypass, reverbMix, reverbSize, release;
    double expected;
};

class TailLength : public testing::TestWithParam<TailCase> {};

TEST_P (TailLength, IsTheLongestOfReleaseDelayAndReverbUpToFifteenSeconds)
{
    const auto& c = GetParam();
    SynthEngine engine;
    engine.setParameters ({ { ParamID::delay_feedback, c.feedback }, { ParamID::delay_time_l, c.timeLeft },
                            { ParamID::delay_time_r, c.timeRight }, { ParamID::delay_mix, c.mix },
                            { ParamID::delay_bypass, c.delayBypass }, { ParamID::reverb_bypass, c.reverbBypass },
                            { ParamID::reverb_mix, c.reverbMix }, { ParamID::reverb_size, c.reverbSize },
                            { ParamID::amp_release, c.release } });
    // 1 ms tolerance absorbs float rounding in the tail calculation.
    EXPECT_NEAR (engine.tailLengthSeconds(), c.expected, 1e-3);
}

// The cases in order: an active delay gives 3.986 s, longer than the 0.5 s release; a 6 s release
// wins; delay mix 0 leaves the release; a bypassed delay and reverb size 1 give 6 s; reverb mix 0
// and feedback 0 leave the release; long settings everywhere are capped at 15 s.
INSTANTIATE_TEST_SUITE_P (Cases, TailLength, testing::Values (
    TailCase { 0.5f, 0.3f, 0.4f, 0.3f, 0, 1, 0.2f, 0.5f, 0.5f, 3.986 },
    TailCase { 0.5f, 0.3f, 0.4f, 0.3f, 0, 1, 0.2f, 0.5f, 6.0f, 6.0 },
    TailCase { 0.5f, 0.3f, 0.4f, 0.0f, 0, 1, 0.2f, 0.5f, 0.5f, 0.5 },
    TailCase { 0.5f, 0.3f, 0.4f, 0.3f, 1, 0, 0.2f, 1.0f, 0.5f, 6.0 },
    TailCase { 0.0f, 0.3f, 0.4f, 0.3f, 0, 0, 0.0f, 1.0f, 0.5f, 0.5 },
    TailCase { 0.95f, 2.0f, 2.0f, 1.0f, 0, 0, 1.0f, 1.0f, 10.0f, 15.0 }));

TEST_F (EngineFixture, SnapshotHoldsTheGivenValuesRoutingsAndTheMpeFlag)
{
    ParameterValues values {};
    for (int row = 0; row < kNumParameters; ++row)
        values[static_cast<std::size_t> (row)] = parameterCatalogue()[row].defaultValue;
    values[static_cast<std::size_t> (index (ParamID::filt_cutoff))] = 1000.0f;
    engine.setParameter (ParamID::filt_cutoff, 300.0f); // what the engine took last is not what is saved
    engine.modMatrix().addRouting (ModSourceID::lfo2, index (ParamID::filt_cutoff), -0.5f, ModScope::per_voice, true);
    engine.setMpeEnabled (true);

    const auto words = engine.snapshot (values);
    // Layout traced from the checks: word 0 holds 143, the values fill words 1 to 143, word 144
    // counts routings, words 145 to 149 are one routing's source, target, depth bits, scope and
    // flag, and the last word is the MPE flag, 151 in all.
    ASSERT_EQ (words.size(), 146u + 5u);
    EXPECT_EQ (words[0], 143u);
    float cutoff;
    // Floats are stored as their raw bits, so memcpy reads them back rather than a cast.
    std::memcpy (&cutoff, &words[1 + index (ParamID::filt_cutoff)], sizeof (cutoff));
    EXPECT_EQ (cutoff, 1000.0f);
    EXPECT_EQ (words[144], 1u);
    EXPECT_EQ (words[145], static_cast<std::uint32_t> (ModSourceID::lfo2));
    EXPECT_EQ (words[146], static_cast<std::uint32_t> (index (ParamID::filt_cutoff)));
    float depth;
    std::memcpy (&depth, &words[147], sizeof (depth));
    EXPECT_EQ (depth, -0.5f);
    EXPECT_EQ (words[148], 1u);
    EXPECT_EQ (words[149], 1u);
    EXPECT_EQ (words.back(), 1u);
}

TEST_F (EngineFixture, TracesStartAtTheValueRiseAtOnceAndFallInAQuarterSecond)
{
    engine.setParameter (ParamID::filt_cutoff, 1000.0f);
    render();
    EXPECT_EQ (engine.modulationRange (ParamID::filt_cutoff).low, 1000.0f); // not 0
    EXPECT_EQ (engine.modulationRange (ParamID::filt_cutoff).high, 1000.0f);

    // One time constant (0.25 s) after the value drops, the high trace has
    // covered 1 - 1/e of the way, whatever the block size.
    engine.setParameter (ParamID::filt_cutoff, 500.0f);
    render (25);
    const auto range = engine.modulationRange (ParamID::filt_cutoff);
    EXPECT_EQ (range.low, 500.0f);
    // 25 blocks of 10 ms is one 0.25 s time constant, so the high trace falls from 1000 to 500 +
    // 500/e, about 684, while the low trace drops at once.
    EXPECT_NEAR (range.high, 500.0f + 500.0f * std::exp (-1.0f), 1.0f);
}

// Traces that have long met a still value (nothing moves on an idle
// engine) follow it at once when it moves again, and after a note, whose
// voice they followed, they come back to the block values.
TEST_F (EngineFixture, TracesAtRestFollowTheNextMoveAtOnce)
{
    engine.setParameter (ParamID::filt_cutoff, 1000.0f);
    // 500 blocks (5 s) with nothing moving lets the traces settle on the value.
    render (500);
    engine.setParameter (ParamID::filt_cutoff, 1500.0f);
    render();
    EXPECT_EQ (engine.modulationRange (ParamID::filt_cutoff).high, 1500.0f);
    // The high trace jumps straight to 1500, while the low trace has not yet caught up and stays
    // below it.
    EXPECT_LT (engine.modulationRange (ParamID::filt_cutoff).low, 1500.0f);

    engine.setParameter (ParamID::amp_release, 0.01f);
    engine.setParameter (ParamID::filt_env_amount, 0.0f);
    // The velocity routing raises this voice's own cutoff, so the traces follow the voice above
    // 1500 while it sounds.
    engine.modMatrix().addRouting (ModSourceID::velocity, index (ParamID::filt_cutoff), 0.5f, ModScope::per_voice, false);
    engine.noteOn (1, 60, 1.0f);
    render (50);
    EXPECT_GT (engine.modulationRange (ParamID::filt_cutoff).high, 1500.0f); // the voice's own cutoff
    engine.noteOff (1, 60);
    // 500 blocks after a 10 ms release the voice is gone, and the traces come back to the block
    // value.
    render (500);
    EXPECT_NEAR (engine.modulationRange (ParamID::filt_cutoff).low, 1500.0f, 0.05f); // within a few float steps
    EXPECT_NEAR (engine.modulationRange (ParamID::filt_cutoff).high, 1500.0f, 0.05f);
}

// A square LFO switching a gain or a mix by its whole range: the level moves
// in a ramp, never in a step a listener hears as a click.
class GatedGain : public testing::TestWithParam<ParamID> {};

TEST_P (GatedGain, MovesInARampNotAStep)
{
    // Returns the largest jump between neighbouring left-channel samples over about a second of a
    // low note, with or without a square LFO switching the parameter under test.
    const auto largestStep = [] (bool gated)
    {
        SynthEngine engine;
        engine.prepare (kRate, 512);
        // One unison voice, filter type 0, no autofilter and short delay times keep the steady
        // sound simple and its largest step small.
        engine.setParameter (ParamID::osc1_unison, 1.0f);
        engine.setParameter (ParamID::filt_type, 0.0f);
        engine.setParameter (ParamID::autofilter_bypass, 1.0f);
        for (const auto mix : { ParamID::chorus_mix, ParamID::delay_mix, ParamID::reverb_mix })
            engine.setParameter (mix, 0.5f);
        engine.setParameter (ParamID::delay_time_l, 0.013f);
        engine.setParameter (ParamID::delay_time_r, 0.017f);
        if (gated)
        {
            engine.setParameter (ParamID::lfo1_rate, 4.0f);
            engine.setParameter (ParamID::lfo1_depth, 1.0f);
            engine.setParameter (ParamID::lfo1_shape, 4.0f); // square
            engine.modMatrix().addRouting (ModSourceID::lfo1, index (GetParam()), 1.0f, ModScope::global, false);
        }
        engine.noteOn (1, 45, 1.0f);

        std::vector<float> left (512), right (512);
        float* channels[] = { left.data(), right.data() };
        // previous starts at 0, so the jump from silence to the first sample counts as well.
        float previous = 0.0f, step = 0.0f;
        for (int block = 0; block < 94; ++block) // a second: four LFO cycles
        {
            engine.render (channels, 2, 512);
            for (const float x : left)
            {
                step = std::max (step, std::abs (x - previous));
                previous = x;
            }
        }
        return step;
    };
    const float steady = largestStep (false);
    // The gated run may step at most half again as much as the steady run, plus 0.005; a level
    // switched in one sample would go past that.
    EXPECT_LT (largestStep (true), steady * 1.5f + 0.005f) << "steady sound's largest step " << steady;
}

INSTANTIATE_TEST_SUITE_P (GainsAndMixes, GatedGain,
                          testing::Values (ParamID::master_vol, ParamID::osc1_level, ParamID::chorus_mix, ParamID::delay_mix,
                                           ParamID::reverb_mix));

TEST_F (EngineFixture, TracesShowTheSwingOfGlobalModulation)
{
    engine.setParameter (ParamID::lfo1_rate, 5.0f);
    engine.setParameter (ParamID::lfo1_depth, 1.0f);
    engine.setParameter (ParamID::filt_cutoff, 2000.0f);
    // A 5 Hz LFO at routing depth 0.5 should carry the traces below 1100 and above 2900 around the
    // 2000 Hz cutoff.
    engine.modMatrix().addRouting (ModSourceID::lfo1, index (ParamID::filt_cutoff), 0.5f, ModScope::global, false);
    float lowest = 1e9f, highest = 0.0f;
    for (int block = 0; block < 100; ++block) // one second: five LFO cycles
    {
        render();
        const auto range = engine.modulationRange (ParamID::filt_cutoff);
        EXPECT_LE (range.low, range.high);
        lowest = std::min (lowest, range.low);
        highest = std::max (highest, range.high);
    }
    EXPECT_LT (lowest, 1100.0f);
    EXPECT_GT (highest, 2900.0f);
    // The stored parameter never moves; only the traces show the swing.
    EXPECT_EQ (engine.parameterValue (ParamID::filt_cutoff), 2000.0f);
}

namespace
{
// A sound that keeps some part of the engine busy between notes.
struct ResetSound
{
    // Label printed by SCOPED_TRACE when a sound's check fails.
    const char* what;
    std::vector<SynthEngine::ParameterValue> values;
    std::vector<ModRouting> routings;
};

// Notes, pedal and controllers that leave voices held and releasing, the
// pedal down and every effect ringing.
void playAndLeaveRinging (SynthEngine& engine)
{
    std::vector<float> left (kBlock), right (kBlock);
    float* channels[] = { left.data(), right.data() };
    // Notes go to channels 1 to 3 by note mod 3; for example, 36 goes to channel 1 and 43 to
    // channel 2.
    for (const int note : { 36, 43, 52, 60, 67, 71, 76 })
        engine.noteOn (1 + note % 3, note, 0.9f);
    engine.controller (1, 1, 0.7f);
    engine.pitchBend (1, 0.8f);
    engine.channelPressure (1, 0.5f);
    engine.polyAftertouch (1, 60, 0.9f);
    for (int block = 0; block < 30; ++block)
        engine.render (channels, 2, kBlock);
    engine.controller (1, 64, 1.0f);
    // With the pedal down, these note-offs leave three voices held, while the rest keep sounding.
    for (const int note : { 36, 52, 67 })
        engine.noteOff (1 + note % 3, note);
    for (int block = 0; block < 10; ++block)
        engine.render (channels, 2, kBlock);
}

// A phrase and its release: both channels of every sample, in order.
std::vector<float> playPhrase (SynthEngine& engine)
{
    std::vector<float> left (kBlock), right (kBlock), heard;
    float* channels[] = { left.data(), right.data() };
    for (int block = 0; block < 40; ++block)
    {
        // Chord on at block 0, off at block 20, then 20 more blocks of release; each block is
        // stored as left then right.
        if (block == 0)
            for (const int note : { 48, 55, 64 })
                engine.noteOn (1, note, 0.7f);
        if (block == 20)
            for (const int note : { 48, 55, 64 })
                engine.noteOff (1, note);
        engine.render (channels, 2, kBlock);
        heard.insert (heard.end(), left.begin(), left.end());
        heard.insert (heard.end(), right.begin(), right.end());
    }
    return heard;
}

std::ptrdiff_t firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    const auto [x, y] = std::mismatch (a.begin(), a.end(), b.begin(), b.end());
    // Returns the index of the first differing sample, or -1 only when both vectors match in full;
    // if one is a prefix of the other, the shorter length is returned.
    return x == a.end() && y == b.end() ? -1 : x - a.begin();
}
} // namespace

// After any playing, a reset leaves the engine sounding exactly as a new one
// prepared alike, sample for sample, and allocates nothing: voices, the
// pedal, controllers, the arpeggiator's random steps, the global LFOs and
// sample and hold, strings, filters and every effect's tail start afresh.
TEST (SynthEngineReset, SoundsAsANewEngineWhateverPlayedBefore)
{
    using P = ParamID;
    // Each sound keeps a different part of the engine busy, so a reset that skips any of that
    // state shows up as a differing sample.
    const ResetSound sounds[] = {
        { "every effect on, with long tails",
          { { P::delay_bypass, 0.0f }, { P::delay_mix, 0.6f }, { P::delay_feedback, 0.9f }, { P::delay_time_l, 0.05f },
            { P::delay_time_r, 0.07f }, { P::reverb_bypass, 0.0f }, { P::reverb_mix, 0.6f }, { P::reverb_size, 0.95f },
            { P::chorus_bypass, 0.0f }, { P::chorus_mix, 0.5f }, { P::eq_bypass, 0.0f }, { P::eq_low_gain, 9.0f },
            { P::eq_high_gain, -6.0f }, { P::mbsat_bypass, 0.0f }, { P::mbsat_mix, 0.8f }, { P::mbsat_low_drive, 0.7f },
            { P::autofilter_bypass, 0.0f }, { P::autofilter_rate, 3.0f }, { P::dist_bypass, 0.0f }, { P::dist_drive, 0.6f } },
          {} },
        { "a random arpeggio", { { P::arp_enabled, 1.0f }, { P::arp_pattern, 3.0f }, { P::arp_rate, 4.0f }, { P::arp_octaves, 3.0f } }, {} },
        { "a plucked string, a comb filter, noise, sub and glide",
          { { P::osc1_mode, 2.0f }, { P::osc2_level, 0.6f }, { P::filt_type, 6.0f }, { P::noise_level, 0.4f }, { P::sub_level, 0.5f },
            { P::pick_attack, 0.8f }, { P::glide_time, 0.2f } },
          {} },
        { "free-running and per-voice modulation",
          { { P::lfo1_depth, 1.0f }, { P::lfo1_rate, 7.0f }, { P::lfo2_depth, 1.0f }, { P::lfo2_rate, 3.0f }, { P::lfo2_shape, 5.0f },
            { P::lfo2_mode, 1.0f } },
          { { ModSourceID::lfo1, index (P::filt_cutoff), 0.8f, ModScope::global, false },
            { ModSourceID::sample_and_hold, index (P::osc1_wt_pos), 0.9f, ModScope::global, false },
            { ModSourceID::lfo2, index (P::osc1_pan), 0.7f, ModScope::per_voice, false },
            { ModSourceID::mod_wheel, index (P::osc1_detune), 0.5f, ModScope::global, false } } },
    };
    for (const auto& sound : sounds)
    {
        SCOPED_TRACE (sound.what);
        auto fresh = std::make_unique<SynthEngine>(), used = std::make_unique<SynthEngine>();
        // Both engines get identical preparation, parameters and routings, so after reset any
        // difference can only come from state the used engine kept.
        for (auto* engine : { fresh.get(), used.get() })
        {
            engine->prepare (kRate, kBlock);
            engine->setParameters (sound.values);
            engine->modMatrix().replaceRoutings (sound.routings);
        }
        playAndLeaveRinging (*used);
        {
            test::ScopedAllocationCounter allocations;
            // Only the reset is counted, not the playing before it.
            used->reset();
            EXPECT_EQ (allocations.count(), 0u);
        }
        // Both engines play the same phrase; -1 means every sample of both channels matched.
        EXPECT_EQ (firstDifference (playPhrase (*used), playPhrase (*fresh)), -1) << "the first sample that differs";
    }
}
