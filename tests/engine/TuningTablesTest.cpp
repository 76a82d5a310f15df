// The Scala readers and the key tables built from them: what a file says,
// what each key then plays, and the messages a malformed file gives.

#include "engine/TuningFiles.h"
#include "engine/Voice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace plumora;

namespace
{
double centsBetween (double hz, double referenceHz) { return 1200.0 * std::log2 (hz / referenceHz); }

const char* const kNineteenEdo = "! 19edo.scl\n!\n19 equal divisions of the octave\n 19\n!\n"
                                 "63.15789\n126.31579\n189.47368\n252.63158\n315.78947\n378.94737\n442.10526\n"
                                 "505.26316\n568.42105\n631.57895\n694.73684\n757.89474\n821.05263\n884.21053\n"
                                 "947.36842\n1010.52632\n1073.68421\n1136.84211\n2/1\n";

// Five-limit just major scale, 1/1 on D, with a white-key mapping that
// leaves the black keys silent and puts A4 (a 3/2 above D) at 440 Hz.
const char* const kJustMajor = "! ji-major.scl\nJust major   ! trailing words are no part of the value\n7\n"
                               "9/8\n5/4 major third\n4/3\n3/2\n5/3\n15/8\n2\n";
const char* const kWhiteKeysFromD = "! d-white.kbm\n12\n0\n127\n62\n69\n440.0\n7\n"
                                    "0\nx\n1\n2\nx\n3\nx\n4\nx\n5\n6\nx\n";

SharedTuning built (const TuningFiles& files)
{
    auto result = buildTuning (files);
    if (auto* message = std::get_if<std::string> (&result))
        ADD_FAILURE() << *message;
    return std::get<SharedTuning> (result);
}

std::string errorOf (const TuningFiles& files)
{
    auto result = buildTuning (files);
    return std::holds_alternative<std::string> (result) ? std::get<std::string> (result) : std::string ("(no error)");
}
} // namespace

TEST (TuningTables, StandardTableIsTodaysPitchBitForBit)
{
    const auto standard = TuningTable::standard();
    for (int note = -20; note < 150; ++note)
    {
        const auto key = standard.key (note);
        ASSERT_TRUE (key.has_value()) << note;
        EXPECT_EQ (key->frequencyHz, midiNoteToFrequency (static_cast<float> (note))) << note;
        EXPECT_EQ (key->keyTrackSemitones, static_cast<float> (note - 60)) << note;
    }
    // No files at all is that table, not one computed from a 12-step scale.
    EXPECT_EQ (built ({})->table().frequencyHz, standard.frequencyHz);
    EXPECT_TRUE (built ({})->table().isStandard);
}

TEST (TuningTables, NineteenEdoStepsAreEqualAndTheOneOnOneSitsOnMiddleC)
{
    const auto table = built ({ kNineteenEdo, "19edo.scl", "", "" })->table();
    EXPECT_NEAR (table.frequencyHz[60], 261.6255653, 1e-3);
    for (int note = 1; note < 128; ++note)
    {
        const auto i = static_cast<std::size_t> (note);
        if (table.mapped[i] && table.mapped[i - 1])
        {
            EXPECT_NEAR (centsBetween (table.frequencyHz[i], table.frequencyHz[i - 1]), 1200.0 / 19.0, 0.01) << note;
        }
    }
    EXPECT_NEAR (centsBetween (table.frequencyHz[79], table.frequencyHz[60]), 1200.0, 0.01); // 19 keys an octave
    // Key tracking follows the pitch, not the key number.
    EXPECT_NEAR (table.keyTrackSemitones[79], 12.0, 1e-3);
    EXPECT_NEAR (table.keyTrackSemitones[70], 12.0 * 10.0 / 19.0, 1e-3);
}

