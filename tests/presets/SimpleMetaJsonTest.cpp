// The S!MPLE metadata in a preset file: the sound map's point and the
// blocks' animations round trip, older files without them read as before,
// and whatever is malformed is clamped or left out.

#include "presets/PresetDocument.h"

#include <gtest/gtest.h>

using namespace plumora;

namespace
{
using Animation = SimpleMeta::Animation;

// Two animations are equal when block, source and target all match. It sits in the anonymous
// namespace so the element checks below can compare with ==.
bool operator== (const Animation& a, const Animation& b) { return a.block == b.block && a.source == b.source && a.target == b.target; }

// Compares field by field so a failure names the field. The ASSERTs return from this helper on a
// mismatch, so the point is only dereferenced, and the animations only indexed, once both sides
// agree on presence and size.
void expectSameMeta (const SimpleMeta& actual, const SimpleMeta& expected)
{
    EXPECT_EQ (actual.present, expected.present);
    EXPECT_EQ (actual.timbreName, expected.timbreName);
    EXPECT_EQ (actual.timbreCategory, expected.timbreCategory);
    EXPECT_EQ (actual.steps, expected.steps);
    // Presence is checked first; if it differed, dereferencing actual.mapPosition below could read
    // an empty optional.
    ASSERT_EQ (actual.mapPosition.has_value(), expected.mapPosition.has_value());
    if (expected.mapPosition)
    {
        EXPECT_EQ (*actual.mapPosition, *expected.mapPosition);
    }
    EXPECT_EQ (actual.animationsRecorded, expected.animationsRecorded);
    // Without this size check the loop, which runs over the expected list, could index past the
    // end of actual.animations.
    ASSERT_EQ (actual.animations.size(), expected.animations.size());
    for (std::size_t i = 0; i < expected.animations.size(); ++i)
        EXPECT_TRUE (actual.animations[i] == expected.animations[i]) << "animation " << i;
}

// A complete document as a S!MPLE save writes it.
PresetDocument documentWith (const SimpleMeta& meta)
{
    PresetDocument document;
    document.name = "Round Trip";
    document.parameters = { { "filt_cutoff", 16000.0f } };
    document.routings = { { "lfo2", "filt_cutoff", 0.5f, "global", false } };
    document.savedFromMode = "beginner";
    // The document also carries a parameter, a routing and a mode, so the round trip covers the
    // metadata inside a full file rather than alone.
    document.simpleMeta = meta;
    return document;
}

SimpleMeta readMeta (const juce::String& simpleMetaJson)
{
    // The fragment is spliced in raw after "simpleMeta": so it must be one JSON value. The wrapper
    // adds the name, version and scope a preset needs, and only the parsed metadata is returned.
    return presetFromJson (R"({"name": "X", "version": 1, "scope": "complete", "simpleMeta": )" + simpleMetaJson + "}").simpleMeta;
}
} // namespace

