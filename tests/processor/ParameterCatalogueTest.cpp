/*
 * Checks the parameter catalogue, a table of rows that each give an id, name, group, range,
 * default and kind, against itself and against what the processor publishes to a host. The first
 * tests read only the catalogue: ids are unique, defaults lie inside their range, lookups by id
 * and by row agree, values clamp into range, and each value has the right display text and reads
 * back from typed text. The ParameterLayout tests build a PlumoraAudioProcessor and compare each
 * published parameter with its row: name, group, range, step count, boolean flag and displayed
 * text. The two table-driven suites run one check per case through gtest's value-parameterised
 * tests.
 */
#include "parameters/ParameterCatalogue.h"
#include "parameters/ParameterText.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

using namespace plumora;

TEST (ParameterCatalogue, RowsAreUniqueAndLookUpsRoundTrip)
{
    // The set's insert reports false for an id already seen, so a duplicated row fails here and
    // the message names its id.
    std::set<std::string> ids;
    for (int row = 0; row < kNumParameters; ++row)
    {
        const auto& definition = parameterCatalogue()[row];
        EXPECT_TRUE (ids.insert (definition.id).second) << definition.id;
        EXPECT_LE (definition.min, definition.defaultValue) << definition.id;
        EXPECT_LE (definition.defaultValue, definition.max) << definition.id;
        // A lookup by text and a lookup by row must name the same parameter. ASSERT stops the loop
        // at the first mismatch, since later rows would then be compared against a shifted table.
        ASSERT_EQ (findParamID (definition.id), paramIDFromIndex (row)) << definition.id;
    }

    // These fix the row order: inserting or moving a row ahead of any of these parameters changes
    // its index and fails here.
    EXPECT_EQ (index (ParamID::osc1_wt_pos), 0);
    EXPECT_EQ (index (ParamID::master_vol), 28);
    EXPECT_EQ (index (ParamID::voice_mode), 138);
    EXPECT_STREQ (parameterSpec (ParamID::fm_feedback).id, "fm_feedback");
    EXPECT_STREQ (parameterSpec (ParamID::filt_cutoff).name, "Filter Cutoff");
    EXPECT_EQ (parameterSpec (ParamID::filt_type).defaultValue, 2.0f);
}

TEST (ParameterCatalogue, UnknownIdsAndRowsYieldNothing)
{
    // Lookup by id is exact, so empty text, a different case and a trailing space each find
    // nothing. Rows below zero, and rows at kNumParameters or beyond, also give no parameter.
    EXPECT_FALSE (findParamID ("").has_value());
    EXPECT_FALSE (findParamID ("FILT_CUTOFF").has_value());
    EXPECT_FALSE (findParamID ("filt_cutoff ").has_value());
    EXPECT_FALSE (paramIDFromIndex (-1).has_value());
    EXPECT_FALSE (paramIDFromIndex (kNumParameters).has_value());
}

TEST (ParameterCatalogue, ClampPullsEverythingIntoRange)
{
    // Cutoff runs from 20 to 20000. Values above go to the maximum and values below go to the
    // minimum. NaN also comes out as the minimum, not as NaN.
    const auto& cutoff = parameterSpec (ParamID::filt_cutoff);
    EXPECT_EQ (cutoff.clamp (1.0e9f), 20000.0f);
    EXPECT_EQ (cutoff.clamp (-5.0f), 20.0f);
    EXPECT_EQ (cutoff.clamp (std::nanf ("")), 20.0f);
    EXPECT_EQ (cutoff.clamp (440.0f), 440.0f);
}

// One display case: the parameter, a plain value in its own units, and the text expected for it.
struct TextCase
{
    ParamID id;
    float value;
    const char* expected;
};

class ParameterValueText : public testing::TestWithParam<TextCase> {};

TEST_P (ParameterValueText, ReadsAsTheHostShowsIt)
{
    const auto& c = GetParam();
    // parameterValueText gives no text for some parameters. value_or turns that into "<default>",
    // so the rows at the end of the list expect that nothing is produced.
    EXPECT_EQ (parameterValueText (parameterSpec (c.id), c.value).value_or ("<default>"), c.expected);
}

