// plumora-render on the MIDI files kept in tests/tools/data/midi (the
// midi_file fuzzer starts from them too): each with the status and message
// it must give, or the sound it must make, measured in the written WAV.

#include "RendererFixture.h"
#include "RenderOptions.h"

#include <vector>

using plumora::test::RendererFixture;

namespace
{
const juce::File kMidiFiles = juce::File (PLUMORA_TEST_SOURCE_DIR).getChildFile ("tools/data/midi");

struct MidiFixture : RendererFixture
{
    plumora::test::Command play (const char* midiFile, const char* wav, juce::StringArray more = {})
    {
        juce::StringArray arguments { "--preset-file", preset.getFullPathName(), "--midi", kMidiFiles.getChildFile (midiFile).getFullPathName(),
                                      "--out", path (wav) };
        arguments.addArray (more);
        return run (arguments);
    }
};

float peakOf (const juce::AudioBuffer<float>& audio, int start, int end)
{
    return juce::jmax (audio.getMagnitude (0, start, end - start), audio.getMagnitude (1, start, end - start));
}
} // namespace

TEST_F (MidiFixture, RefusesFilesThatWouldPlayWrongWithOneLine)
{
    struct Case
    {
        const char* file;
        const char* message;
    };
    const std::vector<Case> cases {
        { "division-zero.mid", "division-zero.mid' has a division of 0 ticks per quarter note, so its times mean nothing" },
        { "tempo-zero.mid", "tempo-zero.mid' sets a tempo of 0 microseconds per quarter note (track 1, byte 22)" },
        { "meta-past-track.mid", "meta-past-track.mid' has a meta event that runs past the end of its track (track 1, byte 22)" },
        // Its last note ends 2^28 - 1 ticks on: 388 hours.
        { "huge-delta.mid", "huge-delta.mid' plays for 388.4 hours; a render is at most 20.0 minutes long, tail included" },
        { "delta-five-bytes.mid", "has a delta time longer than four bytes (track 1, byte 22)" },
        { "type-2.mid", "is a MIDI file of type 2 (independent patterns); types 0 and 1 are played" },
        { "data-without-status.mid", "has the data byte 0x45 with no status byte before it (track 1, byte 22)" },
        { "system-status-byte.mid", "has the status byte 0xF4, which no MIDI file holds (track 1, byte 22)" },
        { "no-track.mid", "no-track.mid' holds no track" },
    };
    for (const auto& c : cases)
    {
        const auto result = play (c.file, "refused.wav");
        EXPECT_EQ (result.status, 2) << c.file;
        EXPECT_TRUE (juce::String (result.err).startsWith ("plumora-render: '")) << result.err;
        EXPECT_TRUE (juce::String (result.err).contains (c.message)) << result.err;
        EXPECT_FALSE (juce::String (result.err).trimEnd().containsChar ('\n')) << "one line: " << result.err;
        EXPECT_TRUE (result.out.empty()) << result.out;
    }
    EXPECT_FALSE (folder.getChildFile ("refused.wav").exists());
    for (const char* said : { "a division or tempo\n                       of 0", "a million messages", "lasts at most 20 minutes" })
        EXPECT_TRUE (plumora::render::usageText().contains (said)) << "--help says: " << said;
}

// More channel messages than the renderer plays (a million), all in one tick.
TEST_F (MidiFixture, RefusesMoreThanAMillionMessages)
{
    juce::MemoryOutputStream track;
    for (int i = 0; i <= 1'000'000; ++i)
        track.write (i == 0 ? "\x00\x90\x40\x64" : "\x00\x40\x00", i == 0 ? 4 : 3); // running status
    juce::MemoryOutputStream file;
    file.write ("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk", 18);
    file.writeIntBigEndian (static_cast<int> (track.getDataSize()));
    file << track.getMemoryBlock();
    const auto midi = folder.getChildFile ("million.mid");
    ASSERT_TRUE (midi.replaceWithData (file.getData(), file.getDataSize()));

    const auto result = run ({ "--preset-file", preset.getFullPathName(), "--midi", midi.getFullPathName(), "--out", path ("million.wav") });
    EXPECT_EQ (result.status, 2);
    EXPECT_EQ (juce::String (result.err).trimEnd(), "plumora-render: '" + midi.getFullPathName()
                                                         + "' holds more than 1000000 channel messages; the renderer plays at most that many");
}

