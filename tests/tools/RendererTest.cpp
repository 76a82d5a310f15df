// plumora-render end to end: real files in a temporary folder, the rendered
// WAV read back and measured, every error path's status and message.

#include "RendererFixture.h"
#include "RenderOptions.h"
#include "Performance.h"
#include "support/PitchProbe.h"

#include "dsp/UserWavetable.h"
#include "presets/EmbeddedWavetable.h"
#include "presets/PresetDocument.h"
#include "support/Spectrum.h"
#include "support/WavFiles.h"

#include <juce_graphics/juce_graphics.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace plumora;
using plumora::test::RendererFixture;

// A demo render with a PNG, then again without one. The equal WAV bytes show that drawing the
// picture leaves the audio alone and that the render has no random input.
TEST_F (RendererFixture, RendersTheDemoDeterministicallyAndReportsIt)
{
    const auto first = run ({ "--preset-file", preset.getFullPathName(), "--out", path ("a.wav"), "--png", path ("a.png"), "--tail", "0.5" });
    ASSERT_EQ (first.status, 0) << first.err;
    // 8.50 s is 16 beats at 0.5 s each, plus the 0.5 s tail.
    EXPECT_TRUE (juce::String (first.out).startsWith ("Rendered 8.50 s of 'Render Test' to ")) << first.out;
    EXPECT_TRUE (juce::String (first.out).contains ("peak ") && juce::String (first.out).contains ("x real time"));

    const auto audio = readWav (folder.getChildFile ("a.wav"));
    // 48000 × 17 / 2 = 408000 samples, which is 8.5 s at 48 kHz, the same length the report
    // states.
    EXPECT_EQ (audio.getNumSamples(), 48000 * 17 / 2); // four bars at 120 BPM and the tail
    // An RMS above 0.005 shows sound was rendered, and a peak below 1.0 shows no sample reached
    // full scale.
    EXPECT_GT (audio.getRMSLevel (0, 0, audio.getNumSamples()), 0.005f);
    EXPECT_LT (audio.getMagnitude (0, audio.getNumSamples()), 1.0f);

    ASSERT_EQ (run ({ "--preset-file", preset.getFullPathName(), "--out", path ("b.wav"), "--tail", "0.5" }).status, 0);
    juce::MemoryBlock a, b;
    folder.getChildFile ("a.wav").loadFileAsData (a);
    folder.getChildFile ("b.wav").loadFileAsData (b);
    EXPECT_EQ (a, b) << "the same arguments give the same file, bit for bit";

    // Only the picture's size is checked: 1200 by 600 pixels.
    const auto picture = juce::ImageFileFormat::loadFrom (folder.getChildFile ("a.png"));
    EXPECT_EQ (picture.getWidth(), 1200);
    EXPECT_EQ (picture.getHeight(), 600);
}

TEST_F (RendererFixture, MidiFilesPlayOnTheirTempoMap)
{
    // One beat at 60 BPM, then 120 BPM: a note at beat 2 starts at 1.5 s.
    juce::MidiMessageSequence track;
    // 1,000,000 microseconds a quarter is 60 BPM. The change to 500,000 at tick 960, one beat in,
    // makes it 120 BPM.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (1000000), 0);
    track.addEvent (juce::MidiMessage::tempoMetaEvent (500000), 960);
    // Tick 1920 is beat 2: the first beat takes 1.0 s at 60 BPM and the second 0.5 s at 120 BPM,
    // so the note starts at 1.5 s.
    track.addEvent (juce::MidiMessage::noteOn (3, 60, 0.9f), 1920);
    // 480 ticks is half a beat at 120 BPM, 0.25 s, so the note ends at 1.75 s.
    track.addEvent (juce::MidiMessage::noteOff (3, 60), 2400);
    const auto file = writeMidi (track, "tempo.mid");

    // With no tempo given, the performance takes the file's first tempo, not the later one.
    const auto performance = render::loadMidiFile (file, std::nullopt);
    EXPECT_NEAR (performance.tempo, 60.0, 1e-6) << "the first tempo drives the play head";

    ASSERT_EQ (run ({ "--preset-file", preset.getFullPathName(), "--midi", file.getFullPathName(), "--out", path ("m.wav"), "--tail", "0.2" }).status, 0);
    const auto audio = readWav (folder.getChildFile ("m.wav"));
    // The onset is the first sample whose magnitude reaches 1e-4, so 1.5 s × 48000 = 72000 is
    // expected.
    int onset = 0;
    while (onset < audio.getNumSamples() && std::abs (audio.getSample (0, onset)) < 1e-4f)
        ++onset;
    EXPECT_NEAR (onset, 72000, 512) << "within the block that holds 1.5 s";
    // The note-off at 1.75 s plus the 0.2 s tail gives ceil(1.95 × 48000) = 93600 samples.
    EXPECT_EQ (audio.getNumSamples(), static_cast<int> (std::ceil ((1.75 + 0.2) * 48000)));
}

