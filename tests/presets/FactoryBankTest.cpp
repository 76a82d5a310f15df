// The 52 factory presets as compiled into the plug-in: their texts, the list
// the host sees, their metadata, the ids they name, and how each complete
// sound renders through the real processor.

#include "dsp/FactoryWavetables.h"
#include "engine/ModMatrix.h"
#include "presets/FactoryBank.h"
#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"
#include "support/Loudness.h"
#include "support/Spectrum.h"
#include "OfflineRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <tuple>

using namespace plumora;

namespace
{
// One row per factory document, holding what the parsed document and the host listing must show.
// `program` is the host program index; `effectTarget` is empty except for effects documents.
struct Expected
{
    const char* path;
    const char* name;
    int program;
    const char* scope;
    const char* category;
    const char* complexity;
    const char* effectTarget;
    // S!MPLE documents only.
    const char* timbreName;
    const char* timbreCategory;
    std::array<int, 5> steps;
};

// -1 in every step marks a row without S!MPLE metadata; steps are only compared when timbreName is
// set.
constexpr std::array<int, 5> kNoSteps { -1, -1, -1, -1, -1 };

// The bank in bank order.
const std::vector<Expected>& bankTable()
{
    // The rows are in path order, the order factoryPresetTexts must return. `program` follows the
    // alphabetical order of the names: "Afro House Pad" is 0 and "Warm Pad" is 51.
    static const std::vector<Expected> table {
        { "afro-house-pad.pmpreset", "Afro House Pad", 0, "complete", "Pad", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "analog-bass.pmpreset", "Analog Bass", 1, "complete", "Bass", "Simple", "", nullptr, nullptr, kNoSteps },
        { "bloom-bass-pluck.pmpreset", "Bloom Bass Pluck", 4, "complete", "Bass", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "bloom-bass.pmpreset", "Bloom Bass", 3, "complete", "Bass", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "bloom-lead.pmpreset", "Bloom Lead", 5, "complete", "Lead", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "bloom-pad.pmpreset", "Bloom Pad", 6, "complete", "Pad", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "deep-house-chord-pluck.pmpreset", "Deep House Chord Pluck", 11, "complete", "Keys", "Simple", "", nullptr, nullptr, kNoSteps },
        { "deep-house-chord.pmpreset", "Deep House Chord", 10, "complete", "Keys", "Simple", "", nullptr, nullptr, kNoSteps },
        { "detuned-saw-pluck-lead.pmpreset", "Detuned Saw Pluck Lead", 13, "complete", "Lead", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "drawbar-saw-organ-pad.pmpreset", "Drawbar Saw Organ Pad", 15, "complete", "Pad", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "effects/lush-reverb.pmpreset", "Lush Reverb", 33, "effects", "Pad", "Simple", "reverb", nullptr, nullptr, kNoSteps },
        { "effects/ott-pump.pmpreset", "OTT Pump", 35, "effects", "Lead", "Moderate", "mbsat", nullptr, nullptr, kNoSteps },
        { "effects/ping-pong-delay.pmpreset", "Ping Pong Delay", 37, "effects", "Lead", "Simple", "delay", nullptr, nullptr, kNoSteps },
        { "effects/warm-chorus.pmpreset", "Warm Chorus", 48, "effects", "Pad", "Simple", "chorus", nullptr, nullptr, kNoSteps },
        { "ethereal-texture.pmpreset", "Ethereal Texture", 19, "complete", "Texture", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "euro-bell-stab.pmpreset", "Euro Bell Stab", 20, "complete", "Pluck", "Simple", "", nullptr, nullptr, kNoSteps },
        { "euro-hoover.pmpreset", "Euro Hoover", 21, "complete", "Bass", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "euro-saw-lead.pmpreset", "Euro Saw Lead", 22, "complete", "Lead", "Simple", "", nullptr, nullptr, kNoSteps },
        { "filter/bandpass-nasal.pmpreset", "Bandpass Nasal", 2, "filter", "Lead", "Simple", "", nullptr, nullptr, kNoSteps },
        { "filter/bright-highpass.pmpreset", "Bright Highpass", 7, "filter", "Lead", "Simple", "", nullptr, nullptr, kNoSteps },
        { "filter/resonant-sweep.pmpreset", "Resonant Sweep", 40, "filter", "Lead", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "filter/warm-lowpass.pmpreset", "Warm Lowpass", 50, "filter", "Bass", "Simple", "", nullptr, nullptr, kNoSteps },
        { "first-light-ks.pmpreset", "First Light KS", 25, "complete", "Keys", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "first-light.pmpreset", "First Light", 24, "complete", "Keys", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "fm-keys.pmpreset", "FM Keys", 26, "complete", "Keys", "Simple", "", nullptr, nullptr, kNoSteps },
        { "french-house-bass.pmpreset", "French House Bass", 28, "complete", "Bass", "Simple", "", nullptr, nullptr, kNoSteps },
        { "glass-foundation.pmpreset", "Glass Foundation", 29, "complete", "Bass", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "glass-pluck.pmpreset", "Glass Pluck", 30, "complete", "Lead", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "helix-bass.pmpreset", "Helix Bass", 31, "complete", "Bass", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "hornet-swarm.pmpreset", "Hornet Swarm", 32, "complete", "Lead", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "modulation/dubstep-wobble.pmpreset", "Dubstep Wobble", 16, "modulation", "Bass", "Simple", "", nullptr, nullptr, kNoSteps },
        { "modulation/env-pluck.pmpreset", "Envelope Pluck", 17, "modulation", "Pluck", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "modulation/slow-filter-sweep.pmpreset", "Slow Filter Sweep", 42, "modulation", "Pad", "Simple", "", nullptr, nullptr, kNoSteps },
        { "modulation/trance-gate.pmpreset", "Trance Gate", 47, "modulation", "Pad", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "mono-glide-saw-sub-bass.pmpreset", "Mono Glide Saw Sub Bass", 34, "complete", "Bass", "Simple", "", nullptr, nullptr, kNoSteps },
        { "oscillators/clean-sine-sub.pmpreset", "Clean Sine + Sub", 9, "oscillators", "Bass", "Simple", "", nullptr, nullptr, kNoSteps },
        { "oscillators/detuned-square.pmpreset", "Detuned Square", 14, "oscillators", "Lead", "Simple", "", nullptr, nullptr, kNoSteps },
        { "oscillators/fat-saw-stack.pmpreset", "Fat Saw Stack", 23, "oscillators", "Lead", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "oscillators/pad-layers.pmpreset", "Pad Layers", 36, "oscillators", "Pad", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "pulsar-lead.pmpreset", "Pulsar Lead", 38, "complete", "Lead", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "reese-bass.pmpreset", "Reese Bass", 39, "complete", "Bass", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "s1mple/bright-lead.pmpreset", "Bright Lead", 8, "complete", "Lead", "Simple", "", "Saw", "Analog", { 1, 3, 3, 1, 1 } },
        { "s1mple/deep-sub.pmpreset", "Deep Sub", 12, "complete", "Bass", "Simple", "", "Sub Bass", "Bass", { 3, 2, 0, 0, 0 } },
        { "s1mple/ethereal-shimmer.pmpreset", "Ethereal Shimmer", 18, "complete", "Pad", "Simple", "", "Shimmer", "Texture", { 0, 0, 2, 3, 4 } },
        { "s1mple/fm-pluck.pmpreset", "FM Pluck", 27, "complete", "Pluck", "Simple", "", "Metallic Pluck", "FM Bass", { 2, 2, 0, 1, 0 } },
        { "s1mple/square-stab.pmpreset", "Square Stab", 44, "complete", "Keys", "Simple", "", "Square", "Analog", { 2, 4, 0, 1, 3 } },
        { "s1mple/warm-pad.pmpreset", "Warm Pad", 51, "complete", "Pad", "Simple", "", "Stack", "Analog", { 2, 0, 1, 2, 3 } },
        { "screaming-lead.pmpreset", "Screaming Lead", 41, "complete", "Lead", "Simple", "", nullptr, nullptr, kNoSteps },
        { "snappy-pluck.pmpreset", "Snappy Pluck", 43, "complete", "Pluck", "Simple", "", nullptr, nullptr, kNoSteps },
        { "sunrise-chord.pmpreset", "Sunrise Chord", 45, "complete", "Pad", "Moderate", "", nullptr, nullptr, kNoSteps },
        { "synth-guitar.pmpreset", "Synth Guitar", 46, "complete", "Pluck", "Advanced", "", nullptr, nullptr, kNoSteps },
        { "warm-horizon.pmpreset", "Warm Horizon", 49, "complete", "Pad", "Simple", "", nullptr, nullptr, kNoSteps },
    };
    // Built once on first call, as a function-local static, and shared by every test here.
    return table;
}

// Exactly `size` bytes are decoded as UTF-8.
juce::String textOf (const FactoryPresetText& entry)
{
    return juce::String::fromUTF8 (entry.text, entry.size);
}

// The name is matched in bankTable and the text taken from factoryPresetTexts at the same index.
// This relies on the two sharing one order, which the first test checks. An unknown name yields an
// empty string.
juce::String factoryText (const char* name)
{
    for (std::size_t i = 0; i < factoryPresetTexts().size(); ++i)
        if (juce::String (bankTable()[i].name) == juce::String (name))
            return textOf (factoryPresetTexts()[i]);
    return {};
}

// The pointer points into the processor's own factory list, so it is valid only while that
// processor lives. Null when no document has the name.
const PresetDocument* findFactory (PlumoraAudioProcessor& processor, const juce::String& name)
{
    for (const auto& document : processor.presets().getFactoryPresets())
        if (document.name == name)
            return &document;
    return nullptr;
}

// The value is the parameter's raw value in its own units (a cutoff in Hz, a unison count), not
// the host's 0...1 form. This is why 1800 can be compared directly.
float hostValue (PlumoraAudioProcessor& processor, const char* id)
{
    return processor.parameters().getRawParameterValue (id)->load();
}
} // namespace

