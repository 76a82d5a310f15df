/*
 * Tests how a preset document is captured, written, read back and applied. capturePreset builds a
 * PresetDocument from a parameter array plus an engine, presetToJson writes it as one line of JSON
 * in a fixed key order, and presetFromJson reads written, hand-written or damaged text.
 * applyPresetToParameters and applyPresetToEngine push a document into a processor's host
 * parameters and its engine. The plain tests build arrays and text directly, the
 * HostParameterFixture tests use a live PlumoraAudioProcessor through HostParameters, and the file
 * tests work in a fresh temporary folder that they delete at the end.
 */
#include "engine/SynthEngine.h"
#include "presets/HostParameters.h"
#include "presets/PresetDocument.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace plumora;

namespace
{
// Searches the document's name/value list in order and returns the first match. It returns -12345
// when the name is not listed, so a test can tell a dropped or absent entry from any real value
// the presets use.
float valueOf (const PresetDocument& document, const char* id)
{
    for (const auto& [name, value] : document.parameters)
        if (name == id)
            return value;
    return -12345.0f;
}

// Fills every row with its catalogue default. A capture compares against these defaults and lists
// only the rows a test changed, which is why the first test expects exactly three entries after
// setting three values.
ParameterValues defaultValues()
{
    ParameterValues values {};
    for (int row = 0; row < kNumParameters; ++row)
        values[static_cast<std::size_t> (row)] = parameterCatalogue()[row].defaultValue;
    return values;
}

// Returns a writable reference to the slot at the id's index, so a test can assign a value by id.
float& valueOf (ParameterValues& values, ParamID id) { return values[static_cast<std::size_t> (index (id))]; }

// A processor's host parameters, the store presets are applied to.
struct HostParameterFixture : testing::Test
{
    PlumoraAudioProcessor processor;
    // Writes through HostParameters, the same path a preset load uses. value reads the whole array
    // and picks the id's slot.
    void set (ParamID id, float value) { HostParameters::write (processor.parameters(), id, value); }
    float value (ParamID id) { return HostParameters::read (processor.parameters())[static_cast<std::size_t> (index (id))]; }
};

juce::File temporaryFolder()
{
    // getNonexistentChildFile picks a name that does not exist yet, so separate runs never share a
    // folder.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("plumora-presets", "", false);
    folder.createDirectory();
    return folder;
}
} // namespace

TEST (PresetJson, CaptureWritesOneLineInTheFixedOrderAndReadsBack)
{
    SynthEngine engine;
    auto values = defaultValues();
    valueOf (values, ParamID::filt_cutoff) = 1234.5f;
    valueOf (values, ParamID::macro1) = 0.25f;
    valueOf (values, ParamID::master_vol) = 0.3f;
    // Set after the capture values are chosen: the saved master_vol must be 0.3, taken from
    // values, while routings and MPE come from the engine.
    engine.setParameter (ParamID::master_vol, 0.9f); // the engine's copy is not what is saved
    engine.modMatrix().addRouting (ModSourceID::note_bloom, index (ParamID::osc1_wt_pos), 0.55f, ModScope::per_voice, true);
    engine.setMpeEnabled (true);

    auto document = capturePreset (values, engine, PresetScope::complete, true);
    document.name = "Bloom Lead";
    document.tags = { "Lead", "Moderate", {} };
    document.wavetable1 = "factory:vocal";
    document.savedFromMode = "advanced";
    const auto text = presetToJson (document);

    // Expects keys in the order name, version, scope, tags, wavetable1, wavetable2, parameters.
    // wavetable2 is "factory:saw" although the test never sets it, so it is the table the engine
    // is playing.
    EXPECT_TRUE (text.startsWith (R"({"name": "Bloom Lead", "version": 1, "scope": "complete", "tags": {"category": "Lead", "complexity": "Moderate", "character": []}, "wavetable1": "factory:vocal", "wavetable2": "factory:saw", "parameters": {)")) << text;
    // No CR or LF anywhere means the whole document is written on a single line.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // macros is written from the macro parameters (macro1 = 0.25), and the routing's depth, scope
    // and audioRate come from the engine's mod matrix.
    EXPECT_TRUE (text.contains (R"("modRoutings": [{"source": "note_bloom", "target": "osc1_wt_pos", "depth": 0.55, "scope": "per_voice", "audioRate": true}], "macros": [0.25, 0.0], "mpeEnabled": true, "savedFromMode": "advanced"})")) << text;

    const auto back = presetFromJson (text);
    EXPECT_EQ (back.name, "Bloom Lead");
    // The three entries are filt_cutoff, macro1 and master_vol. The engine's own copies, such as
    // master_vol 0.9, play no part.
    EXPECT_EQ (back.parameters.size(), 3u); // only the values off their defaults
    EXPECT_EQ (valueOf (back, "filt_cutoff"), 1234.5f);
    EXPECT_EQ (valueOf (back, "master_vol"), 0.3f);
    ASSERT_EQ (back.routings.size(), 1u);
    EXPECT_EQ (back.routings[0].depth, 0.55f);
    EXPECT_TRUE (back.routings[0].audioRate);
    EXPECT_EQ (back.macro1, 0.25f);
    EXPECT_TRUE (back.mpeEnabled);
}