TEST_F (RendererFixture, SampleFormatsFollowBits)
{
    for (const int bits : { 16, 24, 32 })
    {
        // Every pass writes over the same bits.wav and opens a new reader for it.
        const auto out = path ("bits.wav");
        ASSERT_EQ (run ({ "--preset-file", preset.getFullPathName(), "--out", out, "--bits", juce::String (bits), "--tail", "0" }).status, 0);
        const auto reader = openWav (juce::File (out));
        EXPECT_EQ (static_cast<int> (reader->bitsPerSample), bits);
        // Only 32 bits is written as floating point; 16 and 24 bits are integer samples.
        EXPECT_EQ (reader->usesFloatingPointData, bits == 32);
        EXPECT_EQ (reader->sampleRate, 48000.0);
    }
}

// A bad command line: the words to add after the fixture's preset, and the text its one-line error
// must contain.
struct ErrorCase
{
    std::vector<const char*> arguments;
    const char* message;
};

TEST_F (RendererFixture, BadInputFailsWithOneLineAndStatusTwo)
{
    folder.getChildFile ("garbage.mid").replaceWithText ("this is not MIDI");
    folder.getChildFile ("garbage.pmpreset").replaceWithText ("{ not json");
    // Known contents are written here and compared again after every case has run.
    const auto existingOut = folder.getChildFile ("keep.wav");
    existingOut.replaceWithText ("old contents");

    // The cases show the messages: a missing value or an empty value gives the same text as a
    // wrong word, and an out-of-range value such as 1e9 or -5 gives the same "needs a number"
    // text.
    const std::vector<ErrorCase> cases {
        { { "--frobnicate" }, "unknown option '--frobnicate'" },
        { { "--bits", "12" }, "--bits must be 16, 24 or 32" },
        { { "--quality", "ultra" }, "--quality must be normal or high" },
        { { "--quality", "" }, "--quality must be normal or high" },
        { { "--quality" }, "--quality must be normal or high" },
        { { "--sample-rate", "fast" }, "--sample-rate needs a number" },
        { { "--sample-rate", "1e9" }, "--sample-rate needs a number" },
        { { "--block", "0" }, "--block needs a whole number" },
        { { "--block", "2.5" }, "--block needs a whole number" },
        { { "--tempo", "-5" }, "--tempo needs a number" },
        { { "--tempo", "nan" }, "--tempo needs a number" },
        { { "--tail" }, "--tail needs a number" },
        { { "--out" }, "--out needs a file path" },
        { { "--preset", "Nope At All" }, "no preset named 'Nope At All'" },
        { { "--preset-file", "garbage.pmpreset" }, "is not a readable preset file" },
        { { "--midi", "missing.mid" }, "cannot read MIDI file" },
        { { "--midi", "garbage.mid" }, "is not a standard MIDI file" },
        { { "--out", "no/such/folder/x.wav" }, "its folder does not exist" },
        { { "--out", "." }, "is a folder" },
    };

    for (const auto& c : cases)
    {
        // A valid sound first, so each case fails for its own reason.
        juce::StringArray arguments;
        // Cases that test a preset option give their own preset instead of the fixture's.
        const juce::String firstFlag (c.arguments[0]);
        if (firstFlag != "--preset-file" && firstFlag != "--preset")
            arguments.addArray ({ "--preset-file", preset.getFullPathName() });
        for (const auto* a : c.arguments)
        {
            const juce::String argument (a);
            // Words ending in .mid or .pmpreset, words holding '/', and "." become full paths in
            // the temporary folder. So "." names the folder itself, and no/such/folder/x.wav lies
            // under a folder that does not exist.
            arguments.add (argument.endsWith (".mid") || argument.endsWith (".pmpreset") || argument.contains ("/") || argument == "."
                               ? folder.getChildFile (argument).getFullPathName() : argument);
        }

        const auto result = run (arguments);
        EXPECT_EQ (result.status, 2) << c.message;
        EXPECT_TRUE (juce::String (result.err).startsWith ("plumora-render: ")) << result.err;
        EXPECT_TRUE (juce::String (result.err).contains (c.message)) << result.err;
        // trimEnd drops the final newline, so any '\n' that remains would mean a second line.
        EXPECT_EQ (juce::String (result.err).trimEnd().containsChar ('\n'), false) << "one line: " << result.err;
    }
    EXPECT_EQ (existingOut.loadFileAsString(), "old contents");
    // The failing --out no/such/folder/x.wav must not create the folder "no".
    EXPECT_FALSE (folder.getChildFile ("no").exists()) << "no partial output";
}