TEST (FactoryBank, FiftyTwoTextsInBankOrderThatAllParseWithTheirNames)
{
    const auto& texts = factoryPresetTexts();
    // The bank size is pinned both in the compiled texts and in the table, so adding a document
    // means adding its row.
    ASSERT_EQ (texts.size(), 52u);
    ASSERT_EQ (bankTable().size(), 52u);
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        SCOPED_TRACE (texts[i].path);
        // Path equality at every index is what makes factoryText's index lookup valid.
        EXPECT_STREQ (texts[i].path, bankTable()[i].path);
        EXPECT_GT (texts[i].size, 0);
        const auto text = textOf (texts[i]);
        // juce::JSON is stricter than presetFromJson, so a document that only the preset reader
        // tolerates fails here.
        EXPECT_TRUE (juce::JSON::parse (text).isObject()) << "strict JSON, parsed without the document reader";
        const auto document = presetFromJson (text);
        EXPECT_FALSE (document.name.isEmpty());
        EXPECT_EQ (document.name, bankTable()[i].name);
        EXPECT_EQ (document.version, 1);
        // A newline followed by two spaces and a quote only appears in indented, multi-line JSON.
        EXPECT_TRUE (text.contains ("\n  \"")) << "hand-written: several lines, two-space indentation";
    }
}

TEST (FactoryBank, TheHostSeesTheSortedListWithEveryProgramWhereTheTablePutsIt)
{
    PlumoraAudioProcessor processor;
    ASSERT_EQ (processor.presets().getFactoryPresets().size(), 52u);
    ASSERT_EQ (processor.getNumPrograms(), 52);
    EXPECT_EQ (processor.getProgramName (0), "Afro House Pad");
    EXPECT_EQ (processor.getProgramName (51), "Warm Pad");
    // Every row's program index must name that row's document, so the host list is the table's
    // names in alphabetical order.
    for (const auto& row : bankTable())
        EXPECT_EQ (processor.getProgramName (row.program), row.name) << "program " << row.program;

    // A fresh processor starts on First Light, which sits at program 24 in the sorted list.
    EXPECT_EQ (processor.getCurrentPresetName(), "First Light");
    EXPECT_EQ (processor.getCurrentProgram(), 24);
    // Program 50 is Warm Lowpass, a filter-scope document; choosing it still makes it the current
    // preset name.
    processor.setCurrentProgram (50);
    EXPECT_EQ (processor.getCurrentPresetName(), "Warm Lowpass");
    EXPECT_EQ (processor.getCurrentProgram(), 50);
}