TEST (PresetJson, ScopeDecidesWhichPropertiesAreWritten)
{
    SynthEngine engine;
    // All values are at their defaults, so the parameters object is empty. An oscillators capture
    // still writes the tables but leaves out routings and MPE.
    PresetDocument oscillators = capturePreset (defaultValues(), engine, PresetScope::oscillators, true);
    const auto oscText = presetToJson (oscillators);
    EXPECT_TRUE (oscText.contains (R"("wavetable2": "factory:saw")")) << "the table the oscillator plays";
    EXPECT_TRUE (oscText.contains (R"("parameters": {})"));
    EXPECT_FALSE (oscText.contains ("modRoutings"));
    EXPECT_FALSE (oscText.contains ("mpeEnabled"));

    PresetDocument effects;
    effects.scope = PresetScope::effects;
    // effectTarget is written for the effects scope only. The same document with filter scope
    // drops the key.
    effects.effectTarget = "delay";
    EXPECT_TRUE (presetToJson (effects).contains (R"("effectTarget": "delay")"));
    effects.scope = PresetScope::filter;
    EXPECT_FALSE (presetToJson (effects).contains ("effectTarget"));

    PresetDocument simple;
    // The fields are presence, timbre name, timbre category and five block steps. A present
    // simpleMeta is written as the last key.
    simple.simpleMeta = { true, "Saw", "Analog", { 1, 3, 3, 1, -1 } };
    EXPECT_TRUE (presetToJson (simple).endsWith (R"("simpleMeta": {"timbreName": "Saw", "timbreCategory": "Analog", "blockSteps": [1, 3, 3, 1, -1]}})"));
}