// The cases show rounding and unit changes. 0.0999 s is 99.9 ms, which shows as 100 ms at three
// figures, and 0.9996 s rounds up to 1.00 s. 12.34 s keeps three figures as 12.3 s. Choice indices
// outside the list, such as lfo1_shape 6 and delay_division -1, show "?", while osc1_mode 7 shows
// "Wavetable".
INSTANTIATE_TEST_SUITE_P (AllKinds, ParameterValueText, testing::Values (
    TextCase { ParamID::filt_cutoff, 5000.0f, "5000 Hz" },
    TextCase { ParamID::amp_attack, 0.3f, "300 ms" },
    TextCase { ParamID::amp_attack, 0.003f, "3.0 ms" },
    TextCase { ParamID::amp_attack, 0.0999f, "100 ms" },
    TextCase { ParamID::amp_attack, 0.9996f, "1.00 s" },
    TextCase { ParamID::amp_release, 2.2f, "2.20 s" },
    TextCase { ParamID::amp_release, 12.34f, "12.3 s" },
    TextCase { ParamID::chorus_mix, 0.42f, "42%" },
    TextCase { ParamID::osc1_tune, 15.0f, "15.0 ct" },
    TextCase { ParamID::osc1_tune, -100.0f, "-100 ct" },
    TextCase { ParamID::osc1_tune, -9.999f, "-10.0 ct" },
    TextCase { ParamID::filt_cutoff, 150.7f, "151 Hz" },
    TextCase { ParamID::filt_env_amount, -0.5f, "-50%" },
    TextCase { ParamID::master_vol, 0.8f, "80%" },
    TextCase { ParamID::master_vol, 0.29f, "29%" },
    TextCase { ParamID::osc1_octave, -3.0f, "-3" },
    TextCase { ParamID::lfo1_shape, 5.0f, "S&H" },
    TextCase { ParamID::lfo1_shape, 6.0f, "?" },
    TextCase { ParamID::filt_type, 0.0f, "Off" },
    TextCase { ParamID::filt_type, 8.0f, "Formant" },
    TextCase { ParamID::arp_rate, 4.0f, "1/16T" },
    TextCase { ParamID::arp_pattern, 6.0f, "Random Unique" },
    TextCase { ParamID::delay_division, 1.0f, "1/4D" },
    TextCase { ParamID::delay_division, -1.0f, "?" },
    TextCase { ParamID::arp_enabled, 1.0f, "On" },
    TextCase { ParamID::arp_enabled, 0.0f, "Off" },
    TextCase { ParamID::filt_bypass, 1.0f, "Bypass" },
    TextCase { ParamID::filt_bypass, 0.0f, "On" },
    TextCase { ParamID::osc1_mode, 0.0f, "Wavetable" },
    TextCase { ParamID::osc1_mode, 1.0f, "SuperSaw" },
    TextCase { ParamID::osc1_mode, 2.0f, "Karplus-Strong" },
    TextCase { ParamID::osc1_mode, 7.0f, "Wavetable" },
    TextCase { ParamID::fm_mode, 1.0f, "Phase FM" },
    TextCase { ParamID::chorus_mode, 1.0f, "Ensemble" },
    TextCase { ParamID::chorus_mode, 0.0f, "Classic" },
    TextCase { ParamID::osc1_ks_pick_dir, 1.0f, "Up" },
    TextCase { ParamID::voice_mode, 1.0f, "Mono" },
    TextCase { ParamID::voice_mode, 0.0f, "Poly" },
    TextCase { ParamID::osc1_pan, 0.5f, "<default>" },
    TextCase { ParamID::lfo1_mode, 1.0f, "<default>" },
    TextCase { ParamID::noise_filter_mode, 2.0f, "<default>" }));


// Typed text reads back the way values are shown, so a knob's value editor
// and a host's text field take what they display; text that means nothing
// gives nothing, and the caller keeps the value it had.
struct TypedCase
{
    ParamID id;
    const char* text;
    // Empty when the text must be refused and the caller keeps its value.
    std::optional<float> expected;
};

class ParameterTypedText : public testing::TestWithParam<TypedCase> {};

TEST_P (ParameterTypedText, ReadsWhatTheKnobShows)
{
    const auto& c = GetParam();
    // The result is optional, so has_value is compared first; dereferencing an empty result would
    // be undefined behaviour.
    const auto value = parameterValueFromText (parameterSpec (c.id), c.text);
    ASSERT_EQ (value.has_value(), c.expected.has_value()) << c.text;
    if (c.expected)
        EXPECT_FLOAT_EQ (*value, *c.expected) << c.text;
}