TEST (FactoryBank, ScopesTagsEffectTargetsAndSimpleMetadataMatchTheTable)
{
    PlumoraAudioProcessor processor;
    for (const auto& row : bankTable())
    {
        SCOPED_TRACE (row.name);
        const auto* document = findFactory (processor, row.name);
        ASSERT_NE (document, nullptr);
        // scopeId turns the scope enum back into the string used in the table.
        EXPECT_EQ (scopeId (document->scope), row.scope);
        EXPECT_EQ (document->tags.category, row.category);
        EXPECT_EQ (document->tags.complexity, row.complexity);
        EXPECT_EQ (document->effectTarget, row.effectTarget);
        EXPECT_FALSE (document->tags.character.isEmpty());

        // A row with a timbre name is an S!MPLE document. Such documents must say they were saved
        // from "beginner" mode and carry simpleMeta; all others say "advanced".
        const bool simple = row.timbreName != nullptr;
        EXPECT_EQ (document->savedFromMode, simple ? "beginner" : "advanced");
        EXPECT_EQ (document->simpleMeta.present, simple);
        if (simple)
        {
            EXPECT_TRUE (juce::String (row.path).startsWith ("s1mple/"));
            EXPECT_EQ (document->simpleMeta.timbreName, row.timbreName);
            EXPECT_EQ (document->simpleMeta.timbreCategory, row.timbreCategory);
            EXPECT_EQ (document->simpleMeta.steps, row.steps);
        }
    }
}

TEST (FactoryBank, TagsWavetablesAndProgramNumbersUseTheBankVocabulary)
{
    // The closed vocabularies: a tag outside these sets fails for the file that uses it.
    const std::set<juce::String> categories { "Pad", "Lead", "Bass", "Pluck", "Texture", "Keys" };
    const std::set<juce::String> complexities { "Simple", "Moderate", "Advanced" };
    const std::set<juce::String> characters { "Aggressive", "Bright", "Dark", "Deep", "Driven", "Evolving", "Glassy",
                                              "Metallic", "Mono", "Pluck", "Punchy", "Vocal", "Warm", "Wide" };
    // The twelve General MIDI program numbers the bank may use.
    const std::set<int> generalMidiPrograms { 5, 17, 25, 38, 39, 80, 81, 84, 89, 90, 98, 99 };
    std::set<int> programsUsed;
    int documentsWithProgram = 0;

    for (const auto& entry : factoryPresetTexts())
    {
        SCOPED_TRACE (entry.path);
        const auto text = textOf (entry);
        const auto document = presetFromJson (text);
        EXPECT_EQ (categories.count (document.tags.category), 1u);
        EXPECT_EQ (complexities.count (document.tags.complexity), 1u);
        for (const auto& word : document.tags.character)
            EXPECT_EQ (characters.count (word), 1u) << word;
        // An empty table name is allowed; anything else must be a factory wavetable name.
        for (const auto& table : { document.wavetable1, document.wavetable2 })
            EXPECT_TRUE (table.isEmpty() || isFactoryWavetableName (table.toStdString())) << table;

        // midiProgram is read from the raw JSON: an absent key gives a void var and is skipped,
        // and a present one must be an integer from the set.
        const auto program = juce::JSON::parse (text).getProperty ("midiProgram", {});
        if (! program.isVoid())
        {
            ++documentsWithProgram;
            EXPECT_TRUE (program.isInt()) << program.toString();
            EXPECT_EQ (generalMidiPrograms.count (static_cast<int> (program)), 1u) << static_cast<int> (program);
            programsUsed.insert (static_cast<int> (program));
        }
    }
    // 28 documents carry a program but only twelve numbers exist, so numbers repeat. The last
    // check also requires every one of the twelve to be used.
    EXPECT_EQ (documentsWithProgram, 28);
    EXPECT_EQ (programsUsed, generalMidiPrograms);
}

TEST (FactoryBank, SynthGuitarUsesCrLfLineEndsAndLoadsLikeTheOthers)
{
    for (std::size_t i = 0; i < factoryPresetTexts().size(); ++i)
    {
        const auto text = textOf (factoryPresetTexts()[i]);
        // Index 50 in path order is synth-guitar, the one file stored with CR LF line ends; every
        // other file must contain no CR at all.
        if (i == 50)
        {
            EXPECT_STREQ (factoryPresetTexts()[i].path, "synth-guitar.pmpreset");
            EXPECT_TRUE (text.contains ("\r\n"));
            // Once every CR LF pair is removed, a remaining LF would be one that had no CR before
            // it.
            EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1) << "every line ends in CR LF";
        }
        else
        {
            EXPECT_EQ (text.indexOfChar ('\r'), -1) << factoryPresetTexts()[i].path;
        }
    }

    // The same text parsed with CR LF and with LF must give equal parameters and as many routings,
    // so line ends cannot change what loads.
    const auto crlf = presetFromJson (factoryText ("Synth Guitar"));
    const auto lf = presetFromJson (factoryText ("Synth Guitar").replace ("\r\n", "\n"));
    EXPECT_EQ (crlf.parameters, lf.parameters);
    ASSERT_EQ (crlf.routings.size(), lf.routings.size());
    EXPECT_GT (crlf.routings.size(), 0u);

    PlumoraAudioProcessor processor;
    ASSERT_TRUE (processor.presets().loadPresetByName ("Synth Guitar"));
    EXPECT_EQ (processor.getCurrentPresetName(), "Synth Guitar");
    // Loading by name goes through the processor, and osc1_mode's raw value 2 is checked there.
    EXPECT_EQ (hostValue (processor, "osc1_mode"), 2.0f) << "a Karplus-Strong string";
    EXPECT_EQ (processor.engine().modMatrix().routings().size(), crlf.routings.size());
}