TEST (PresetJson, HandWrittenFormsReadLikeTheWrittenOne)
{
    // Uses CRLF line breaks, extra keys, a number inside the character list, true as a parameter
    // value, an unknown parameter, a routing that is not an object, one macro value and a short
    // blockSteps. Each of these must still read.
    const auto text = juce::String (R"({
  "name": "Synth Guitar",
  "version": 1,
  "scope": "complete",
  "midiProgram": 25,
  "_description": "C2 to C5",

  "tags": { "category": "Pluck", "complexity": "Advanced", "character": ["Pluck", 7] },
  "parameters": { "osc1_mode": 2, "filt_bypass": true, "no_such_param": 3 },
  "modRoutings": [
    { "source": "velocity", "target": "filt_cutoff", "depth": 0.4 },
    "not an object",
    { "source": "lfo9", "target": "filt_cutoff", "depth": 1 }
  ],
  "macros": [0.7],
  "simpleMeta": { "timbreName": "Saw", "blockSteps": [2, 4] }
})").replace ("\n", "\r\n");

    const auto document = presetFromJson (text);
    EXPECT_EQ (document.name, "Synth Guitar");
    // A number in the character list comes back as its text, so 7 becomes "7".
    EXPECT_EQ (document.tags.character, juce::StringArray ({ "Pluck", "7" }));
    EXPECT_EQ (valueOf (document, "filt_bypass"), 1.0f);
    // Unknown names are kept in the document. Only applying a preset decides whether a name
    // matches a parameter.
    EXPECT_EQ (valueOf (document, "no_such_param"), 3.0f);
    // The non-object entry still takes a place, with an empty source, so the routings after it
    // keep their positions.
    ASSERT_EQ (document.routings.size(), 3u);
    // A routing without scope reads as "global", and one without audioRate reads as false.
    EXPECT_EQ (document.routings[0].scope, "global");
    EXPECT_FALSE (document.routings[0].audioRate);
    EXPECT_EQ (document.routings[1].source, "");
    EXPECT_EQ (document.macro1, 0.0f) << "one macro value is not enough";
    EXPECT_FALSE (document.mpeEnabled);
    EXPECT_TRUE (document.simpleMeta.present);
    // Missing steps are filled with -1: [2, 4] reads as { 2, 4, -1, -1, -1 }.
    EXPECT_EQ (document.simpleMeta.steps, (std::array<int, 5> { 2, 4, -1, -1, -1 }));
}

TEST (PresetJson, UnreadableTextGivesTheDefaultDocument)
{
    juce::MemoryBlock notUtf8;
    // Builds 1200 bytes that are not valid UTF-8, a repeated four-byte run, to feed fromUTF8.
    for (int i = 0; i < 300; ++i)
        notUtf8.append ("\xff\xfe\x80{", 4);

    // Covers empty text, non-JSON, a top-level array, text cut short, null, bad UTF-8 and 100000
    // nested brackets. Each must give a document with an empty name, complete scope and no
    // parameters.
    for (const auto& text : { juce::String(), juce::String ("not json"), juce::String ("[1, 2]"), juce::String ("{\"name\": "),
                              juce::String ("null"), juce::String::fromUTF8 (static_cast<const char*> (notUtf8.getData()), (int) notUtf8.getSize()),
                              juce::String::repeatedString ("[", 100000) })
    {
        const auto document = presetFromJson (text);
        EXPECT_TRUE (document.name.isEmpty());
        EXPECT_EQ (document.scope, PresetScope::complete);
        EXPECT_TRUE (document.parameters.empty());
    }

    // Wrong types: a numeric name reads as its text "5", an unmatched scope id falls back to
    // complete, a string parameter value is dropped, and a missing version reads as 0.
    const auto typed = presetFromJson (R"({"name": 5, "scope": "Filter", "parameters": {"filt_cutoff": "250abc"}, "macros": "x", "mpeEnabled": null})");
    EXPECT_EQ (typed.name, "5");
    EXPECT_EQ (typed.scope, PresetScope::complete) << "scope ids are case-sensitive";
    EXPECT_EQ (valueOf (typed, "filt_cutoff"), -12345.0f) << "text is no number, even one that starts with digits";
    EXPECT_EQ (typed.version, 0);
}