TEST (TuningTables, JustScaleOverAWhiteKeyMapping)
{
    const auto table = built ({ kJustMajor, "ji-major.scl", kWhiteKeysFromD, "d-white.kbm" })->table();
    const double d4 = 440.0 / 1.5;
    struct Key { int note; double ratio; };
    for (const auto& k : { Key { 62, 1.0 }, Key { 64, 9.0 / 8 }, Key { 65, 5.0 / 4 }, Key { 67, 4.0 / 3 }, Key { 69, 1.5 },
                           Key { 71, 5.0 / 3 }, Key { 72, 15.0 / 8 }, Key { 74, 2.0 }, Key { 50, 0.5 }, Key { 57, 0.75 },
                           Key { 60, 15.0 / 16 } })
    {
        ASSERT_TRUE (table.mapped[static_cast<std::size_t> (k.note)]) << k.note;
        EXPECT_NEAR (centsBetween (table.frequencyHz[static_cast<std::size_t> (k.note)], d4 * k.ratio), 0.0, 0.001) << k.note;
    }
    EXPECT_FLOAT_EQ (table.frequencyHz[69], 440.0f); // the reference note plays the reference frequency
    for (const int black : { 61, 63, 66, 68, 70, 73, 49 })
        EXPECT_FALSE (table.key (black).has_value()) << black;
    EXPECT_FALSE (table.key (128).has_value()); // beyond the keys, a tuned table is silent
}

TEST (TuningTables, MappingAloneRetunesTwelveTetAndLimitsTheRange)
{
    // A4 at 432 Hz, only keys 36 to 96 retuned, the rest silent.
    const auto table = built ({ "", "", "12\n36\n96\n60\n69\n432\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", "a432.kbm" })->table();
    EXPECT_FLOAT_EQ (table.frequencyHz[69], 432.0f);
    EXPECT_NEAR (centsBetween (table.frequencyHz[81], 864.0), 0.0, 0.001);
    EXPECT_NEAR (centsBetween (table.frequencyHz[60], 432.0 * std::exp2 (-9.0 / 12.0)), 0.0, 0.001);
    EXPECT_TRUE (table.mapped[36]);
    EXPECT_TRUE (table.mapped[96]);
    EXPECT_FALSE (table.mapped[35]);
    EXPECT_FALSE (table.mapped[97]);

    // A linear map (size 0) with a formal octave of 0 uses the scale's own period.
    const auto linear = built ({ kNineteenEdo, "19edo.scl", "0\n0\n127\n60\n69\n440\n0\n", "linear.kbm" })->table();
    EXPECT_FLOAT_EQ (linear.frequencyHz[69], 440.0f);
    EXPECT_NEAR (centsBetween (linear.frequencyHz[88], 880.0), 0.0, 0.001);
}

TEST (TuningTables, PitchesBeyondHearingAreSilentNotBroken)
{
    // A 3000-cent period throws most keys beyond hearing: they go silent
    // rather than play at absurd or infinite frequencies.
    const auto wide = built ({ "huge steps\n1\n3000.0\n", "huge.scl", "", "" })->table();
    for (int note = 0; note < 128; ++note)
    {
        const auto key = wide.key (note);
        if (key)
        {
            EXPECT_TRUE (std::isfinite (key->frequencyHz) && key->frequencyHz >= TuningTable::kLowestHz
                         && key->frequencyHz <= TuningTable::kHighestHz) << note;
        }
    }
    EXPECT_TRUE (wide.mapped[60]);
    EXPECT_FALSE (wide.mapped[70]);
    EXPECT_FALSE (wide.mapped[40]);
    // Every key is tuned by the linear map, so each silent one is counted.
    int silent = 0;
    for (const bool mapped : wide.mapped)
        silent += mapped ? 0 : 1;
    EXPECT_EQ (wide.keysOutOfRange, silent);
    EXPECT_EQ (outOfRangeNote (wide), std::to_string (silent) + " keys fall outside 8 Hz to 20 kHz and stay silent");

    // Keys the mapping leaves out on purpose (beyond its last note, an x)
    // are no fault of the range and are not counted.
    // Keys 54 to 66, every other one x: 56 (8.18 Hz) to 64 (8.37 kHz) sound,
    // 54 (1.45 Hz) and 66 (47 kHz) are out of range.
    const auto limited = built ({ "huge steps\n1\n3000.0\n", "huge.scl", "2\n54\n66\n60\n60\n261.63\n1\n0\nx\n", "some.kbm" })->table();
    EXPECT_TRUE (limited.mapped[56] && limited.mapped[64]);
    EXPECT_EQ (limited.keysOutOfRange, 2);
    EXPECT_EQ (outOfRangeNote (limited), "2 keys fall outside 8 Hz to 20 kHz and stay silent");
    EXPECT_EQ (outOfRangeNote (built ({ kNineteenEdo, "19edo.scl", "", "" })->table()), "");
}