// --quality picks the processor's render quality (normal unless asked): the
// report reads it back from the engine that rendered, and High renders
// other samples than Normal, which the default renders.
TEST_F (RendererFixture, QualityOptionReachesTheEngineThatRenders)
{
    EXPECT_EQ (render::parseOptions ({}).options.quality, RenderQuality::Normal);
    // The quality word is read without regard to case.
    for (const char* word : { "high", "HIGH", "High" })
        EXPECT_EQ (render::parseOptions ({ "--quality", word }).options.quality, RenderQuality::High) << word;
    EXPECT_EQ (render::parseOptions ({ "--quality", "high", "--quality", "normal" }).options.quality, RenderQuality::Normal) << "the last one counts";
    EXPECT_TRUE (render::usageText().contains ("--quality normal|high"));

    struct Case
    {
        juce::StringArray arguments;
        const char* file;
        const char* reported;
    };
    // Three renders: no flag, normal and high. Each report ends with the quality the engine used.
    for (const auto& c : { Case { {}, "default.wav", "normal quality" }, Case { { "--quality", "normal" }, "normal.wav", "normal quality" },
                           Case { { "--quality", "high" }, "high.wav", "high quality" } })
    {
        juce::StringArray all { "--preset-file", preset.getFullPathName(), "--out", path (c.file), "--tail", "0" };
        all.addArray (c.arguments);
        const auto result = run (all);
        ASSERT_EQ (result.status, 0) << result.err;
        // trimEnd removes the trailing newline, so endsWith checks the report's last words.
        EXPECT_TRUE (juce::String (result.out).trimEnd().endsWith (c.reported)) << result.out;
    }
    juce::MemoryBlock byDefault, normal, high;
    folder.getChildFile ("default.wav").loadFileAsData (byDefault);
    folder.getChildFile ("normal.wav").loadFileAsData (normal);
    folder.getChildFile ("high.wav").loadFileAsData (high);
    // Leaving out --quality gives the same bytes as normal, and high must give other bytes.
    EXPECT_EQ (byDefault, normal);
    EXPECT_NE (high, normal) << "--quality high rendered as Normal does";
}

TEST_F (RendererFixture, SuggestsTheClosestPresetNames)
{
    // A misspelled query is matched against four names. Exactly three come back, with First Light
    // at the front.
    const auto closest = render::closestNames ("frist lihgt", { "Warm Pad", "First Light", "First Light KS", "Reese Bass" });
    ASSERT_EQ (closest.size(), 3);
    EXPECT_EQ (closest[0], "First Light");
}

// Runs the built executable as a child process, so the exit status and the output are what a shell
// would see.
TEST (RendererProgram, RunsAsAProcessWithItsExitStatus)
{
    juce::ChildProcess process;
    // wantStdErr reads only standard error, where the error line goes.
    ASSERT_TRUE (process.start (juce::StringArray { PLUMORA_RENDER_EXECUTABLE, "--bits", "7" }, juce::ChildProcess::wantStdErr));
    const auto text = process.readAllProcessOutput();
    ASSERT_TRUE (process.waitForProcessToFinish (30000));
    EXPECT_EQ (process.getExitCode(), 2u);
    EXPECT_TRUE (text.contains ("--bits must be 16, 24 or 32")) << text;

    juce::ChildProcess badQuality;
    ASSERT_TRUE (badQuality.start (juce::StringArray { PLUMORA_RENDER_EXECUTABLE, "--quality", "ultra" }, juce::ChildProcess::wantStdErr));
    const auto qualityText = badQuality.readAllProcessOutput();
    ASSERT_TRUE (badQuality.waitForProcessToFinish (30000));
    EXPECT_EQ (badQuality.getExitCode(), 2u);
    // The whole of standard error is one line with its newline, and nothing else.
    EXPECT_EQ (qualityText, "plumora-render: --quality must be normal or high\n") << "one line";

    juce::ChildProcess listing;
    ASSERT_TRUE (listing.start (juce::StringArray { PLUMORA_RENDER_EXECUTABLE, "--list-presets" }));
    // The output is read and thrown away; only the exit status is checked.
    listing.readAllProcessOutput();
    ASSERT_TRUE (listing.waitForProcessToFinish (30000));
    EXPECT_EQ (listing.getExitCode(), 0u);
}