// A parameter's value that is not a finite number takes the parameter's
// default, with a warning naming it, however the preset reaches the manager.
// (These values used to read as 0: a sine at -150 dBFS.)
TEST_F (HostParameterFixture, ValuesThatAreNoNumberTakeTheDefaultAndWarn)
{
    // literal is spliced into the JSON, and shown is how the warning prints it. 1e400 is beyond
    // float and double range and reads as infinity, which the warning shows as "inf".
    struct Case
    {
        const char* literal;
        const char* shown;
    };
    const Case cases[] = { { "null", "null" },     { "\"loud\"", "\"loud\"" }, { "[0.8]", "[0.8]" },   { "\"0.5\"", "\"0.5\"" },
                           { "{}", "{}" },             { "\"nan\"", "\"nan\"" }, { "1e400", "inf" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.literal);
        // Both are reset to 0.3 on each pass, so the load must visibly move them to their defaults
        // rather than leave the previous value.
        set (ParamID::osc1_level, 0.3f);
        set (ParamID::master_vol, 0.3f);
        const auto document = presetFromJson (juce::String (R"({"name": "Typed", "scope": "complete", "parameters": {"osc1_level": )") + c.literal
                                              + R"(, "master_vol": )" + c.literal + R"(, "filt_cutoff": 900, "not_a_parameter": )" + c.literal + "}}");
        EXPECT_EQ (valueOf (document, "filt_cutoff"), 900.0f);
        // A value that is not a number is left out of the parameter list, and a warning replaces
        // it.
        EXPECT_EQ (valueOf (document, "osc1_level"), -12345.0f);
        // Two warnings cover osc1_level and master_vol. not_a_parameter gets none, because unknown
        // names are not warned about.
        ASSERT_EQ (document.readWarnings.size(), 2) << document.readWarnings.joinIntoString ("\n");
        EXPECT_EQ (document.readWarnings[0], juce::String ("\"Typed\": the value of osc1_level is not a number (") + c.shown
                                                 + "), so it takes its default, 0.8.");
        EXPECT_TRUE (document.readWarnings[1].contains ("the value of master_vol is not a number")) << document.readWarnings[1];

        auto& presets = processor.presets();
        // Drains any warnings from earlier passes, so the comparison below sees only this load's
        // warnings.
        presets.takeLoadWarnings();
        ASSERT_TRUE (presets.loadPreset (document));
        EXPECT_EQ (value (ParamID::osc1_level), parameterSpec (ParamID::osc1_level).defaultValue);
        EXPECT_EQ (value (ParamID::master_vol), parameterSpec (ParamID::master_vol).defaultValue);
        // The manager reports the document's read warnings joined with newlines.
        EXPECT_EQ (presets.takeLoadWarnings(), document.readWarnings.joinIntoString ("\n"));
    }

    // Finite numbers, even one as large as -1e300, and booleans raise no warnings. true reads as
    // 1.
    const auto numbers = presetFromJson (R"({"name": "Numbers", "parameters": {"osc1_level": 0.5, "master_vol": -1e300, "reverb_bypass": true}})");
    EXPECT_TRUE (numbers.readWarnings.isEmpty());
    EXPECT_EQ (numbers.parameters.size(), 3u);
    EXPECT_EQ (valueOf (numbers, "reverb_bypass"), 1.0f) << "a switch written as true";
}

TEST_F (HostParameterFixture, ScopesResetOnlyWhatTheyCover)
{
    SynthEngine& engine = processor.engine();
    set (ParamID::filt_reso, 0.9f);
    set (ParamID::filt_env_amount, 0.5f);
    set (ParamID::osc1_unison, 9.0f);
    set (ParamID::delay_mix, 0.9f);
    set (ParamID::reverb_mix, 0.9f);
    engine.modMatrix().replaceRoutings ({ { ModSourceID::lfo1, index (ParamID::filt_cutoff), 0.5f, ModScope::global, false } });

    // Parses the text, then applies it to the host parameters first and the engine second, the way
    // a load does.
    const auto apply = [&] (const char* json)
    {
        const auto document = presetFromJson (json);
        applyPresetToParameters (processor.parameters(), document);
        applyPresetToEngine (engine, document);
    };
    // Filter scope resets filter values that are not listed, such as reso and env amount, to their
    // defaults. It sets the listed values whatever their scope and leaves the routings alone.
    apply (R"({"name": "F", "scope": "filter", "parameters": {"filt_cutoff": 800, "osc1_level": 0.2},
               "modRoutings": [{"source": "macro1", "target": "filt_drive", "depth": 1}]})");
    EXPECT_NEAR (value (ParamID::filt_cutoff), 800.0f, 0.01f);
    EXPECT_EQ (value (ParamID::filt_reso), 0.0f);
    EXPECT_EQ (value (ParamID::filt_env_amount), 0.0f);
    EXPECT_EQ (value (ParamID::osc1_unison), 9.0f) << "outside the scope";
    EXPECT_NEAR (value (ParamID::osc1_level), 0.2f, 1e-6f) << "listed values apply whatever their scope";
    ASSERT_EQ (engine.modMatrix().routings().size(), 1u) << "a filter preset never touches routings";
    EXPECT_EQ (engine.modMatrix().routings()[0].source, ModSourceID::lfo1);

    // effect_delay resets only delay values (delay_mix to 0.3), leaving reverb_mix at 0.9. The
    // wider effects scope then resets reverb_mix to 0.2.
    apply (R"({"name": "D", "scope": "effect_delay", "parameters": {}})");
    EXPECT_NEAR (value (ParamID::delay_mix), 0.3f, 1e-6f);
    EXPECT_NEAR (value (ParamID::reverb_mix), 0.9f, 1e-6f);
    apply (R"({"name": "E", "scope": "effects", "parameters": {}})");
    EXPECT_NEAR (value (ParamID::reverb_mix), 0.2f, 1e-6f);
}

