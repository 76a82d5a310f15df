/*
 * Moves the parts of a sound that the engine holds, plus two per-project attributes, between a
 * juce::ValueTree state and the engine. writeSoundExtras adds the wavetable ids and data, the MPE
 * flag, and a MODROUTINGS child with one ROUTING child per entry that RoutingCodec::encode
 * returns. restoreSoundExtras reads these back into the engine, and removeSoundExtras strips the
 * children so the tree keeps only parameter values. Quality and window scale are plain attributes,
 * read back with fallbacks to Normal and 0.
 */
#include "HostState.h"

#include "WindowScale.h"

#include "engine/SynthEngine.h"
#include "presets/RoutingCodec.h"
#include "presets/SafeJson.h"

namespace plumora::HostState
{
namespace
{
const juce::Identifier kRoutings ("MODROUTINGS");
const juce::Identifier kRouting ("ROUTING");
const juce::Identifier kSource ("source"), kTarget ("target"), kDepth ("depth"), kScope ("scope"), kAudioRate ("audioRate");
const juce::Identifier kMpe ("mpeEnabled");
const juce::Identifier kQuality ("quality");
const juce::Identifier kWindowScale ("windowScale");
} // namespace

void writeSoundExtras (juce::ValueTree& state, const SynthEngine& engine)
{
    writeWavetables (state, engine);
    state.setProperty (kMpe, engine.isMpeEnabled(), nullptr);

    // The chunk keeps a routing's scope as its number (0 global, 1 per voice,
    // 2 per note), as chunks always have.
    juce::ValueTree routings (kRoutings);
    for (const auto& routing : RoutingCodec::encode (engine.modMatrix().routingsNow()))
    {
        juce::ValueTree item (kRouting);
        item.setProperty (kSource, routing.source, nullptr);
        item.setProperty (kTarget, routing.target, nullptr);
        item.setProperty (kDepth, routing.depth, nullptr);
        item.setProperty (kScope, static_cast<int> (RoutingCodec::scopeFromId (routing.scope)), nullptr);
        item.setProperty (kAudioRate, routing.audioRate, nullptr);
        routings.appendChild (item, nullptr);
    }
    // The list is appended, not merged, so a state that already holds a MODROUTINGS child ends up
    // with two. That is why removeSoundExtras loops and restore reads only the first.
    state.appendChild (routings, nullptr);
}

juce::String restoreSoundExtras (const juce::ValueTree& state, SynthEngine& engine)
{
    // Wavetables are restored even when the chunk has no routing list, and their warnings are what
    // this returns on every path.
    const auto tableWarnings = restoreWavetables (state, engine);

    // A chunk without the flag leaves the engine's current MPE setting.
    if (state.hasProperty (kMpe))
        engine.setMpeEnabled (static_cast<bool> (state.getProperty (kMpe)));

    const auto routings = state.getChildWithName (kRoutings);
    // With no list, the engine's routings stay as they are rather than being cleared.
    if (! routings.isValid())
        return tableWarnings;

    std::vector<PresetRouting> stored;
    for (const auto& item : routings)
    {
        // A missing scope converts to 0 (global). A number outside 0..2 drops only that routing,
        // not the whole list.
        const int scope = static_cast<int> (item.getProperty (kScope));
        if (scope < 0 || scope > 2)
            continue;
        // The scope number is turned back into its id, so the entry has the form encode produced
        // and decode can rebuild it.
        stored.push_back ({ item.getProperty (kSource).toString(), item.getProperty (kTarget).toString(),
                            static_cast<float> (doubleFrom (item.getProperty (kDepth))),
                            RoutingCodec::scopeId (static_cast<ModScope> (scope)), static_cast<bool> (item.getProperty (kAudioRate)) });
    }
    // An existing list replaces all routings, so an empty MODROUTINGS child clears them.
    engine.modMatrix().replaceRoutings (RoutingCodec::decode (stored));
    return tableWarnings;
}

void removeSoundExtras (juce::ValueTree& state)
{
    // Every list, not just the one restored: one left in the parameter tree
    // would be saved again ahead of the engine's, and read on the next restore.
    for (auto routings = state.getChildWithName (kRoutings); routings.isValid(); routings = state.getChildWithName (kRoutings))
        state.removeChild (routings, nullptr);
    removeWavetableData (state);
}

void writeQuality (juce::ValueTree& state, RenderQuality quality)
{
    state.setProperty (kQuality, quality == RenderQuality::High ? "high" : "normal", nullptr);
}

RenderQuality readQuality (const juce::ValueTree& state)
{
    // An attribute read from a chunk is always text; "1" is the number the
    // enum's value would be written as.
    const auto text = state.getProperty (kQuality).toString();
    // Any other text gives Normal; for example "HIGH" reads High, but "2" reads Normal.
    return text.equalsIgnoreCase ("high") || text == "1" ? RenderQuality::High : RenderQuality::Normal;
}

void writeWindowScale (juce::ValueTree& state, float scale)
{
    // A positive scale is stored as WindowScale::toPercent's result over 100. Zero or a negative
    // scale removes any earlier attribute, so a stale size does not linger.
    if (scale > 0.0f)
        state.setProperty (kWindowScale, WindowScale::toPercent (scale) / 100.0, nullptr);
    else
        state.removeProperty (kWindowScale, nullptr);
}

float readWindowScale (const juce::ValueTree& state)
{
    if (! state.hasProperty (kWindowScale))
        return 0.0f;
    const auto number = doubleFrom (state.getProperty (kWindowScale));
    // NaN, zero and negatives all fail the test and give 0. Only a positive number reaches
    // WindowScale::usable.
    return number > 0.0 ? WindowScale::usable (static_cast<float> (number)) : 0.0f;
}

} // namespace plumora::HostState