// --tuning and --keymap retune the render: one held note, measured in the
// written file; a file that does not read fails with its line.
TEST_F (RendererFixture, TuningFlagsRetuneTheRenderedNotes)
{
    // One unison voice, no second oscillator, sub or noise, no filter, full sustain and no
    // effects, so the measured pitch is the plain tone of one oscillator.
    const auto plain = folder.getChildFile ("plain.pmpreset");
    plain.replaceWithText (R"({"name": "Plain", "scope": "complete", "parameters": {"osc1_unison": 1, "osc1_drift_amt": 0, "osc2_level": 0,)"
                           R"( "sub_level": 0, "noise_level": 0, "filt_type": 0, "amp_sustain": 1, "chorus_bypass": 1, "reverb_bypass": 1,)"
                           R"( "delay_bypass": 1}})");
    juce::MidiMessageSequence track;
    // Key 69, held for 960 ticks, one quarter at the 960 ticks a quarter set below.
    track.addEvent (juce::MidiMessage::noteOn (1, 69, 0.8f), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 69), 960.0);
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (960);
    midi.addTrack (track);
    {
        juce::FileOutputStream stream (folder.getChildFile ("a4.mid"));
        ASSERT_TRUE (midi.writeTo (stream));
    }
    // A Scala scale with one degree of 63.157895 cents, which is 1200 / 19, so each key is one
    // nineteenth of an octave above the last.
    folder.getChildFile ("19edo.scl").replaceWithText ("19-EDO\n1\n63.157895\n");
    // A linear Scala keyboard map: no mapping entries, keys 0 to 127, middle key 60, reference key
    // 69 at 432 Hz.
    folder.getChildFile ("a432.kbm").replaceWithText ("0\n0\n127\n60\n69\n432\n0\n");
    folder.getChildFile ("broken.scl").replaceWithText ("Broken\n2\n3/2\n");

    const auto pitchOf = [this] (juce::StringArray tuning, const char* out, double guessHz) -> double
    {
        juce::StringArray arguments { "--preset-file", folder.getChildFile ("plain.pmpreset").getFullPathName(), "--midi",
                                      path ("a4.mid"), "--out", path (out), "--tail", "0", "--bits", "32" };
        arguments.addArray (tuning);
        const auto result = run (arguments);
        EXPECT_EQ (result.status, 0) << result.err;
        const auto audio = readWav (folder.getChildFile (out));
        const std::vector<float> left (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples());
        // The frequency is refined over the note without its first and last 4800 samples, 0.1 s at
        // each end, so the onset and the cut do not skew it.
        return test::refinedFrequency (left, 48000.0, guessHz, 4800, left.size() - 4800);
    };
    EXPECT_NEAR (test::centsOff (pitchOf ({}, "equal.wav", 440.0), 440.0), 0.0, 0.5);
    EXPECT_NEAR (test::centsOff (pitchOf ({ "--keymap", path ("a432.kbm") }, "a432.wav", 432.0), 432.0), 0.0, 0.5);
    // Key 60 keeps 261.6255653 Hz, and A4 lies 9 steps of 1200/19 cents above it: 261.63 ×
    // 2^(9/19) ≈ 363.3 Hz.
    const double nineteenA4 = 261.6255653 * std::exp2 (9.0 / 19.0);
    EXPECT_NEAR (test::centsOff (pitchOf ({ "--tuning", path ("19edo.scl") }, "19.wav", nineteenA4), nineteenA4), 0.0, 0.5);

    const auto reported = run ({ "--preset-file", plain.getFullPathName(), "--out", path ("r.wav"), "--tail", "0", "--tuning",
                                 path ("19edo.scl"), "--keymap", path ("a432.kbm") });
    // The report names the scale and the map by their file names without extensions, joined by " +
    // ".
    EXPECT_TRUE (juce::String (reported.out).contains ("Tuning: 19edo + a432")) << reported.out;

    struct Case { juce::StringArray arguments; const char* message; };
    // Each expected error is the whole line, compared exactly after the newline is trimmed. It
    // names the file without its folder.
    for (const auto& c : { Case { { "--tuning", path ("broken.scl") }, "plumora-render: broken.scl: line 4: the file ends after 1 of 2 pitches" },
                           Case { { "--keymap", path ("missing.kbm") }, "plumora-render: missing.kbm: no such file" },
                           Case { { "--tuning" }, "plumora-render: --tuning needs a file path" } })
    {
        juce::StringArray arguments { "--preset-file", plain.getFullPathName(), "--out", path ("bad.wav") };
        arguments.addArray (c.arguments);
        const auto result = run (arguments);
        EXPECT_EQ (result.status, 2);
        EXPECT_EQ (juce::String (result.err).trimEnd(), c.message);
    }
    // None of the three failing runs wrote bad.wav.
    EXPECT_FALSE (folder.getChildFile ("bad.wav").exists());
    EXPECT_TRUE (render::usageText().contains ("--tuning FILE.scl") && render::usageText().contains ("--keymap FILE.kbm"));
}