TEST (FactoryBank, AfroHousePadRoutingsWithOnlySourceTargetAndDepthLoadAsGlobalWithoutAudioRate)
{
    // The routings are read from the raw JSON, to see which ones are written with only three keys.
    const auto raw = juce::JSON::parse (factoryText ("Afro House Pad")).getProperty ("modRoutings", {});
    ASSERT_TRUE (raw.isArray());

    PlumoraAudioProcessor processor;
    ASSERT_TRUE (processor.presets().loadPresetByName ("Afro House Pad"));
    const auto& routings = processor.engine().modMatrix().routings();
    // The loaded matrix keeps the document's order, so raw entry i is compared with loaded routing
    // i.
    ASSERT_EQ (routings.size(), static_cast<std::size_t> (raw.size()));

    int shortForms = 0;
    for (int i = 0; i < raw.size(); ++i)
    {
        auto* object = raw[i].getDynamicObject();
        ASSERT_NE (object, nullptr);
        const auto& routing = routings[static_cast<std::size_t> (i)];
        EXPECT_EQ (routing.source, modSourceFromId (object->getProperty ("source").toString().toRawUTF8()));
        EXPECT_EQ (routing.target, index (*findParamID (object->getProperty ("target").toString().toStdString())));
        EXPECT_FLOAT_EQ (routing.depth, static_cast<float> (object->getProperty ("depth")));
        // An object with exactly three properties is the short form (source, target, depth). It
        // must load with global scope and without audio rate.
        if (object->getProperties().size() == 3)
        {
            ++shortForms;
            EXPECT_EQ (routing.scope, ModScope::global) << i;
            EXPECT_FALSE (routing.audioRate) << i;
        }
    }
    // At least two short-form routings are required, so the defaults above are really exercised.
    EXPECT_GE (shortForms, 2) << "the document carries routings in the short form";
}

TEST (FactoryBank, TheSimplePageListsExactlyTheSixS1mpleDocuments)
{
    PlumoraAudioProcessor processor;
    std::set<juce::String> listed;
    // The listing for the complete scope with an empty second argument and the flag set; its names
    // must be exactly the six s1mple/ rows.
    for (const auto* document : processor.presets().getPresetsForScope (PresetScope::complete, "", true))
        listed.insert (document->name);

    std::set<juce::String> expected;
    for (const auto& row : bankTable())
        if (juce::String (row.path).startsWith ("s1mple/"))
            expected.insert (row.name);

    EXPECT_EQ (expected.size(), 6u);
    EXPECT_EQ (listed, expected);
}

TEST (FactoryBank, StartingFromFirstLightLeavesTheHostMacrosAtTheirDefaults)
{
    PlumoraAudioProcessor processor;
    EXPECT_EQ (processor.getCurrentPresetName(), "First Light");
    // The host macros must sit at their spec defaults, even though First Light's document stores
    // macro1 as 0.5, checked further down.
    EXPECT_EQ (hostValue (processor, "macro1"), parameterSpec (ParamID::macro1).defaultValue);
    EXPECT_EQ (hostValue (processor, "macro2"), parameterSpec (ParamID::macro2).defaultValue);

    // The engine's own copy of a parameter is only checked after one block. The test requires the
    // host values to reach it during processBlock.
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.engine().parameterValue (ParamID::macro1), parameterSpec (ParamID::macro1).defaultValue)
        << "the host values reach the engine with the next block";

    // And the start-up sound is First Light's: a few of its values, its tables and its routings.
    EXPECT_EQ (hostValue (processor, "osc1_unison"), 6.0f);
    EXPECT_NEAR (hostValue (processor, "filt_cutoff"), 1800.0f, 0.01f);
    EXPECT_NEAR (hostValue (processor, "master_vol"), 0.78f, 1e-6f);
    EXPECT_EQ (processor.engine().wavetableId (0), "factory:analog_stack");
    EXPECT_EQ (processor.engine().wavetableId (1), "factory:triangle");
    // Nine routings, the same nine that are listed one by one in the next test.
    EXPECT_EQ (processor.engine().modMatrix().routings().size(), 9u);
}