TEST (TuningTables, ReadersAcceptWhatTheFormatAllows)
{
    // CRLF lines, tabs, comments anywhere, text after values, an empty
    // description, cents and ratios mixed, a whole number as a ratio.
    const auto scale = readScalaScale ("!comment\r\n\r\n\t3  \r\n! between\r\n100.0 cents\r\n\t3/2\tfifth\r\n2\r\n");
    ASSERT_TRUE (std::holds_alternative<ScalaScale> (scale)) << std::get<std::string> (scale);
    const auto& s = std::get<ScalaScale> (scale);
    EXPECT_EQ (s.description, "");
    ASSERT_EQ (s.cents.size(), 3u);
    EXPECT_DOUBLE_EQ (s.cents[0], 100.0);
    EXPECT_NEAR (s.cents[1], 701.955, 1e-3);
    EXPECT_DOUBLE_EQ (s.cents[2], 1200.0);
    EXPECT_NEAR (s.centsOf (-1), -1200.0 + 701.955, 1e-3);

    // Fewer mapping entries than the map size: the rest are unmapped.
    const auto map = readKeyboardMapping ("3\n0\n127\n60\n60\n261.63\n3\n0\nX\n");
    ASSERT_TRUE (std::holds_alternative<KeyboardMapping> (map)) << std::get<std::string> (map);
    const auto& m = std::get<KeyboardMapping> (map);
    EXPECT_EQ (m.degreeOf (60, 3), 0);
    EXPECT_EQ (m.degreeOf (63, 3), 3);
    EXPECT_EQ (m.degreeOf (57, 3), -3);
    EXPECT_FALSE (m.degreeOf (61, 3).has_value());
    EXPECT_FALSE (m.degreeOf (62, 3).has_value());
}