// A preset that carries a table made from the user's file plays it: the
// table holds only the third harmonic, so A3 sounds at 660 Hz (the default
// table a reader without the samples would play sounds at 220 Hz). Damaged
// samples play the default table and say so.
TEST_F (RendererFixture, PlaysPresetsWithImportedTables)
{
    WavetableCycles cycles;
    // One 2048-sample cycle holding only the third harmonic, at amplitude 1.
    cycles.frames.push_back (test::harmonicCycle (2048, { 0.0, 0.0, 1.0 }));
    cycles.contentHash = UserWavetable::contentHash (cycles.frames);

    PresetDocument document;
    document.name = "Third Harmonic";
    document.wavetable1 = "user:third";
    // The table is stored inside the preset under the name "third", and oscillator 1 refers to it
    // as "user:third".
    document.wavetable1Data = EmbeddedWavetable::encode ("third", cycles);
    for (const auto& [id, value] : std::initializer_list<std::pair<const char*, float>> {
             { "osc2_level", 0.0f }, { "sub_level", 0.0f }, { "noise_level", 0.0f }, { "osc1_drift_amt", 0.0f }, { "filt_type", 0.0f },
             { "reverb_bypass", 1.0f }, { "delay_bypass", 1.0f }, { "chorus_bypass", 1.0f }, { "pick_attack", 0.0f } })
        document.parameters.emplace_back (id, value);
    const auto presetFile = folder.getChildFile ("third.pmpreset");
    ASSERT_TRUE (writePresetFile (document, presetFile));

    juce::MidiMessageSequence track;
    // Key 57 is A3, 220 Hz, so the third harmonic of the table sounds at 660 Hz.
    track.addEvent (juce::MidiMessage::noteOn (1, 57, 0.9f), 0);
    track.addEvent (juce::MidiMessage::noteOff (1, 57), 960);
    const auto midiFile = writeMidi (track, "a3.mid");

    const auto dominantOf = [this] (const juce::File& wav)
    {
        const auto audio = readWav (wav);
        // 16384 samples from 0.1 s in, inside the held note.
        std::vector<float> held (audio.getReadPointer (0) + 4800, audio.getReadPointer (0) + 4800 + 16384);
        return test::dominantFrequency (held, 48000.0);
    };
    const auto played = run ({ "--preset-file", presetFile.getFullPathName(), "--midi", midiFile.getFullPathName(), "--out", path ("third.wav"), "--tail", "0" });
    ASSERT_EQ (played.status, 0) << played.err;
    // No warning is printed when the embedded table is intact.
    EXPECT_TRUE (played.err.empty()) << played.err;
    EXPECT_NEAR (dominantOf (folder.getChildFile ("third.wav")), 660.0, 3.0);

    // An empty var takes the samples out of the preset while it still names "user:third".
    document.wavetable1Data = juce::var();
    ASSERT_TRUE (writePresetFile (document, presetFile));
    const auto fallback = run ({ "--preset-file", presetFile.getFullPathName(), "--midi", midiFile.getFullPathName(), "--out", path ("fallback.wav"), "--tail", "0" });
    ASSERT_EQ (fallback.status, 0) << fallback.err;
    EXPECT_TRUE (juce::String (fallback.err).contains ("\"third\" could not be loaded")) << fallback.err;
    EXPECT_NEAR (dominantOf (folder.getChildFile ("fallback.wav")), 220.0, 3.0);
}