TEST (FactoryBank, TheSixDocumentsGivenInFullAreStoredExactly)
{
    using Values = std::vector<std::pair<juce::String, float>>;
    // The comparison is in order and with exact float equality, so document.parameters must keep
    // the file's order and values as written.
    const auto expectValues = [] (const char* name, const Values& expected)
    {
        SCOPED_TRACE (name);
        const auto document = presetFromJson (factoryText (name));
        ASSERT_EQ (document.parameters.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_EQ (document.parameters[i].first, expected[i].first) << i;
            EXPECT_EQ (document.parameters[i].second, expected[i].second) << expected[i].first;
        }
    };

    expectValues ("First Light", {
        { "osc1_wt_pos", 0.15f }, { "osc1_unison", 6.0f }, { "osc1_detune", 28.0f }, { "osc1_drift_amt", 12.0f },
        { "osc1_drift_rate", 0.09f }, { "osc1_level", 1.0f }, { "osc1_pan", 0.0f }, { "osc1_stereo_width", 0.0f },
        { "osc2_wt_pos", 0.15f }, { "osc2_semi", -12.0f }, { "osc2_level", 0.35f }, { "osc2_pan", 0.0f },
        { "osc2_stereo_width", 0.0f }, { "sub_level", 0.18f }, { "amp_attack", 0.003f }, { "amp_decay", 0.45f },
        { "amp_sustain", 0.72f }, { "amp_release", 2.2f }, { "filt_type", 2.0f }, { "filt_cutoff", 1800.0f },
        { "filt_reso", 0.14f }, { "filt_drive", 0.18f }, { "filt_bypass", 0.0f }, { "modenv1_attack", 0.001f },
        { "modenv1_decay", 0.38f }, { "modenv1_sustain", 0.0f }, { "modenv1_release", 0.2f }, { "lfo1_rate", 0.12f },
        { "lfo1_depth", 0.5f }, { "lfo1_shape", 0.0f }, { "lfo2_rate", 0.07f }, { "lfo2_depth", 0.3f },
        { "lfo2_shape", 1.0f }, { "note_bloom_rate", 4.0f }, { "chorus_rate", 0.4f }, { "chorus_depth", 0.5f },
        { "chorus_mix", 0.42f }, { "chorus_bypass", 0.0f }, { "reverb_size", 0.62f }, { "reverb_damp", 0.45f },
        { "reverb_mix", 0.28f }, { "reverb_bypass", 0.0f }, { "delay_bypass", 1.0f }, { "dist_bypass", 1.0f },
        { "eq_bypass", 1.0f }, { "mbsat_bypass", 1.0f }, { "autofilter_bypass", 1.0f }, { "master_vol", 0.78f } });
    const auto firstLight = presetFromJson (factoryText ("First Light"));
    const std::vector<std::tuple<const char*, const char*, float, const char*>> firstLightRoutings {
        { "modenv1", "filt_cutoff", 0.72f, "per_voice" }, { "note_bloom", "osc1_wt_pos", 0.55f, "per_voice" },
        { "note_bloom", "osc1_stereo_width", 0.3f, "per_voice" }, { "lfo1", "filt_cutoff", 0.18f, "global" },
        { "lfo2", "osc1_pan", 0.35f, "global" }, { "velocity", "filt_cutoff", 0.28f, "per_voice" },
        { "velocity", "modenv1_decay", -0.2f, "per_voice" }, { "chord_complexity", "reverb_mix", 0.22f, "global" },
        { "mod_wheel", "reverb_mix", 0.4f, "global" } };
    // Each routing is compared field by field against the tuple at the same index, and none may be
    // audio rate.
    ASSERT_EQ (firstLight.routings.size(), firstLightRoutings.size());
    for (std::size_t i = 0; i < firstLightRoutings.size(); ++i)
    {
        const auto& [source, target, depth, scope] = firstLightRoutings[i];
        EXPECT_EQ (firstLight.routings[i].source, source);
        EXPECT_EQ (firstLight.routings[i].target, target);
        EXPECT_EQ (firstLight.routings[i].depth, depth);
        EXPECT_EQ (firstLight.routings[i].scope, scope);
        EXPECT_FALSE (firstLight.routings[i].audioRate);
    }
    EXPECT_EQ (firstLight.wavetable1, "factory:analog_stack");
    EXPECT_EQ (firstLight.wavetable2, "factory:triangle");
    EXPECT_EQ (firstLight.macro1, 0.5f);
    EXPECT_EQ (firstLight.macro2, 0.0f);
    EXPECT_FALSE (firstLight.mpeEnabled);
    EXPECT_EQ (firstLight.tags.character, juce::StringArray ({ "Warm", "Bright", "Evolving" }));

    expectValues ("Ping Pong Delay", {
        { "delay_time_l", 0.375f }, { "delay_time_r", 0.25f }, { "delay_feedback", 0.45f }, { "delay_mix", 0.3f },
        { "delay_bypass", 0.0f }, { "chorus_bypass", 1.0f }, { "reverb_bypass", 1.0f }, { "eq_bypass", 1.0f },
        { "dist_bypass", 1.0f }, { "mbsat_bypass", 1.0f } });

    expectValues ("Warm Pad", {
        { "autofilter_bypass", 1.0f }, { "osc1_wt_pos", 0.3f }, { "osc1_unison", 8.0f }, { "osc1_detune", 25.0f },
        { "osc1_drift_amt", 3.0f }, { "osc1_drift_rate", 0.12f }, { "amp_attack", 0.8f }, { "amp_decay", 2.0f },
        { "amp_sustain", 0.8f }, { "amp_release", 2.0f }, { "filt_type", 2.0f }, { "filt_cutoff", 5000.0f },
        { "filt_reso", 0.15f }, { "eq_low_gain", 2.0f }, { "eq_high_gain", -2.0f }, { "eq_bypass", 0.0f },
        { "dist_drive", 0.25f }, { "dist_mix", 0.3f }, { "dist_bypass", 0.0f }, { "lfo1_rate", 0.08f },
        { "lfo1_depth", 0.3f }, { "reverb_size", 0.5f }, { "reverb_damp", 0.5f }, { "reverb_mix", 0.3f },
        { "reverb_bypass", 0.0f }, { "delay_mix", 0.1f }, { "delay_time_l", 0.25f }, { "delay_time_r", 0.35f },
        { "delay_feedback", 0.2f }, { "delay_bypass", 0.0f }, { "chorus_mix", 0.3f }, { "chorus_rate", 1.2f },
        { "chorus_depth", 0.5f }, { "chorus_bypass", 0.0f } });
    const auto warmPad = presetFromJson (factoryText ("Warm Pad"));
    EXPECT_EQ (warmPad.wavetable1, "factory:analog_stack");
    // An empty wavetable2 means Warm Pad names no second table.
    EXPECT_EQ (warmPad.wavetable2, "");
    ASSERT_EQ (warmPad.routings.size(), 1u);
    EXPECT_EQ (warmPad.routings[0].source, "lfo1");
    EXPECT_EQ (warmPad.routings[0].target, "filt_cutoff");
    EXPECT_EQ (warmPad.routings[0].depth, 0.2f);
    EXPECT_EQ (warmPad.routings[0].scope, "global");

    // Trance Gate sets only three LFO values. Its gate comes from its single routing, onto
    // master_vol at depth 0.8.
    expectValues ("Trance Gate", { { "lfo1_rate", 8.0f }, { "lfo1_depth", 1.0f }, { "lfo1_shape", 4.0f } });
    const auto tranceGate = presetFromJson (factoryText ("Trance Gate"));
    ASSERT_EQ (tranceGate.routings.size(), 1u);
    EXPECT_EQ (tranceGate.routings[0].target, "master_vol");
    EXPECT_EQ (tranceGate.routings[0].depth, 0.8f);

    expectValues ("Warm Lowpass", {
        { "filt_type", 2.0f }, { "filt_cutoff", 800.0f }, { "filt_reso", 0.1f }, { "filt_drive", 0.15f }, { "filt_bypass", 0.0f } });
    // A filter-scope document carries no routings.
    EXPECT_TRUE (presetFromJson (factoryText ("Warm Lowpass")).routings.empty());

    expectValues ("Fat Saw Stack", {
        { "osc1_unison", 7.0f }, { "osc1_detune", 25.0f }, { "osc1_level", 0.85f }, { "osc1_drift_amt", 8.0f },
        { "osc2_unison", 5.0f }, { "osc2_detune", 20.0f }, { "osc2_level", 0.7f }, { "osc2_octave", 1.0f },
        { "osc2_drift_amt", 6.0f }, { "amp_attack", 0.005f }, { "amp_decay", 0.2f }, { "amp_sustain", 0.85f },
        { "amp_release", 0.3f } });
    const auto fatSaw = presetFromJson (factoryText ("Fat Saw Stack"));
    EXPECT_EQ (fatSaw.wavetable1, "factory:saw");
    EXPECT_EQ (fatSaw.wavetable2, "factory:saw");
}

