#include "PresetDocument.h"

#include "EmbeddedWavetable.h"
#include "HostParameters.h"
#include "SafeJson.h"
#include "SimpleMetaJson.h"
#include "ShortestDecimal.h"
#include "UserFiles.h"

#include "engine/SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plumora
{
namespace
{
bool carriesRoutings (PresetScope scope) noexcept { return scope == PresetScope::complete || scope == PresetScope::modulation; }
bool carriesWavetables (PresetScope scope) noexcept { return scope == PresetScope::complete || scope == PresetScope::oscillators; }

juce::var stringArray (const juce::StringArray& strings)
{
    juce::Array<juce::var> items;
    for (const auto& s : strings)
        items.add (s);
    return items;
}

// The parameters listed in a document, with their ParamIDs (unknown ids dropped).
template <class Setter>
void forEachValue (const PresetDocument& document, Setter&& set)
{
    // Reset: everything the scope covers returns to its default first.
    for (int row = 0; row < kNumParameters; ++row)
    {
        const auto id = static_cast<ParamID> (row);
        if (isInScope (document.scope, id))
            set (id, parameterSpec (id).defaultValue);
    }
    // Values: every listed, known parameter, in list order, whatever its scope.
    for (const auto& [name, value] : document.parameters)
        if (const auto id = findParamID (name.toStdString()))
            set (*id, value);
}

// A number as a float that a written document keeps: past the float range,
// the largest float of its sign (an infinity would be written as null and
// read back as 0; the engine clamps either to the parameter's range). NaN,
// which no document can carry, reads as 0.
float asFloat (const juce::var& value)
{
    const double number = doubleFrom (value);
    if (std::isnan (number))
        return 0.0f;
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float> (std::clamp (number, -kLargest, kLargest));
}

// A float as the double a document is written with: the one of the
// shortest decimal that reads back as the same float (0.3, not the
// 0.30000001192092896 the float is exactly).
double asWritten (float value)
{
    if (! std::isfinite (value))
        return static_cast<double> (value);
    return shortestDecimal (value, [value] (double candidate) { return static_cast<float> (candidate) == value; });
}

// Only a finite number counts as a parameter's value (true and false as 1
// and 0, as a hand-written switch reads); text that reads as one ("0.5") is
// still text, written by hand or by another program, and guessing what it
// meant could play anything.
bool isFiniteNumber (const juce::var& value)
{
    if (value.isBool())
        return true;
    return (value.isInt() || value.isInt64() || value.isDouble()) && std::isfinite (static_cast<double> (value));
}

juce::String notANumberWarning (const juce::String& presetName, ParamID id, const juce::var& value)
{
    // juce::JSON writes an infinite number as null: say which it was.
    const bool isNumber = value.isInt() || value.isInt64() || value.isDouble();
    auto written = ! isNumber ? juce::JSON::toString (value, true)
                   : std::isnan (static_cast<double> (value)) ? juce::String ("nan")
                                                               : juce::String (static_cast<double> (value) > 0.0 ? "inf" : "-inf");
    if (written.length() > 40)
        written = written.substring (0, 37) + "...";
    const juce::var byDefault (asWritten (parameterSpec (id).defaultValue));
    return "\"" + presetName + "\": the value of " + juce::String (parameterSpec (id).id) + " is not a number (" + written
           + "), so it takes its default, " + byDefault.toString() + ".";
}

juce::var tuningToJson (const TuningFiles& tuning)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("scale", juce::String (tuning.scaleText));
    object->setProperty ("scaleName", juce::String (tuning.scaleName));
    object->setProperty ("keymap", juce::String (tuning.keymapText));
    object->setProperty ("keymapName", juce::String (tuning.keymapName));
    return juce::var (object);
}

// Only an object counts; its missing fields are empty (no file).
std::optional<TuningFiles> tuningFromJson (const juce::var& json)
{
    auto* object = json.getDynamicObject();
    if (object == nullptr)
        return std::nullopt;
    const auto text = [object] (const char* key)
    {
        const auto& value = object->getProperty (key);
        return value.isString() ? value.toString().toStdString() : std::string();
    };
    return TuningFiles { text ("scale"), text ("scaleName"), text ("keymap"), text ("keymapName") };
}

} // namespace

