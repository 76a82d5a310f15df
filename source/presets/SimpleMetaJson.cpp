/*
 * Converts a preset's simple-mode metadata to and from a juce::var object. Writing always emits
 * the timbre name, the category and the block steps, and adds the map point and the animation list
 * only when the metadata carries them. Reading takes what it can use and leaves out the rest:
 * pointFrom and animationFrom each return nothing for an unusable entry, so a damaged file still
 * loads.
 */
#include "SimpleMetaJson.h"

#include "SafeJson.h"
#include "ShortestDecimal.h"

#include "engine/ModMatrix.h"

#include <algorithm>
#include <cmath>

namespace plumora
{
namespace
{
// Number of blocks. It limits how many blockSteps entries are read and sets the valid animation
// block indices, 0 to 4.
constexpr int kBlocks = 5;

// The sources an animation can use.
bool animates (ModSourceID source) noexcept
{
    constexpr ModSourceID kAnimationSources[] = { ModSourceID::lfo1, ModSourceID::lfo2, ModSourceID::lfo3,
                                                  ModSourceID::lfo4, ModSourceID::modenv1, ModSourceID::modenv2 };
    return std::find (std::begin (kAnimationSources), std::end (kAnimationSources), source) != std::end (kAnimationSources);
}

// Only JSON numbers count. A numeric string such as "0.5" is refused, even though doubleFrom could
// read it.
bool isNumber (const juce::var& value) { return value.isInt() || value.isInt64() || value.isDouble(); }

double writtenAs (float value)
{
    // The candidate handed back must convert to exactly this float, so a map point survives a save
    // and reload unchanged.
    return shortestDecimal (value, [value] (double candidate) { return static_cast<float> (candidate) == value; });
}

std::optional<juce::Point<float>> pointFrom (const juce::var& json)
{
    if (json.getDynamicObject() == nullptr || ! isNumber (json["x"]) || ! isNumber (json["y"]))
        return std::nullopt;
    const double x = doubleFrom (json["x"]), y = doubleFrom (json["y"]);
    // NaN must be refused here, because std::clamp only compares and would pass NaN through.
    // Finite values are clamped, so x 1.5 and y -0.2 give (1, 0).
    if (std::isnan (x) || std::isnan (y))
        return std::nullopt;
    return juce::Point<float> (static_cast<float> (std::clamp (x, 0.0, 1.0)), static_cast<float> (std::clamp (y, 0.0, 1.0)));
}

std::optional<SimpleMeta::Animation> animationFrom (const juce::var& json)
{
    if (json.getDynamicObject() == nullptr || ! isNumber (json["block"]) || ! json["source"].isString() || ! json["target"].isString())
        return std::nullopt;
    const double block = doubleFrom (json["block"]);
    // Only a whole number from 0 to 4 passes. 2.5 and 5 fail, and NaN fails the first comparison.
    if (! (block >= 0.0 && block < kBlocks) || block != std::floor (block))
        return std::nullopt;
    const auto source = modSourceFromId (json["source"].toString().toRawUTF8());
    const auto target = findParamID (json["target"].toString().toStdString());
    // A source outside the LFO and modulation-envelope list is refused the same way as an unknown
    // target.
    if (! animates (source) || ! target)
        return std::nullopt;
    return SimpleMeta::Animation { static_cast<int> (block), source, *target };
}
} // namespace

juce::var simpleMetaToJson (const SimpleMeta& meta)
{
    auto* object = new juce::DynamicObject();
    juce::var json (object);
    object->setProperty ("timbreName", meta.timbreName);
    object->setProperty ("timbreCategory", meta.timbreCategory);
    juce::Array<juce::var> steps;
    for (const int step : meta.steps)
        steps.add (step);
    object->setProperty ("blockSteps", steps);

    if (meta.mapPosition)
    {
        auto* point = new juce::DynamicObject();
        point->setProperty ("x", writtenAs (meta.mapPosition->x));
        point->setProperty ("y", writtenAs (meta.mapPosition->y));
        object->setProperty ("mapPosition", juce::var (point));
    }
    if (meta.animationsRecorded)
    {
        juce::Array<juce::var> animations;
        for (const auto& animation : meta.animations)
        {
            auto* entry = new juce::DynamicObject();
            entry->setProperty ("block", animation.block);
            entry->setProperty ("source", modSourceId (animation.source));
            entry->setProperty ("target", juce::String (parameterSpec (animation.target).id));
            animations.add (juce::var (entry));
        }
        object->setProperty ("blockAnimations", animations);
    }
    return json;
}

SimpleMeta simpleMetaFromJson (const juce::var& json)
{
    SimpleMeta meta;
    // This is set whatever the object holds, so any simpleMeta value, even an empty object, reads
    // as present.
    meta.present = true;
    meta.timbreName = json["timbreName"].toString();
    meta.timbreCategory = json["timbreCategory"].toString();
    // At most kBlocks entries are read. With fewer entries, the remaining steps keep the values
    // SimpleMeta starts with.
    if (const auto* steps = json["blockSteps"].getArray())
        for (int i = 0; i < juce::jmin (steps->size(), kBlocks); ++i)
            meta.steps[static_cast<std::size_t> (i)] = intFrom (steps->getReference (i));

    meta.mapPosition = pointFrom (json["mapPosition"]);
    if (const auto* animations = json["blockAnimations"].getArray())
    {
        meta.animationsRecorded = true;
        // Among entries for the same block, the first usable one wins and any later one is
        // dropped.
        for (const auto& item : *animations)
            if (const auto animation = animationFrom (item))
                if (std::none_of (meta.animations.begin(), meta.animations.end(),
                                  [&animation] (const SimpleMeta::Animation& a) { return a.block == animation->block; }))
                    meta.animations.push_back (*animation);
    }
    return meta;
}

} // namespace plumora