// Typos in a hand-written file would be skipped silently on load: catch them here.
TEST (FactoryBank, EveryIdNamedInAFactoryFileIsKnownAndEveryValueInRange)
{
    // The routing scopes a file may name; routings without a scope key are not checked against
    // this set.
    const std::set<juce::String> scopes { "global", "per_voice", "per_note_capture" };
    for (const auto& entry : factoryPresetTexts())
    {
        SCOPED_TRACE (entry.path);
        const auto json = juce::JSON::parse (textOf (entry));
        const auto document = presetFromJson (textOf (entry));

        auto* parameters = json.getProperty ("parameters", {}).getDynamicObject();
        ASSERT_NE (parameters, nullptr);
        std::set<juce::String> seen;
        for (const auto& property : parameters->getProperties())
        {
            const auto id = property.name.toString();
            // Ids are looked up in the parameter table; a misspelled id finds nothing and stops
            // this file's checks.
            const auto row = findParamID (id.toStdString());
            ASSERT_TRUE (row.has_value()) << "unknown parameter " << id;
            EXPECT_TRUE (seen.insert (id).second) << "listed twice: " << id;
            const auto value = static_cast<float> (property.value);
            // clamp leaving a value unchanged means the value lies inside the parameter's range.
            EXPECT_EQ (parameterSpec (*row).clamp (value), value) << id << " out of range";
            // A partial document may only set parameters of its own scope; a complete document may
            // set any.
            if (document.scope != PresetScope::complete)
                EXPECT_TRUE (isInScope (document.scope, *row)) << id << " is outside the document's scope";
        }

        const auto routings = json.getProperty ("modRoutings", {});
        // Only complete and modulation documents may carry routings at all.
        if (document.scope != PresetScope::complete && document.scope != PresetScope::modulation)
            EXPECT_TRUE (routings.isVoid()) << "routings of this scope would never apply";
        for (int i = 0; i < routings.size(); ++i)
        {
            const auto& routing = routings[i];
            const auto source = routing.getProperty ("source", {}).toString();
            const auto target = routing.getProperty ("target", {}).toString();
            EXPECT_NE (modSourceFromId (source.toRawUTF8()), ModSourceID::unknown) << "unknown source " << source;
            EXPECT_TRUE (findParamID (target.toStdString()).has_value()) << "unknown target " << target;
            const auto depth = static_cast<double> (routing.getProperty ("depth", {}));
            // A missing depth reads as a void var, which converts to 0.0, so it fails here just
            // like an explicit zero.
            EXPECT_TRUE (depth >= -1.0 && depth <= 1.0 && depth != 0.0) << source << " -> " << target;
            if (routing.hasProperty ("scope"))
                EXPECT_EQ (scopes.count (routing.getProperty ("scope", {}).toString()), 1u);
        }
    }
}