TEST (TuningTables, MalformedFilesNameTheFileAndTheLine)
{
    struct Case { const char* scale; const char* keymap; const char* message; };
    const Case cases[] = {
        { "", "", nullptr },
        { "! only comments\n", nullptr, "bad.scl: line 2: the file is empty" },
        { "desc\n", nullptr, "bad.scl: line 2: the number of pitches is missing" },
        { "desc\nseven\n", nullptr, "bad.scl: line 2: the number of pitches \"seven\" is no whole number" },
        { "desc\n0\n", nullptr, "bad.scl: line 2: a scale needs at least one pitch" },
        { "desc\n99999\n", nullptr, "bad.scl: line 2: 99999 pitches" },
        { "desc\n3\n100.0\n", nullptr, "bad.scl: line 4: the file ends after 1 of 3 pitches" },
        { "desc\n2\n! c\n-3/2\n2/1\n", nullptr, "bad.scl: line 4: negative ratio \"-3/2\"" },
        { "desc\n2\n-25.0\n2/1\n", nullptr, nullptr }, // cents may lie below the 1/1
        { "desc\n2\n0/4\n2/1\n", nullptr, "bad.scl: line 3: ratio \"0/4\" has a zero in it" },
        { "desc\n2\n3/0\n2/1\n", nullptr, "bad.scl: line 3: ratio \"3/0\" has a zero in it" },
        { "desc\n2\n3/2\nabc\n", nullptr, "bad.scl: line 4: unreadable ratio \"abc\"" },
        { "desc\n2\n3/x\n2\n", nullptr, "bad.scl: line 3: unreadable ratio \"3/x\"" },
        { "desc\n2\n.x\n2\n", nullptr, "bad.scl: line 3: unreadable cents value \".x\"" },
        { "desc\n2\n3/2\n-100.0\n", nullptr, "bad.scl: line 4: the last pitch is the octave the scale repeats at" },
        { "desc\n1\n0.0\n", nullptr, "bad.scl: line 3: the last pitch is the octave the scale repeats at" },
        { nullptr, "! only a comment\n", "bad.kbm: line 2: the map size is missing" },
        { nullptr, "12\n0\n", "bad.kbm: line 3: the last MIDI note is missing" },
        { nullptr, "12\n0\n128\n", "bad.kbm: line 3: the last MIDI note must be a whole number from 0 to 127, not \"128\"" },
        { nullptr, "0\n90\n\n40\n60\n60\n261\n0\n", "bad.kbm: line 4: the last MIDI note lies below the first one" },
        { nullptr, "0\n0\n127\n60\n60\n-440\n0\n", "bad.kbm: line 6: the reference frequency -440 Hz is outside 8 Hz to 20 kHz" },
        { nullptr, "0\n0\n127\n60\n60\nnan\n0\n", "bad.kbm: line 6: the reference frequency must be a number of Hz, not \"nan\"" },
        { nullptr, "0\n0\n127\n60\n60\n440\n-1\n", "bad.kbm: line 7: the octave degree must be a whole number" },
        { nullptr, "2\n0\n127\n60\n60\n440\n2\n0\n1\n1\n", "bad.kbm: line 10: more mapping entries than the map size 2" },
        { nullptr, "2\n0\n127\n60\n60\n440\n2\n0\n-1\n", "bad.kbm: line 9: a mapping entry is a scale degree" },
        { nullptr, "2\n0\n127\n60\n61\n440\n2\n0\nx\n", "bad.kbm: line 5: the reference note 61 is mapped to x" },

        // Values that could only sound out of hearing (keys sound from 8 Hz
        // to 20 kHz, about 13545 cents apart at most).
        { nullptr, "0\n0\n127\n60\n69\n1e308\n0\n", "bad.kbm: line 6: the reference frequency 1e308 Hz is outside 8 Hz to 20 kHz, where keys sound" },
        { nullptr, "0\n0\n127\n60\n69\n1e-30\n0\n", "bad.kbm: line 6: the reference frequency 1e-30 Hz is outside 8 Hz to 20 kHz" },
        { nullptr, "0\n0\n127\n60\n69\n1e999\n0\n", "bad.kbm: line 6: the reference frequency 1e999 Hz is outside 8 Hz to 20 kHz" },
        { nullptr, "0\n0\n127\n60\n69\n7.9\n0\n", "bad.kbm: line 6: the reference frequency 7.9 Hz is outside" },
        { nullptr, "0\n0\n127\n60\n69\n20000.1\n0\n", "bad.kbm: line 6: the reference frequency 20000.1 Hz is outside" },
        { nullptr, "0\n0\n127\n60\n69\n8\n0\n", nullptr },
        { nullptr, "0\n0\n127\n60\n69\n20000\n0\n", nullptr },
        { nullptr, "12\n0\n127\n60\n69\n440\n12\n0\n99\n", "bad.kbm: line 9: degree 99 is too large: the scale has 12 degrees (an entry is 0 to 12, or x)" },
        { nullptr, "12\n0\n127\n60\n69\n440\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n99\n", "bad.kbm: line 17: degree 99 is too large" }, // the reference key's
        { nullptr, "12\n0\n127\n60\n60\n440\n12\n0\n12\n", nullptr }, // the period itself
        { nullptr, "2\n0\n127\n60\n60\n440\n2\n0\n99999999999\n", "bad.kbm: line 9: degree 99999999999 is too large" },
        { nullptr, "2\n0\n127\n60\n60\n440\n2\n0\n99999999999999999999999\n", "bad.kbm: line 9: degree 99999999999999999999999 is too large" },
        { kNineteenEdo, "2\n0\n127\n60\n60\n440\n2\n0\n20\n", "bad.kbm: line 9: degree 20 is too large: the scale has 19 degrees (an entry is 0 to 19, or x)" },
        { kNineteenEdo, "2\n0\n127\n60\n60\n440\n38\n0\n38\n", nullptr }, // a map that spans two of its octaves
        { kNineteenEdo, "2\n0\n127\n60\n60\n440\n38\n0\n39\n", "bad.kbm: line 9: degree 39 is too large: the scale has 19 degrees and the map repeats every 38 (an entry is 0 to 38, or x)" },
        { "desc\n2\n1e308.\n2/1\n", nullptr, "bad.scl: line 3: pitch \"1e308.\" lies more than 13545 cents from the 1/1" },
        { "desc\n2\n100.0\n1.0e999\n", nullptr, "bad.scl: line 4: pitch \"1.0e999\" lies more than 13545 cents" },
        { "desc\n1\n-13600.0\n", nullptr, "bad.scl: line 3: pitch \"-13600.0\" lies more than" },
        { "desc\n1\n4294967296/1\n", nullptr, "bad.scl: line 3: pitch \"4294967296/1\" lies more than" },
        { "desc\n2\n-13500.0\n13500.0\n", nullptr, nullptr },
        { "desc\n99999999999999999999999\n", nullptr, "bad.scl: line 2: 99999999999999999999999 pitches: at most 4096 are read" },

        // Lone CRs end lines as LFs do: the count is on line 2, the pitches after it.
        { "desc\r2\r100.0\r", nullptr, "bad.scl: line 4: the file ends after 1 of 2 pitches" },
        { "desc\r\n\r2\r\n100.0\r\rx\r", nullptr, "bad.scl: line 6: unreadable ratio \"x\"" },
    };
    for (const auto& c : cases)
    {
        TuningFiles files;
        if (c.scale != nullptr)
            files.scaleText = c.scale, files.scaleName = "bad.scl";
        if (c.keymap != nullptr)
            files.keymapText = c.keymap, files.keymapName = "bad.kbm";
        if (c.message == nullptr)
        {
            EXPECT_EQ (errorOf (files), "(no error)") << (c.scale ? c.scale : "") << (c.keymap ? c.keymap : "");
            continue;
        }
        const auto message = errorOf (files);
        EXPECT_EQ (message.rfind (c.message, 0), 0u) << "got: " << message << "\nwanted: " << c.message;
    }
}