TEST_F (HostParameterFixture, CompleteDocumentsReplaceRoutingsAndMpe)
{
    SynthEngine& engine = processor.engine();
    engine.setMpeEnabled (true);
    set (ParamID::master_vol, 0.1f);
    // The three routings have a depth over 1, an unknown source and an unknown target. Only the
    // first survives, with its depth clamped to 1.
    const auto document = presetFromJson (R"({"name": "C", "scope": "complete", "parameters": {},
        "modRoutings": [{"source": "velocity", "target": "filt_cutoff", "depth": 2.0, "scope": "per_voice"},
                        {"source": "unknown", "target": "filt_cutoff", "depth": 1},
                        {"source": "lfo1", "target": "nowhere", "depth": 1}],
        "macros": [0.7, 0.2]})");
    applyPresetToParameters (processor.parameters(), document);
    applyPresetToEngine (engine, document);

    ASSERT_EQ (engine.modMatrix().routings().size(), 1u);
    EXPECT_EQ (engine.modMatrix().routings()[0].scope, ModScope::per_voice);
    EXPECT_EQ (engine.modMatrix().routings()[0].depth, 1.0f);
    // Complete scope resets every unlisted value. macro1 goes to its default 0 even though macros
    // lists 0.7, and master_vol goes from 0.1 to 0.8.
    EXPECT_EQ (value (ParamID::macro1), 0.0f) << "the macro parameters come from \"parameters\", not \"macros\"";
    EXPECT_FALSE (engine.isMpeEnabled()) << "no mpeEnabled means off";
    EXPECT_NEAR (value (ParamID::master_vol), 0.8f, 1e-6f);
}

TEST (PresetApply, HostParametersSnapToLegalValues)
{
    PlumoraAudioProcessor processor;
    // Values snap to what each parameter allows: unison 3.7 rounds to 4, and octave 99 ends at 4.
    applyPresetToParameters (processor.parameters(), presetFromJson (R"({"name": "S", "scope": "oscillators",
        "parameters": {"osc1_unison": 3.7, "osc1_octave": 99, "osc1_level": 0.5}})"));
    EXPECT_EQ (processor.parameters().getRawParameterValue ("osc1_unison")->load(), 4.0f);
    EXPECT_EQ (processor.parameters().getRawParameterValue ("osc1_octave")->load(), 4.0f);
    EXPECT_NEAR (processor.parameters().getRawParameterValue ("osc1_level")->load(), 0.5f, 1e-6f);
}