// Both "2.5k" and "2.5 kHz" give 2500. "250 ms" gives 0.25 s. A bare "50" on a percent parameter
// reads as 50%, so 0.5. Choice names match in any case ("formant" gives 8), and a bare index such
// as "3" is also taken. A wrong unit ("5000 s" on a frequency), "nan", "1e99" and unknown names
// give nothing.
INSTANTIATE_TEST_SUITE_P (AllKinds, ParameterTypedText, testing::Values (
    TypedCase { ParamID::filt_cutoff, "5000 Hz", 5000.0f },
    TypedCase { ParamID::filt_cutoff, " 630 ", 630.0f },
    TypedCase { ParamID::filt_cutoff, "2.5k", 2500.0f },
    TypedCase { ParamID::filt_cutoff, "2.5 kHz", 2500.0f },
    TypedCase { ParamID::amp_attack, "250 ms", 0.25f },
    TypedCase { ParamID::amp_attack, "0.30 s", 0.3f },
    TypedCase { ParamID::osc1_tune, "-10.00 ct", -10.0f },
    TypedCase { ParamID::master_vol, "80%", 0.8f },
    TypedCase { ParamID::master_vol, "50", 0.5f },
    TypedCase { ParamID::filt_env_amount, "-50%", -0.5f },
    TypedCase { ParamID::osc1_octave, "-3", -3.0f },
    TypedCase { ParamID::filt_type, "LP24", 2.0f },
    TypedCase { ParamID::filt_type, "formant", 8.0f },
    TypedCase { ParamID::filt_type, "3", 3.0f },
    TypedCase { ParamID::delay_division, "1/4D", 1.0f },
    TypedCase { ParamID::filt_bypass, "Bypass", 1.0f },
    TypedCase { ParamID::osc1_mode, "Karplus-Strong", 2.0f },
    TypedCase { ParamID::osc1_pan, "0.25", 0.25f },
    TypedCase { ParamID::filt_cutoff, "loud", std::nullopt },
    TypedCase { ParamID::filt_cutoff, "", std::nullopt },
    TypedCase { ParamID::filt_cutoff, "5000 s", std::nullopt },
    TypedCase { ParamID::master_vol, "nan", std::nullopt },
    TypedCase { ParamID::master_vol, "1e99", std::nullopt },
    TypedCase { ParamID::filt_type, "LP48", std::nullopt }));


namespace
{
// The group that directly holds parameter; its id is the row's group path.
const juce::AudioProcessorParameterGroup* groupHolding (const juce::AudioProcessorParameterGroup& root,
                                                       const juce::AudioProcessorParameter* parameter)
{
    // getSubgroups(true) walks every nested group, while getParameters(false) lists only a group's
    // direct parameters, so the group found is the innermost holder. The const_cast is there only
    // because contains takes the array's non-const pointer type.
    for (const auto* group : root.getSubgroups (true))
        if (group->getParameters (false).contains (const_cast<juce::AudioProcessorParameter*> (parameter)))
            return group;
    // Null for a parameter held directly by the root, or for one that is not in the tree.
    return nullptr;
}
} // namespace

TEST (ParameterLayout, PublishesEveryRowWithItsRangeTextAndGroup)
{
    PlumoraAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // The host sees exactly one parameter per catalogue row.
    ASSERT_EQ (parameters.size(), kNumParameters);

    const auto& tree = processor.getParameterTree();
    for (int row = 0; row < kNumParameters; ++row)
    {
        const auto& definition = parameterCatalogue()[row];
        auto* parameter = processor.parameters().getParameter (definition.id);
        ASSERT_NE (parameter, nullptr) << definition.id;
        EXPECT_EQ (parameter->getName (100).toStdString(), definition.name);
        const auto* group = groupHolding (tree, parameter);
        ASSERT_NE (group, nullptr) << definition.id;
        // A group's id is its path of group names, such as "Osc/Osc 1".
        EXPECT_EQ (group->getID().toStdString(), definition.group) << definition.id;

        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const auto& range = ranged->getNormalisableRange();
        EXPECT_EQ (range.start, definition.min);
        EXPECT_EQ (range.end, definition.max);
        // The range uses the row's own start and end with a skew of 1, so the normalised value is
        // a straight line over the plain range.
        EXPECT_EQ (range.skew, 1.0f);
        // Stepped kinds snap to whole numbers with an interval of 1; other kinds have 0, a
        // continuous range.
        EXPECT_EQ (range.interval, isStepped (definition.kind) ? 1.0f : 0.0f) << definition.id;
        // The default is stored normalised, and converting it back must give the row's plain
        // default.
        EXPECT_FLOAT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), definition.defaultValue) << definition.id;

        // The processor starts as a factory preset, so the current value is not
        // the default: check the text of both.
        if (const auto text = parameterValueText (definition, definition.defaultValue))
        {
            // For rows that have their own text, the host's text for the default must match
            // parameterValueText.
            EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 100).toStdString(), *text) << definition.id;
        }
        // The current value, converted to plain units, must show the same text through the host's
        // current-value call.
        if (const auto text = parameterValueText (definition, ranged->convertFrom0to1 (parameter->getValue())))
        {
            EXPECT_EQ (parameter->getCurrentValueAsText().toStdString(), *text) << definition.id;
        }
    }
}