// Editors that write a byte-order mark, CR LF or old Mac CR line ends give
// the same file: each spelling must read to the same keys. The mark once
// made the comment after it the description, and the description the count.
TEST (TuningTables, AByteOrderMarkAndEveryLineEndReadAsThePlainText)
{
    const auto respelled = [] (std::string text, bool mark, const char* lineEnd)
    {
        if (text.empty())
            return text; // no file
        std::string out = mark ? "\xEF\xBB\xBF" : "";
        for (const char c : text)
            out += c == '\n' ? std::string (lineEnd) : std::string (1, c);
        return out;
    };
    const std::string nineteen = std::string ("! 19edo\n") + "19-EDO\n19\n" + (std::strstr (kNineteenEdo, "63.15789"));
    const TuningFiles plain[] = { { nineteen, "19edo.scl", "", "" }, { kJustMajor, "ji.scl", kWhiteKeysFromD, "d-white.kbm" },
                                  { "", "", "12\n0\n127\n60\n69\n432\n12\n0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n", "a432.kbm" } };
    for (const auto& files : plain)
    {
        const auto wanted = built (files)->table();
        for (const bool mark : { false, true })
            for (const char* lineEnd : { "\n", "\r\n", "\r" })
            {
                const auto table = built ({ respelled (files.scaleText, mark, lineEnd), files.scaleName,
                                            respelled (files.keymapText, mark, lineEnd), files.keymapName })->table();
                EXPECT_EQ (table.frequencyHz, wanted.frequencyHz) << files.scaleName << files.keymapName << " mark " << mark
                                                                  << " line end " << static_cast<int> (lineEnd[0]) << lineEnd[1];
                EXPECT_EQ (table.mapped, wanted.mapped);
            }
    }
    // The case as reported: with the mark, key 61 is one 19-EDO step above middle C.
    const auto marked = built ({ "\xEF\xBB\xBF" + nineteen, "19edo.scl", "", "" })->table();
    EXPECT_NEAR (marked.frequencyHz[61], 271.35, 0.01);
    EXPECT_EQ (std::get<ScalaScale> (readScalaScale ("\xEF\xBB\xBF" + nineteen)).description, "19-EDO");
}

TEST (TuningTables, DisplayNamesComeFromTheFiles)
{
    EXPECT_EQ (tuningDisplayName ({}), "12-TET");
    EXPECT_EQ (tuningDisplayName ({ kNineteenEdo, "19edo.scl", "", "" }), "19edo");
    EXPECT_EQ (tuningDisplayName ({ kJustMajor, "ji-major.scl", kWhiteKeysFromD, "d-white.kbm" }), "ji-major + d-white");
    EXPECT_EQ (tuningDisplayName ({ "", "", kWhiteKeysFromD, "d-white.kbm" }), "12-TET + d-white");
}