TEST (PresetFiles, WriteAndReadRealFiles)
{
    const auto folder = temporaryFolder();
    PresetDocument document;
    document.name = "Disk";
    document.parameters.emplace_back ("filt_cutoff", 640.0f);
    const auto file = folder.getChildFile ("disk.pmpreset");

    // The file must hold a single line with no CR or LF, and a second write replaces the first.
    ASSERT_TRUE (writePresetFile (document, file));
    EXPECT_FALSE (file.loadFileAsString().containsAnyOf ("\r\n"));
    EXPECT_EQ (readPresetFile (file).name, "Disk");

    document.name = "Disk 2";
    ASSERT_TRUE (writePresetFile (document, file)); // replaces
    EXPECT_EQ (readPresetFile (file).name, "Disk 2");

    // A target whose folder is a file cannot be written; nothing is lost.
    const auto blocker = folder.getChildFile ("blocker");
    blocker.replaceWithText ("x");
    // Writing fails and returns false when the parent is a file, when the target is a folder, or
    // when the File is empty.
    EXPECT_FALSE (writePresetFile (document, blocker.getChildFile ("x.pmpreset")));
    EXPECT_FALSE (writePresetFile (document, folder));
    EXPECT_FALSE (writePresetFile (document, juce::File()));

    // Reading a folder, a missing file or an empty File gives the default document with an empty
    // name.
    EXPECT_TRUE (readPresetFile (folder).name.isEmpty());
    EXPECT_TRUE (readPresetFile (folder.getChildFile ("missing.pmpreset")).name.isEmpty());
    EXPECT_TRUE (readPresetFile (juce::File()).name.isEmpty());
    folder.deleteRecursively();
}

// The host parameters keep values normalised (15 comes back as 15.000001).
// What a capture writes is the value the user set, in its shortest text:
// untouched values equal their defaults, and every number reads back as the
// same value through the parameter.
TEST_F (HostParameterFixture, CapturedNumbersAreTheShortestTextThatReadsBackTheSame)
{
    PresetDocument defaults;
    defaults.name = "Init";
    // Loading an empty complete document resets every value to its default, so the capture below
    // must list nothing.
    processor.presets().loadPreset (defaults);
    SynthEngine engine;
    EXPECT_TRUE (capturePreset (HostParameters::read (processor.parameters()), engine, PresetScope::complete, true).parameters.empty())
        << "untouched values are not all at their defaults";

    struct Case
    {
        ParamID id;
        float value;
        const char* text;
    };
    // Each expected text is written without spaces, because the JSON is compared with all spaces
    // removed.
    const Case cases[] = {
        { ParamID::osc2_tune, 6.0f, "\"osc2_tune\":6" },
        { ParamID::master_vol, 0.3f, "\"master_vol\":0.3" },
        { ParamID::filt_cutoff, 1234.5f, "\"filt_cutoff\":1234.5" },
        { ParamID::osc1_detune, 15.5f, "\"osc1_detune\":15.5" },
        { ParamID::amp_release, 0.0125f, "\"amp_release\":0.0125" },
    };
    for (const auto& c : cases)
        set (c.id, c.value);
    const auto document = capturePreset (HostParameters::read (processor.parameters()), engine, PresetScope::complete, true);
    EXPECT_EQ (document.parameters.size(), std::size (cases));
    const auto json = presetToJson (document).removeCharacters (" ");
    for (const auto& c : cases)
    {
        // The text must be followed by "," or "}", with or without a trailing ".0". This stops
        // "0.3" from matching a longer number such as 0.30001, and it accepts 6 written as 6.0.
        const bool whole = json.contains (juce::String (c.text) + ",") || json.contains (juce::String (c.text) + "}")
                           || json.contains (juce::String (c.text) + ".0,") || json.contains (juce::String (c.text) + ".0}");
        EXPECT_TRUE (whole) << c.text << " in " << json;
    }

    // Read back and applied, each is the value the parameter held.
    const auto held = HostParameters::read (processor.parameters());
    PlumoraAudioProcessor other;
    // A fresh processor loads the written text. Each of its values must equal, exactly, what the
    // first processor's parameter held.
    other.presets().loadPreset (presetFromJson (presetToJson (document)));
    const auto reread = HostParameters::read (other.parameters());
    for (const auto& c : cases)
        EXPECT_EQ (reread[static_cast<std::size_t> (index (c.id))], held[static_cast<std::size_t> (index (c.id))]) << c.text;
}