PresetDocument capturePreset (const ParameterValues& values, const SynthEngine& engine, PresetScope scope, bool skipDefaults,
                              const TuningFiles& tuning)
{
    PresetDocument document;
    document.version = 1;
    document.scope = scope;

    for (int row = 0; row < kNumParameters; ++row)
    {
        const auto id = static_cast<ParamID> (row);
        if (! isInScope (scope, id))
            continue;
        const float value = values[static_cast<std::size_t> (row)];
        if (skipDefaults && value == parameterSpec (id).defaultValue)
            continue;
        document.parameters.emplace_back (parameterSpec (id).id, value);
    }

    if (carriesRoutings (scope))
    {
        document.routings = RoutingCodec::encode (engine.modMatrix().routings());
        document.macro1 = values[static_cast<std::size_t> (index (ParamID::macro1))];
        document.macro2 = values[static_cast<std::size_t> (index (ParamID::macro2))];
    }

    // The tables the oscillators play: without them a loaded preset would
    // play whatever tables were loaded before.
    if (scope == PresetScope::complete || scope == PresetScope::oscillators)
    {
        document.wavetable1 = engine.wavetableId (0);
        document.wavetable2 = engine.wavetableId (1);
        document.wavetable1Data = EmbeddedWavetable::ofSlot (engine, 0);
        document.wavetable2Data = EmbeddedWavetable::ofSlot (engine, 1);
    }
    if (scope == PresetScope::complete)
        document.mpeEnabled = engine.isMpeEnabled();
    if (scope == PresetScope::complete && ! tuning.isStandard())
        document.tuning = tuning;
    return document;
}

juce::String presetToJson (const PresetDocument& document)
{
    auto* root = new juce::DynamicObject();
    juce::var json (root);

    root->setProperty ("name", document.name);
    root->setProperty ("version", document.version);
    root->setProperty ("scope", scopeId (document.scope));
    if (document.scope == PresetScope::effects && document.effectTarget.isNotEmpty())
        root->setProperty ("effectTarget", document.effectTarget);

    auto* tags = new juce::DynamicObject();
    tags->setProperty ("category", document.tags.category);
    tags->setProperty ("complexity", document.tags.complexity);
    tags->setProperty ("character", stringArray (document.tags.character));
    root->setProperty ("tags", juce::var (tags));

    if (carriesWavetables (document.scope))
    {
        root->setProperty ("wavetable1", document.wavetable1);
        root->setProperty ("wavetable2", document.wavetable2);
        if (document.wavetable1Data.isObject())
            root->setProperty ("wavetable1Data", document.wavetable1Data);
        if (document.wavetable2Data.isObject())
            root->setProperty ("wavetable2Data", document.wavetable2Data);
    }

    auto* parameters = new juce::DynamicObject();
    for (const auto& [name, value] : document.parameters)
        parameters->setProperty (name, asWritten (value));
    root->setProperty ("parameters", juce::var (parameters));

    if (carriesRoutings (document.scope))
    {
        juce::Array<juce::var> routings;
        for (const auto& routing : document.routings)
        {
            auto* item = new juce::DynamicObject();
            item->setProperty ("source", routing.source);
            item->setProperty ("target", routing.target);
            item->setProperty ("depth", asWritten (routing.depth));
            item->setProperty ("scope", routing.scope);
            item->setProperty ("audioRate", routing.audioRate);
            routings.add (juce::var (item));
        }
        root->setProperty ("modRoutings", routings);
        root->setProperty ("macros", juce::Array<juce::var> { asWritten (document.macro1), asWritten (document.macro2) });
    }

    if (document.scope == PresetScope::complete)
        root->setProperty ("mpeEnabled", document.mpeEnabled);
    if (document.savedFromMode.isNotEmpty())
        root->setProperty ("savedFromMode", document.savedFromMode);

    if (document.simpleMeta.present)
        root->setProperty ("simpleMeta", simpleMetaToJson (document.simpleMeta));
    if (document.scope == PresetScope::complete && document.tuning)
        root->setProperty ("tuning", tuningToJson (*document.tuning));

    return juce::JSON::toString (json, true, 15);
}