namespace
{
// The rate and block size every render below uses.
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct Take
{
    std::vector<float> left, right;

    // Returns the mono mix (L+R)/2 of the seconds [from, to), clipped to the take's end. For
    // example, 0.05 to 0.95 at 48 kHz gives samples 2400 to 45599. A start past the end gives an
    // empty vector.
    std::vector<float> mid (double from, double to) const
    {
        std::vector<float> out;
        const auto a = static_cast<std::size_t> (from * kRate);
        const auto b = std::min (left.size(), static_cast<std::size_t> (to * kRate));
        for (auto i = a; i < b; ++i)
            out.push_back (0.5f * (left[i] + right[i]));
        return out;
    }

    // The largest absolute sample over both channels.
    double peak() const
    {
        double p = 0.0;
        for (std::size_t i = 0; i < left.size(); ++i)
            p = std::max ({ p, (double) std::abs (left[i]), (double) std::abs (right[i]) });
        return p;
    }

    bool finite() const
    {
        return std::all_of (left.begin(), left.end(), [] (float x) { return std::isfinite (x); })
            && std::all_of (right.begin(), right.end(), [] (float x) { return std::isfinite (x); });
    }
};

// A new processor for every take, so no voice, tail or effect state carries over from an earlier
// render. When a base is given it is loaded first, so a partial document overlays it.
std::unique_ptr<PlumoraAudioProcessor> freshProcessorWith (const PresetDocument& document, const PresetDocument* base = nullptr)
{
    auto processor = std::make_unique<PlumoraAudioProcessor>();
    processor->prepareToPlay (kRate, kBlock);
    if (base != nullptr)
        processor->presets().loadPreset (*base);
    processor->presets().loadPreset (document);
    return processor;
}

// Holds the notes for holdSeconds, then lets the sound ring for tailSeconds.
Take play (PlumoraAudioProcessor& processor, std::initializer_list<int> notes, double holdSeconds, double tailSeconds)
{
    Take take;
    juce::AudioBuffer<float> buffer (2, kBlock);
    // Both lengths round up to whole blocks. A 1.0 s hold is 48000 / 512 = 93.75, so 94 blocks and
    // note-offs at about 1.003 s; a 1.5 s tail adds 141 blocks, 235 in all.
    const int holdBlocks = static_cast<int> (std::ceil (holdSeconds * kRate / kBlock));
    const int blocks = holdBlocks + static_cast<int> (std::ceil (tailSeconds * kRate / kBlock));
    for (int block = 0; block < blocks; ++block)
    {
        juce::MidiBuffer midi;
        for (const int note : notes)
        {
            // Every note starts at sample 0 of the first block with velocity 100, and stops at
            // sample 0 of block holdBlocks.
            if (block == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
            if (block == holdBlocks)
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        }
        // The buffer is cleared before each block, so the take holds only what the processor wrote
        // into it.
        buffer.clear();
        processor.processBlock (buffer, midi);
        take.left.insert (take.left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
        take.right.insert (take.right.end(), buffer.getReadPointer (1), buffer.getReadPointer (1) + kBlock);
    }
    return take;
}

// The amplitude is floored at 1e-12, so a silent take gives a finite decibel value rather than the
// log of zero.
double decibels (double amplitude) { return test::decibels (std::max (amplitude, 1e-12)); }

// Loudest 20 ms window between from and to.
double loudestWindow (const Take& take, double from, double to)
{
    // 20 ms windows stepped by 10 ms, so each overlaps the next by half. A window is only used
    // when it ends by `to`; 0 to 0.2 s gives about nineteen windows.
    double loudest = 0.0;
    for (double t = from; t + 0.02 <= to; t += 0.01)
        loudest = std::max (loudest, test::rms (take.mid (t, t + 0.02)));
    return loudest;
}
} // namespace

TEST (FactoryBank, EveryCompleteSoundPlaysAChordALowAndAHighNoteCleanlyAndBelowFullScale)
{
    // This processor only lists the documents; each take is rendered by a fresh one.
    PlumoraAudioProcessor lister;
    std::printf ("\n%-26s %-8s %9s %9s %9s %9s %9s\n", "preset", "category", "chord pk", "chord rms", "C2 pk", "C5 pk", "C2 <500");
    int rendered = 0;
    for (const auto& document : lister.presets().getFactoryPresets())
    {
        if (document.scope != PresetScope::complete)
            continue;
        SCOPED_TRACE (document.name);
        ++rendered;

        // Chord C3-E3-G3 held 1 s, then 1.5 s of tail; C2 and C5 are each held 1 s, then 1 s of
        // tail.
        auto chordPlayer = freshProcessorWith (document);
        const auto chord = play (*chordPlayer, { 48, 52, 55 }, 1.0, 1.5);
        auto lowPlayer = freshProcessorWith (document);
        const auto low = play (*lowPlayer, { 36 }, 1.0, 1.0);
        auto highPlayer = freshProcessorWith (document);
        const auto high = play (*highPlayer, { 72 }, 1.0, 1.0);

        for (const auto* take : { &chord, &low, &high })
        {
            EXPECT_TRUE (take->finite());
            EXPECT_GT (take->peak(), 0.003) << "not silent (above -50 dBFS)";
            // The offset as a Hann-weighted mean, which a low note's partial
            // cycles at the ends of the take do not disturb.
            for (const auto* channel : { &take->left, &take->right })
            {
                // Each sample is weighted by a Hann window over the whole channel, and the
                // weighted sum is divided by the summed weights.
                double sum = 0.0, weights = 0.0;
                const auto n = static_cast<double> (channel->size());
                for (std::size_t i = 0; i < channel->size(); ++i)
                {
                    const double w = 0.5 - 0.5 * std::cos (2.0 * 3.141592653589793 * static_cast<double> (i) / n);
                    sum += w * (*channel)[i];
                    weights += w;
                }
                EXPECT_LT (std::abs (sum / weights), 0.001) << "an offset above -60 dBFS";
            }
        }
        // The chord's peak is held to 3 dB of headroom; the single notes only to 2 dB.
        const double chordPeak = decibels (chord.peak());
        EXPECT_LT (chordPeak, -3.0) << "a chord keeps 3 dB of headroom";
        // Single notes: saturation that does not alias rebuilds the corners a
        // clipper cuts between samples, so a hard-driven note's sample peak
        // sits up to a decibel above where plain clipping left it.
        EXPECT_LT (decibels (low.peak()), -2.0);
        EXPECT_LT (decibels (high.peak()), -2.0);

        const auto lowSpectrum = test::amplitudeSpectrum (low.mid (0.05, 0.95));
        // The share of the C2 take's spectral energy below 500 Hz, taken from 0.05 to 0.95 s,
        // while the note is held. 1.0 means all of it lies below 500 Hz.
        const double lowShare = test::bandEnergy (lowSpectrum, kRate, 0.0, 500.0) / test::bandEnergy (lowSpectrum, kRate, 0.0, kRate / 2);

        if (document.tags.category == "Bass")
            EXPECT_GT (lowShare, 0.75) << "a bass keeps most of its energy below 500 Hz";

        if (document.tags.category == "Pluck")
        {
            // The loudest 20 ms of the chord's first 0.2 s is compared with the RMS of 0.95 to 1.0
            // s. Keys are released only at about 1.003 s, so the drop must come from the sound
            // itself.
            const double start = loudestWindow (chord, 0.0, 0.2);
            const double oneSecondOn = test::rms (chord.mid (0.95, 1.0));
            EXPECT_LT (decibels (oneSecondOn / start), -12.0) << "a pluck has decayed a second after the note start, keys still held";
        }

        // The table prints the chord peak, the chord RMS over its first second, both single-note
        // peaks and the low-frequency share.
        std::printf ("%-26s %-8s %9.1f %9.1f %9.1f %9.1f %9.2f\n", document.name.toRawUTF8(), document.tags.category.toRawUTF8(),
                     chordPeak, decibels (test::rms (chord.mid (0.0, 1.0))), decibels (low.peak()), decibels (high.peak()), lowShare);
    }
    std::fflush (stdout);
    // 36 complete documents; with the 16 partial ones below, they make the 52.
    EXPECT_EQ (rendered, 36);
}

TEST (FactoryBank, EveryPartialPresetOverTheStartupSoundStaysFiniteAndBelowFullScale)
{
    PlumoraAudioProcessor lister;
    // Partial documents are played over First Light, the start-up sound, so that every part they
    // leave untouched is set.
    const auto* firstLight = findFactory (lister, "First Light");
    ASSERT_NE (firstLight, nullptr);
    int rendered = 0;
    for (const auto& document : lister.presets().getFactoryPresets())
    {
        if (document.scope == PresetScope::complete)
            continue;
        SCOPED_TRACE (document.name);
        ++rendered;
        auto processor = freshProcessorWith (document, firstLight);
        // The partial document, loaded last, becomes the current preset name.
        EXPECT_EQ (processor->getCurrentPresetName(), document.name);
        const auto chord = play (*processor, { 48, 52, 55 }, 1.0, 1.0);
        EXPECT_TRUE (chord.finite());
        EXPECT_GT (chord.peak(), 0.003);
        EXPECT_LT (decibels (chord.peak()), -3.0);
    }
    EXPECT_EQ (rendered, 16);
}

// The meter the bank is levelled with reads as loudness meters are
// calibrated: a full-scale 997 Hz sine in one channel is -3.01 LUFS, and a
// 1-second burst is spread over the 3-second stretch it falls in.
TEST (FactoryBank, TheLoudnessMeterReadsCalibratedLevels)
{
    // Builds a 997 Hz full-scale sine that sounds only between from and to, zero elsewhere, at the
    // meter's sample rate.
    const auto sine = [] (double seconds, double from, double to)
    {
        std::vector<float> x (static_cast<std::size_t> (seconds * test::kLoudnessSampleRate));
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            const double t = static_cast<double> (i) / test::kLoudnessSampleRate;
            x[i] = t >= from && t < to ? static_cast<float> (std::sin (2.0 * 3.141592653589793 * 997.0 * t)) : 0.0f;
        }
        return x;
    };
    const std::vector<float> silence (static_cast<std::size_t> (10.0 * test::kLoudnessSampleRate), 0.0f);
    // One full-scale channel with the other silent reads -3.01 LUFS.
    EXPECT_NEAR (test::loudestShortTermLoudness (sine (10.0, 0.0, 10.0), silence), -3.01, 0.05);
    // A 1 s burst spread over a 3 s stretch is 10*log10(3) = 4.77 dB lower: -7.78 LUFS.
    EXPECT_NEAR (test::loudestShortTermLoudness (sine (10.0, 4.0, 5.0), silence), -3.01 - 10.0 * std::log10 (3.0), 0.05);
    // Pure silence reads exactly -200, the meter's floor value.
    EXPECT_EQ (test::loudestShortTermLoudness (silence, silence), -200.0);
}

// The bank is balanced: every complete sound, playing the renderer's demo
// phrase, is as loud as "First Light" within 4 dB at its loudest 3 seconds
// (K-weighted, as a loudness meter reads it) and peaks below -1 dBFS, so
// stepping through the bank needs no hand on the volume. "Warm Pad" is one
// of the six documents stored exactly as given, so it cannot be levelled: it
// plays 4.3 dB below "First Light" and is held to where it is.
TEST (FactoryBank, EveryCompleteSoundPlaysTheDemoAsLoudAsFirstLightAndBelowMinusOneDbfs)
{
    struct Level
    {
        juce::String name;
        double loudness, peak;
    };
    std::vector<Level> levels;
    double reference = 0.0;

    PlumoraAudioProcessor lister;
    const auto demo = render::demoPhrase (120.0);
    for (const auto& document : lister.presets().getFactoryPresets())
    {
        if (document.scope != PresetScope::complete)
            continue;
        auto processor = freshProcessorWith (document);
        // Each demo render uses the meter's sample rate and a 2 s tail.
        const auto rendered = render::renderPerformance (*processor, demo, test::kLoudnessSampleRate, kBlock, 2.0);
        const auto& audio = rendered.audio;
        const std::vector<float> left (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples());
        const std::vector<float> right (audio.getReadPointer (1), audio.getReadPointer (1) + audio.getNumSamples());
        // The peak is the larger magnitude of the two channels over the whole render.
        const double peak = std::max (audio.getMagnitude (0, 0, audio.getNumSamples()), audio.getMagnitude (1, 0, audio.getNumSamples()));
        levels.push_back ({ document.name, test::loudestShortTermLoudness (left, right), decibels (peak) });
        if (document.name == "First Light")
            reference = levels.back().loudness;
    }
    ASSERT_EQ (levels.size(), 36u);
    // reference starts at 0.0, so a value below -5 shows that First Light was found and measured.
    ASSERT_LT (reference, -5.0) << "First Light was rendered";

    std::printf ("\n%-26s %9s %9s %9s\n", "preset", "LUFS 3 s", "vs First", "peak dB");
    for (const auto& level : levels)
    {
        SCOPED_TRACE (level.name);
        std::printf ("%-26s %9.1f %+9.1f %9.1f\n", level.name.toRawUTF8(), level.loudness, level.loudness - reference, level.peak);
        // Warm Pad is held to 4.3 dB below the reference within 0.3 dB. Every other sound only has
        // to be within 4 dB, above or below.
        if (level.name == "Warm Pad")
            EXPECT_NEAR (level.loudness, reference - 4.3, 0.3);
        else
            EXPECT_NEAR (level.loudness, reference, 4.0);
        EXPECT_LT (level.peak, -1.0);
    }
    std::fflush (stdout);
}

// Every routing of every factory document can move its target: none listed
// twice, and none from a one-way source (0 ... 1) pushing a value that
// already sits at the end of its range further past it.
TEST (FactoryBank, EveryRoutingCanMoveItsTarget)
{
    // These sources swing both ways, so they can move a target from either end of its range and
    // are not checked.
    const std::set<juce::String> bipolar { "lfo1", "lfo2", "lfo3", "lfo4", "pitch_bend", "mpe_slide", "mpe_glide", "sample_and_hold" };
    PlumoraAudioProcessor lister;
    int routings = 0;
    for (const auto& document : lister.presets().getFactoryPresets())
    {
        SCOPED_TRACE (document.name);
        // Duplicates are counted per document and by source, target and scope together, so one
        // pair under two scopes is allowed.
        std::set<std::tuple<juce::String, juce::String, juce::String>> seen;
        for (const auto& routing : document.routings)
        {
            ++routings;
            EXPECT_TRUE (seen.insert ({ routing.source, routing.target, routing.scope }).second)
                << routing.source << " -> " << routing.target << " is listed twice";

            const auto target = findParamID (routing.target.toStdString());
            ASSERT_TRUE (target.has_value()) << routing.target;
            if (bipolar.count (routing.source) > 0 || routing.depth == 0.0f)
                continue;
            const auto& row = parameterSpec (*target);
            // The target's starting value is the document's own value, clamped, or the spec
            // default when the document does not set it.
            float base = row.defaultValue;
            for (const auto& [name, value] : document.parameters)
                if (name == routing.target)
                    base = row.clamp (value);
            // A positive depth from a one-way source only raises the target, so a target already
            // at its maximum cannot move; a negative depth fails at the minimum in the same way.
            EXPECT_FALSE (routing.depth > 0.0f ? base >= row.max : base <= row.min)
                << routing.source << " -> " << routing.target << " pushes " << base << " past the end of its range";
        }
    }
    // Over a hundred routings across the bank, so the checks above ran on a real number of them.
    EXPECT_GT (routings, 100);
}