TEST (SimpleMetaJson, MapPositionAndAnimationsRoundTripThroughTheFileText)
{
    struct Case
    {
        const char* what;
        std::optional<juce::Point<float>> position;
        bool recorded;
        std::vector<Animation> animations;
    };
    // The first case matches a file written before points and animations existed. "corners" uses
    // both ends of the 0 to 1 range and block 4, the last of five. 0.123456 checks that the
    // written text keeps enough digits to read back the same float.
    const Case cases[] = {
        { "neither (as saved before)", std::nullopt, false, {} },
        { "a point, nothing animating", juce::Point<float> (0.9f, 0.85f), true, {} },
        { "corners", juce::Point<float> (0.0f, 1.0f), true, { { 4, ModSourceID::lfo4, ParamID::osc1_detune } } },
        { "three animations", juce::Point<float> (0.123456f, 0.3f), true,
          { { 0, ModSourceID::lfo2, ParamID::filt_cutoff }, { 3, ModSourceID::lfo3, ParamID::reverb_mix },
            { 1, ModSourceID::modenv2, ParamID::filt_reso } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Aggregate order: present, timbreName, timbreCategory, then five steps, one per block.
        // The -1 among them must read back unchanged.
        SimpleMeta meta { true, "Stack", "Analog", { 0, 2, -1, 3, 4 } };
        meta.mapPosition = c.position;
        meta.animationsRecorded = c.recorded;
        meta.animations = c.animations;

        const auto text = presetToJson (documentWith (meta));
        const auto read = presetFromJson (text);
        expectSameMeta (read.simpleMeta, meta);
        // Writing the read document again must give the same text, so reading loses, adds and
        // reorders nothing.
        EXPECT_EQ (presetToJson (read), text) << "written again, the same text";

        // What a reader that knows only the older fields finds is unchanged.
        const auto json = juce::JSON::parse (text)["simpleMeta"];
        EXPECT_EQ (json["timbreName"].toString(), "Stack");
        EXPECT_EQ (json["blockSteps"].size(), 5);
        // The three older keys are always written. mapPosition is added only when a point is set,
        // and blockAnimations only when animations were recorded. For "a point, nothing animating"
        // that is 3 + 1 + 1 = 5, so a recorded but empty list is still written.
        EXPECT_EQ (json.getDynamicObject()->getProperties().size(), 3 + (c.position ? 1 : 0) + (c.recorded ? 1 : 0));
    }
}

// A file from before: no point, no animations; the rest reads as it did.
TEST (SimpleMetaJson, AnOlderFileReadsWithoutPointOrAnimations)
{
    // No mapPosition and no blockAnimations key, as an older save writes it.
    const auto meta = readMeta (R"({"timbreName": "Stack", "timbreCategory": "Analog", "blockSteps": [2, 0, 1, 2, 3]})");
    EXPECT_TRUE (meta.present);
    EXPECT_EQ (meta.timbreName, "Stack");
    EXPECT_EQ (meta.steps, (std::array<int, 5> { 2, 0, 1, 2, 3 }));
    EXPECT_FALSE (meta.mapPosition.has_value());
    // False here differs from reading an empty array, which gives recorded true with no
    // animations.
    EXPECT_FALSE (meta.animationsRecorded);
    EXPECT_TRUE (meta.animations.empty());
}

TEST (SimpleMetaJson, MalformedPointsAndAnimationsAreClampedOrLeftOut)
{
    // Written without braces so each case below can append its own key before closing the object.
    const auto steps = R"("timbreName": "Saw", "timbreCategory": "Analog", "blockSteps": [1, 1, 1, 1, 1])";
    struct PointCase
    {
        const char* json;
        std::optional<juce::Point<float>> expected;
    };
    // Numbers are clamped per axis to 0..1: x 7 becomes 1 and y -3 becomes 0. Values past the
    // double range end at the same edges. An extra key is ignored. A string, null or bool axis, a
    // missing axis, an array, a bare string or a nested object drops the whole point; no half
    // point is kept.
    const PointCase points[] = {
        { R"({"x": 7, "y": -3})", juce::Point<float> (1.0f, 0.0f) },
        { R"({"x": 1e400, "y": -1e400})", juce::Point<float> (1.0f, 0.0f) },
        { R"({"x": 0.25, "y": 0.75, "z": 2})", juce::Point<float> (0.25f, 0.75f) },
        { R"({"x": "0.5", "y": 0.5})", std::nullopt },
        { R"({"x": 0.5})", std::nullopt },
        { R"({"x": null, "y": 0.5})", std::nullopt },
        { R"({"x": true, "y": 0.5})", std::nullopt },
        { R"([0.2, 0.3])", std::nullopt },
        { R"("centre")", std::nullopt },
        { R"({"x": {"y": 1}, "y": [1]})", std::nullopt },
    };
    for (const auto& c : points)
    {
        SCOPED_TRACE (c.json);
        const auto meta = readMeta (juce::String ("{") + steps + R"(, "mapPosition": )" + c.json + "}");
        // A rejected point is dropped alone; the steps beside it still read.
        EXPECT_EQ (meta.steps[0], 1) << "the rest of the metadata is kept";
        ASSERT_EQ (meta.mapPosition.has_value(), c.expected.has_value());
        if (c.expected)
        {
            EXPECT_EQ (*meta.mapPosition, *c.expected);
        }
    }

    struct AnimationCase
    {
        const char* json;
        bool recorded;
        std::vector<Animation> expected;
    };
    // A value that is not an array leaves recorded false. Any array, even an empty one, sets it
    // true. Elements are dropped when block is outside 0..4, fractional, a string or huge. They
    // are also dropped when the source is unknown, cased differently or not a string, when the
    // target is unknown, or when a field is missing. Non-object elements are skipped and extra
    // keys ignored. A second animation for the same block is dropped.
    const AnimationCase animations[] = {
        { R"([{"block": 1, "source": "lfo3", "target": "amp_attack"}])", true, { { 1, ModSourceID::lfo3, ParamID::amp_attack } } },
        { R"([])", true, {} },
        { R"("lfo2")", false, {} },
        { R"({"block": 0, "source": "lfo2", "target": "filt_cutoff"})", false, {} },
        { R"([{"block": 5, "source": "lfo2", "target": "filt_cutoff"}, {"block": -1, "source": "lfo2", "target": "filt_cutoff"},
              {"block": 1.5, "source": "lfo2", "target": "filt_cutoff"}, {"block": "1", "source": "lfo2", "target": "filt_cutoff"},
              {"block": 1e30, "source": "lfo2", "target": "filt_cutoff"}])", true, {} },
        { R"([{"block": 0, "source": "lfo9", "target": "filt_cutoff"}, {"block": 0, "source": "velocity", "target": "filt_cutoff"},
              {"block": 0, "source": "LFO2", "target": "filt_cutoff"}, {"block": 0, "source": 2, "target": "filt_cutoff"},
              {"block": 0, "source": "lfo2", "target": "cutoff"}, {"block": 0, "source": "lfo2"}, {"block": 0}])", true, {} },
        { R"([null, 3, "x", [1], {"block": 2, "source": "modenv1", "target": "filt_reso", "extra": 1}])", true,
          { { 2, ModSourceID::modenv1, ParamID::filt_reso } } },
        { R"([{"block": 0, "source": "lfo2", "target": "filt_cutoff"}, {"block": 0, "source": "lfo3", "target": "filt_cutoff"}])", true,
          { { 0, ModSourceID::lfo2, ParamID::filt_cutoff } } }, // one animation per block: the first
    };
    for (const auto& c : animations)
    {
        SCOPED_TRACE (c.json);
        const auto meta = readMeta (juce::String ("{") + steps + R"(, "blockAnimations": )" + c.json + "}");
        EXPECT_EQ (meta.timbreName, "Saw");
        // Recorded depends on the value being an array, not on how many of its elements survive.
        EXPECT_EQ (meta.animationsRecorded, c.recorded);
        ASSERT_EQ (meta.animations.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_TRUE (meta.animations[i] == c.expected[i]);
    }
}