PresetDocument presetFromJson (const juce::String& text)
{
    PresetDocument document;
    // No preset nests deeper than a few levels.
    const auto json = parseJsonSafely (text, 64);
    auto* root = json.getDynamicObject();
    if (root == nullptr)
        return document;

    const auto get = [root] (const char* key) { return root->getProperty (key); };

    document.name = get ("name").toString();
    document.version = root->hasProperty ("version") ? intFrom (get ("version")) : 0;
    document.scope = scopeFromId (get ("scope").toString());
    document.effectTarget = get ("effectTarget").toString();

    if (auto* tags = get ("tags").getDynamicObject())
    {
        document.tags.category = tags->getProperty ("category").toString();
        document.tags.complexity = tags->getProperty ("complexity").toString();
        if (const auto* character = tags->getProperty ("character").getArray())
            for (const auto& word : *character)
                document.tags.character.add (word.toString());
    }

    document.wavetable1 = get ("wavetable1").toString();
    document.wavetable2 = get ("wavetable2").toString();
    document.wavetable1Data = EmbeddedWavetable::keptFrom (get ("wavetable1Data"));
    document.wavetable2Data = EmbeddedWavetable::keptFrom (get ("wavetable2Data"));

    // A parameter's value that is no finite number is left out: the
    // parameter takes its default. An id this build does not know is never
    // applied; it is kept as read (but "nan"), so writing the document back
    // keeps it.
    if (auto* parameters = get ("parameters").getDynamicObject())
        for (const auto& property : parameters->getProperties())
        {
            const auto name = property.name.toString();
            const auto id = findParamID (name.toStdString());
            if (id && ! isFiniteNumber (property.value))
                document.readWarnings.add (notANumberWarning (document.name, *id, property.value));
            else if (! std::isnan (doubleFrom (property.value)))
                document.parameters.emplace_back (name, asFloat (property.value));
        }

    if (const auto* routings = get ("modRoutings").getArray())
        for (const auto& item : *routings)
        {
            PresetRouting routing;
            if (auto* object = item.getDynamicObject())
            {
                routing.source = object->getProperty ("source").toString();
                routing.target = object->getProperty ("target").toString();
                routing.depth = object->hasProperty ("depth") ? asFloat (object->getProperty ("depth")) : 0.0f;
                routing.scope = object->getProperty ("scope").toString();
                if (routing.scope.isEmpty())
                    routing.scope = "global";
                routing.audioRate = object->hasProperty ("audioRate") && static_cast<bool> (object->getProperty ("audioRate"));
            }
            document.routings.push_back (routing);
        }

    if (const auto* macros = get ("macros").getArray(); macros != nullptr && macros->size() >= 2)
    {
        document.macro1 = asFloat (macros->getReference (0));
        document.macro2 = asFloat (macros->getReference (1));
    }

    if (root->hasProperty ("mpeEnabled") && ! get ("mpeEnabled").isVoid())
        document.mpeEnabled = static_cast<bool> (get ("mpeEnabled"));
    document.savedFromMode = get ("savedFromMode").toString();

    if (get ("simpleMeta").getDynamicObject() != nullptr)
        document.simpleMeta = simpleMetaFromJson (get ("simpleMeta"));
    document.tuning = tuningFromJson (get ("tuning"));
    return document;
}

bool writePresetFile (const PresetDocument& document, const juce::File& file)
{
    return UserFiles::replaceWithText (file, presetToJson (document), "\r\n");
}

PresetDocument readPresetFile (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile() || file.getSize() > kLargestPresetFileBytes)
        return {};
    auto document = presetFromJson (file.loadFileAsString());
    document.file = file;
    return document;
}

void applyPresetToParameters (juce::AudioProcessorValueTreeState& parameters, const PresetDocument& document)
{
    forEachValue (document, [&parameters] (ParamID id, float value) { HostParameters::write (parameters, id, value); });
}

ParameterValues presetValuesOver (ParameterValues values, const PresetDocument& document)
{
    forEachValue (document, [&values] (ParamID id, float value)
    {
        values[static_cast<std::size_t> (index (id))] = parameterSpec (id).clamp (value);
    });
    return values;
}

void applyPresetToEngine (SynthEngine& engine, const PresetDocument& document)
{
    if (carriesRoutings (document.scope))
        engine.modMatrix().replaceRoutings (RoutingCodec::decode (document.routings)); // one hand-over for the whole list

    if (document.scope == PresetScope::complete)
        engine.setMpeEnabled (document.mpeEnabled);
}

} // namespace plumora