// What players accept plays, with a warning line each: a track cut short by
// the end of the file, a first tempo past the play head's range.
TEST_F (MidiFixture, PlaysWhatPlayersAcceptAndWarns)
{
    struct Case
    {
        const char* file;
        double lastEvent;
        const char* warning;
    };
    for (const auto& c : { Case { "cut-short.mid", 0.5, "cut-short.mid': track 2 is cut short by the end of the file; it plays up to its last whole event" },
                           Case { "tempo-past-play-head.mid", 1.0e-6, "tempo-past-play-head.mid': its first tempo, 60000000.0 BPM, is past the play head's range; "
                                                              "the play head runs at 999 BPM (the notes keep the file's timing)" } })
    {
        const auto result = play (c.file, "warned.wav", { "--tail", "0.2" });
        EXPECT_EQ (result.status, 0) << result.err;
        EXPECT_TRUE (juce::String (result.err).startsWith ("plumora-render: warning: '")) << result.err;
        EXPECT_TRUE (juce::String (result.err).contains (c.warning)) << result.err;
        EXPECT_TRUE (juce::String (result.out).startsWith ("Rendered ")) << result.out;
        EXPECT_EQ (readWav (folder.getChildFile ("warned.wav")).getNumSamples(), static_cast<int> (std::ceil ((c.lastEvent + 0.2) * 48000)));
    }
}

// Each of 64 notes switched on and off in one tick is released: the render
// is silent after the preset's 0.1 s release. (Read with the note-offs of a
// tick moved before its note-ons, 32 of them kept sounding to the end.)
TEST_F (MidiFixture, NotesOnAndOffInOneTickAreReleased)
{
    const auto result = play ("one-tick-pairs.mid", "pairs.wav", { "--tail", "1" });
    ASSERT_EQ (result.status, 0) << result.err;
    const auto audio = readWav (folder.getChildFile ("pairs.wav"));
    ASSERT_EQ (audio.getNumSamples(), static_cast<int> (std::ceil ((1.0 + 1.0 / 192.0) * 48000)));
    EXPECT_LT (peakOf (audio, audio.getNumSamples() - 9600, audio.getNumSamples()), 1.0e-4f);
}

// SMPTE time: 25 frames of 40 ticks, the note at tick 1000 starts at 1 s.
// A RIFF "RMID" file plays as the standard file inside it.
TEST_F (MidiFixture, PlaysSmpteTimeAndRiffWrappedFiles)
{
    ASSERT_EQ (play ("smpte-25.mid", "smpte.wav", { "--tail", "0.1" }).status, 0);
    const auto audio = readWav (folder.getChildFile ("smpte.wav"));
    int onset = 0;
    while (onset < audio.getNumSamples() && std::abs (audio.getSample (0, onset)) < 1e-4f)
        ++onset;
    EXPECT_NEAR (onset, 48000, 512) << "within the block that holds 1 s";

    ASSERT_EQ (play ("tempo-map.mid", "plain.wav", { "--tail", "0.1" }).status, 0);
    ASSERT_EQ (play ("tempo-map-rmid.mid", "riff.wav", { "--tail", "0.1" }).status, 0);
    juce::MemoryBlock plain, riff;
    folder.getChildFile ("plain.wav").loadFileAsData (plain);
    folder.getChildFile ("riff.wav").loadFileAsData (riff);
    EXPECT_EQ (plain, riff);
    EXPECT_GT (plain.getSize(), 48000u * 3 * 2) << "1.85 s of 24-bit stereo";
}