TEST (ParameterLayout, TopGroupsComeInOrderOfFirstMentionWithRowOrderInside)
{
    PlumoraAudioProcessor processor;
    juce::StringArray topNames;
    // Iterating the tree yields its top-level nodes; only groups are collected here.
    for (const auto* node : processor.getParameterTree())
        if (const auto* group = node->getGroup())
            topNames.add (group->getName());

    // Top groups come in the order each group is first named by a catalogue row, not in
    // alphabetical order.
    EXPECT_EQ (topNames.joinIntoString (","), "Osc,Envelope,Master,Filter,FX,Mod,Macros,Arp,Character");

    const auto* osc = processor.getParameterTree().getSubgroups (false)[0];
    juce::StringArray oscChildren;
    // These are the direct children of the Osc group, with "param" standing for a bare parameter;
    // the expected list contains none.
    for (const auto* node : *osc)
        oscChildren.add (node->getGroup() != nullptr ? node->getGroup()->getID() : "param");
    EXPECT_EQ (oscChildren.joinIntoString (","), "Osc/Osc 1,Osc/Osc 2,Osc/Sub,Osc/Noise,Osc/FM");

    const auto* osc1 = osc->getSubgroups (false)[0];
    juce::StringArray osc1Ids;
    for (const auto* parameter : osc1->getParameters (false))
        osc1Ids.add (dynamic_cast<const juce::AudioProcessorParameterWithID*> (parameter)->paramID);
    // Inside a group, parameters keep catalogue row order. The first entry, the 11th and 12th
    // entries and the count of 18 pin that order.
    EXPECT_EQ (osc1Ids[0], "osc1_wt_pos");
    EXPECT_EQ (osc1Ids[10], "osc1_stereo_width");
    EXPECT_EQ (osc1Ids[11], "osc1_mode");
    EXPECT_EQ (osc1Ids.size(), 18);
}

TEST (ParameterLayout, SteppedParametersOnlyTakeWholeValues)
{
    PlumoraAudioProcessor processor;
    auto* octave = processor.parameters().getParameter ("osc1_octave");
    // 1.4 on the stepped octave parameter comes out as 1. 1234.5 on the continuous cutoff stays
    // within 0.01.
    octave->setValueNotifyingHost (octave->convertTo0to1 (1.4f));
    EXPECT_EQ (processor.parameters().getRawParameterValue ("osc1_octave")->load(), 1.0f);

    auto* cutoff = processor.parameters().getParameter ("filt_cutoff");
    cutoff->setValueNotifyingHost (cutoff->convertTo0to1 (1234.5f));
    EXPECT_NEAR (processor.parameters().getRawParameterValue ("filt_cutoff")->load(), 1234.5f, 0.01f);
}

// Kinds from Integer on are steps to the host, with their count; on/off
// switches and bypasses are toggles; the rest are continuous. The normalised
// mapping is the float parameter's, so stored automation keeps its meaning.
TEST (ParameterLayout, SteppedKindsReportThemselvesDiscreteAndSwitchesBoolean)
{
    PlumoraAudioProcessor processor;
    int discrete = 0, toggles = 0;
    for (int row = 0; row < kNumParameters; ++row)
    {
        const auto& definition = parameterCatalogue()[row];
        auto* parameter = processor.parameters().getParameter (definition.id);
        ASSERT_NE (parameter, nullptr);
        const bool stepped = isStepped (definition.kind);
        const bool toggle = definition.kind == ParameterKind::OnOff || definition.kind == ParameterKind::Bypass;
        EXPECT_EQ (parameter->isDiscrete(), stepped) << definition.id;
        EXPECT_EQ (parameter->isBoolean(), toggle) << definition.id;
        if (stepped)
        {
            // The step count covers min to max inclusive; for example, a row from -3 to 3 would
            // have 7 steps.
            const int count = static_cast<int> (definition.max - definition.min) + 1;
            EXPECT_EQ (parameter->getNumSteps(), count) << definition.id;
            // Step k sits at normalised k/(count-1) and must convert to min+k. With 7 steps, 0.5
            // gives min+3.
            for (int step = 0; step < count; ++step)
                EXPECT_EQ (parameter->convertFrom0to1 (static_cast<float> (step) / static_cast<float> (count - 1)), definition.min + static_cast<float> (step))
                    << definition.id;
        }
        discrete += stepped ? 1 : 0;
        toggles += toggle ? 1 : 0;
    }
    // These are lower bounds only, so adding rows keeps them passing, but a change that drops the
    // stepped or toggle flag across a kind fails.
    EXPECT_GT (discrete, 20);
    EXPECT_GT (toggles, 5);
}