// Tuning files as editors and users leave them, through the renderer: each
// plays key 61 at the pitch it means, or is refused in one line that names
// the file, the line and the reason. A preset carrying the same texts gets
// the same verdict in its load warning.
TEST_F (RendererFixture, TuningFilesPlayAsMeantOrAreRefusedWithTheReason)
{
    const auto plain = folder.getChildFile ("plain.pmpreset");
    plain.replaceWithText (R"({"name": "Plain", "scope": "complete", "parameters": {"osc1_unison": 1, "osc1_drift_amt": 0, "osc2_level": 0,)"
                           R"( "sub_level": 0, "noise_level": 0, "filt_type": 0, "amp_sustain": 1, "chorus_bypass": 1, "reverb_bypass": 1,)"
                           R"( "delay_bypass": 1}})");
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 61, 0.8f), 0.0);
    track.addEvent (juce::MidiMessage::noteOff (1, 61), 960.0);
    const auto key61 = writeMidi (track, "key61.mid");

    // A full 19-EDO scale: 18 steps of 1200 × step / 19 cents written to five decimals, then a 2/1
    // octave.
    std::string nineteen = "! 19edo\n19-EDO\n19\n";
    for (int step = 1; step < 19; ++step)
        nineteen += juce::String (1200.0 * step / 19.0, 5).toStdString() + "\n";
    nineteen += "2/1\n";
    // Every line feed becomes a carriage return, so the lines end in CR alone.
    std::string crOnly = nineteen;
    std::replace (crOnly.begin(), crOnly.end(), '\n', '\r');
    // A little-endian byte order mark, then each ASCII byte followed by a zero byte: the same text
    // in UTF-16.
    std::string utf16 = "\xFF\xFE";
    for (const char c : nineteen)
        utf16 += std::string { c, '\0' };
    // Builds the JSON of a complete plain-sine preset. Going by the cases, the tuning holds the
    // scale text, the scale's file name, the map text and the map's file name.
    const auto presetWith = [] (const char* name, TuningFiles tuning)
    {
        PresetDocument document;
        document.name = name;
        document.scope = PresetScope::complete;
        document.parameters = { { "osc1_unison", 1.0f }, { "osc1_drift_amt", 0.0f }, { "osc2_level", 0.0f }, { "sub_level", 0.0f },
                                { "noise_level", 0.0f }, { "filt_type", 0.0f }, { "amp_sustain", 1.0f }, { "chorus_bypass", 1.0f },
                                { "reverb_bypass", 1.0f }, { "delay_bypass", 1.0f } };
        document.tuning = std::move (tuning);
        return presetToJson (document).toStdString();
    };
    // A linear map whose sixth line puts the reference frequency at 1e308 Hz.
    const std::string farReference = "0\n0\n127\n60\n69\n1e308\n0\n";

    // Key 61 is one 19-EDO step above 261.6256 Hz: × 2^(1/19) gives 271.35 Hz, against 277.18 Hz
    // in 12-TET.
    constexpr double kNineteenKey61 = 271.3502, kEqualKey61 = 277.1826;
    const std::string aFolder = "(a folder)";
    struct Case { const char* file; std::string bytes; const char* flag; int status; const char* said; double hz; };
    // In wide.scl each step is 3000 cents, so key 61 plays 261.6256 × 2^2.5 ≈ 1479.98 Hz. Most of
    // the other keys fall outside 8 Hz to 20 kHz.
    const Case cases[] = {
        // Read as without the mark or with LF line ends.
        { "marked.scl", "\xEF\xBB\xBF" + nineteen, "--tuning", 0, "Tuning: marked\n", kNineteenKey61 },
        { "cr-only.scl", crOnly, "--tuning", 0, "Tuning: cr-only\n", kNineteenKey61 },
        { "marked.pmpreset", presetWith ("Marked", { "\xEF\xBB\xBF" + nineteen, "19edo.scl", "", "" }), "--preset-file", 0, "Tuning: 19edo\n", kNineteenKey61 },
        // Plays, and says how many keys the scale puts out of hearing.
        { "wide.scl", "Wide\n1\n3000.0\n", "--tuning", 0, "Tuning: wide (123 keys fall outside 8 Hz to 20 kHz and stay silent)", 1479.98 },
        // Refused: values that could only sound out of hearing.
        { "far.kbm", farReference, "--keymap", 2, "plumora-render: far.kbm: line 6: the reference frequency 1e308 Hz is outside 8 Hz to 20 kHz, where keys sound\n", 0.0 },
        { "near.kbm", "0\n0\n127\n60\n69\n1e-30\n0\n", "--keymap", 2, "near.kbm: line 6: the reference frequency 1e-30 Hz is outside 8 Hz to 20 kHz", 0.0 },
        { "degree-99.kbm", "12\n0\n127\n60\n60\n261.63\n12\n0\n99\n2\n", "--keymap", 2,
          "degree-99.kbm: line 9: degree 99 is too large: the scale has 12 degrees (an entry is 0 to 12, or x)\n", 0.0 },
        { "reference-99.kbm", "12\n0\n127\n60\n69\n440\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n99\n", "--keymap", 2, "reference-99.kbm: line 17: degree 99 is too large", 0.0 },
        { "huge-degree.kbm", "1\n0\n127\n60\n60\n261.63\n1\n99999999999\n", "--keymap", 2, "huge-degree.kbm: line 8: degree 99999999999 is too large", 0.0 },
        { "far-pitch.scl", "Far\n2\n1e308.\n2/1\n", "--tuning", 2, "far-pitch.scl: line 3: pitch \"1e308.\" lies more than 13545 cents from the 1/1", 0.0 },
        // Refused for what the file is.
        { "utf16.scl", utf16, "--tuning", 2, "plumora-render: utf16.scl: is UTF-16 text: save it as UTF-8\n", 0.0 },
        { "scales", aFolder, "--tuning", 2, "' is a folder, not a file\n", 0.0 },
        { "maps", aFolder, "--keymap", 2, "plumora-render: --keymap: '", 0.0 },
        { "presets", aFolder, "--preset-file", 2, "presets' is a folder, not a file", 0.0 },
        { "songs", aFolder, "--midi", 2, "songs' is a folder, not a file", 0.0 },
        // A preset carrying a refused tuning loads its sound in 12-TET and says why.
        { "far.pmpreset", presetWith ("Far", { "", "", farReference, "far.kbm" }), "--preset-file", 0,
          "its tuning could not be read, so the tuning stays as it was: far.kbm: line 6: the reference frequency 1e308 Hz is outside", kEqualKey61 },
    };
    for (const auto& c : cases)
    {
        const auto file = folder.getChildFile (c.file);
        // "(a folder)" marks a case that makes a directory with that name instead of writing a
        // file.
        if (c.bytes == aFolder)
            ASSERT_TRUE (file.createDirectory());
        else
            ASSERT_TRUE (file.replaceWithData (c.bytes.data(), c.bytes.size()));
        const juce::String flag (c.flag);
        const auto out = folder.getChildFile (juce::String (c.file) + ".wav");
        // The flag under test comes first with its file. The preset and the MIDI file are added
        // only when the case is not testing them.
        juce::StringArray arguments { "--out", out.getFullPathName(), "--tail", "0", "--bits", "32", c.flag, file.getFullPathName() };
        if (flag != "--preset-file")
            arguments.addArray ({ "--preset-file", plain.getFullPathName() });
        if (flag != "--midi")
            arguments.addArray ({ "--midi", key61.getFullPathName() });

        const auto result = run (arguments);
        EXPECT_EQ (result.status, c.status) << c.file << ": " << result.err;
        // A tuning report goes to standard output, while warnings and errors go to standard error,
        // so both are searched.
        EXPECT_TRUE (juce::String (result.out + result.err).contains (c.said)) << c.file << ":\n" << result.out << result.err;
        if (c.status != 0)
        {
            EXPECT_FALSE (out.exists()) << c.file;
            continue;
        }
        const auto audio = readWav (out);
        const std::vector<float> left (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples());
        // A coarse peak from 16384 held samples seeds refinedFrequency, which must land within one
        // cent of the expected pitch.
        const auto coarse = test::dominantFrequency (std::vector<float> (left.begin() + 4800, left.begin() + 4800 + 16384), 48000.0);
        EXPECT_NEAR (test::centsOff (test::refinedFrequency (left, 48000.0, coarse, 4800, left.size() - 4800), c.hz), 0.0, 1.0) << c.file;
    }

    // --help says what is refused and why.
    for (const char* said : { "Keys sound from 8 Hz to 20 kHz", "a reference frequency outside that range", "13545 cents",
                              "past the scale's last degree", "UTF-16" })
        EXPECT_TRUE (render::usageText().contains (said)) << said;
}

namespace
{
// A plain sine: one oscillator, no filter, no effects, held at full sustain.
const juce::String kPlainSine (R"("osc1_unison": 1, "osc1_drift_amt": 0, "osc2_level": 0, "sub_level": 0, "noise_level": 0, "filt_type": 0, )"
                               R"("amp_sustain": 1, "chorus_bypass": 1, "reverb_bypass": 1, "delay_bypass": 1, "pick_attack": 0)");

// The demo rendered with a preset of that text: its peak in dBFS, and what
// the renderer wrote to standard error.
float renderedPeak (RendererFixture& fixture, const juce::String& presetText, std::string& err)
{
    // Every call overwrites the same preset file and WAV in the fixture's folder.
    const auto file = fixture.folder.getChildFile ("level.pmpreset");
    file.replaceWithText (presetText);
    // Without --midi this renders the demo; the returned peak is in dBFS, and silence floors it at
    // -150 dB.
    const auto result = fixture.run ({ "--preset-file", file.getFullPathName(), "--out", fixture.path ("level.wav"), "--tail", "0" });
    EXPECT_EQ (result.status, 0) << result.err;
    err = result.err;
    const auto audio = RendererFixture::readWav (fixture.folder.getChildFile ("level.wav"));
    return juce::Decibels::gainToDecibels (audio.getMagnitude (0, 0, audio.getNumSamples()), -150.0f);
}
} // namespace

// A preset value that is no number plays the parameter's default and says
// so on a line of its own. (It used to play as 0, silently: -150 dBFS.)
TEST_F (RendererFixture, PresetValuesThatAreNoNumberPlayTheDefault)
{
    std::string err;
    // osc1_level is absent here, so this peak is the level at its default.
    const float byDefault = renderedPeak (*this, R"({"name": "Sine", "parameters": {)" + kPlainSine + "}}", err);
    ASSERT_GT (byDefault, -30.0f);
    for (const char* literal : { "null", "\"loud\"", "[0.8]" })
    {
        // null, a string and an array each stand where osc1_level expects a number.
        const auto text = R"({"name": "Typed", "parameters": {"osc1_level": )" + juce::String (literal) + ", " + kPlainSine + "}}";
        EXPECT_NEAR (renderedPeak (*this, text, err), byDefault, 0.01f) << literal;
        // The warning names the preset, the parameter, the literal as written and the default it
        // takes.
        EXPECT_EQ (juce::String (err).trimEnd(), "plumora-render: warning: \"Typed\": the value of osc1_level is not a number ("
                                                     + juce::String (literal) + "), so it takes its default, 0.8.");
    }
}

// A table whose stored samples are a thousand times full scale plays at the
// level of the table import made, with a warning. (It used to play at the
// output ceiling, without a word.)
TEST_F (RendererFixture, TablesOverFullScalePlayAtTheLevelImportGives)
{
    WavetableCycles cycles;
    cycles.frames.push_back (test::harmonicCycle (2048, { 1.0 }));
    // Normalised the same way for every gain, so any change in level comes from the gain alone.
    UserWavetable::normaliseLoudness (cycles.frames); // as import leaves it
    const auto presetWithTableAt = [&cycles] (float gain)
    {
        // A scaled copy, with the hash recomputed so it matches the scaled samples.
        auto scaled = cycles;
        for (auto& sample : scaled.frames[0])
            sample *= gain;
        scaled.contentHash = UserWavetable::contentHash (scaled.frames);
        return R"({"name": "Table", "wavetable1": "user:sine", "wavetable1Data": )"
               + juce::JSON::toString (EmbeddedWavetable::encode ("sine", scaled), true) + R"(, "parameters": {)" + kPlainSine + "}}";
    };
    std::string err;
    const float imported = renderedPeak (*this, presetWithTableAt (1.0f), err);
    EXPECT_TRUE (err.empty()) << err;
    ASSERT_GT (imported, -30.0f);
    // A gain of 1000 is +60 dB, since 20 × log10(1000) = 60. The render must still peak within
    // 0.01 dB of the unscaled table.
    EXPECT_NEAR (renderedPeak (*this, presetWithTableAt (1000.0f), err), imported, 0.01f);
    EXPECT_EQ (juce::String (err).trimEnd(), "plumora-render: warning: The wavetable \"sine\": its samples peak at +60.0 dBFS, over full "
                                             "scale, so they were scaled down to peak at 0 dBFS.");
}
