/*
 * Stores the engine's two wavetable slots in the state. Each slot's id is a property, and where
 * EmbeddedWavetable::ofTable returns an object, a WAVETABLEDATA child (slot attribute 1 or 2)
 * copies that object's four properties as attributes. Restoring rebuilds the object from the child
 * and hands the id and object to EmbeddedWavetable::install, joining its warnings.
 */
#include "HostState.h"

#include "engine/SynthEngine.h"
#include "presets/EmbeddedWavetable.h"

namespace plumora::HostState
{
namespace
{
const juce::Identifier kWavetable1 ("wavetable1"), kWavetable2 ("wavetable2");
const juce::Identifier kData ("WAVETABLEDATA"), kSlot ("slot");
// The same four names are copied in both directions, so writing and restoring stay in step; a new
// property has to be added here.
const char* const kObjectProperties[] = { "name", "frames", "encoding", "data" };

// The data child of slot (0 or 1), or an invalid tree.
juce::ValueTree dataOf (const juce::ValueTree& state, int slot)
{
    // The stored slot is 1-based and the argument 0-based; the first matching child wins.
    for (const auto& child : state)
        if (child.hasType (kData) && static_cast<int> (child.getProperty (kSlot)) == slot + 1)
            return child;
    return {};
}
} // namespace

void writeWavetables (juce::ValueTree& state, const SynthEngine& engine)
{
    for (int slot = 0; slot < 2; ++slot)
    {
        const auto playing = engine.wavetableWithId (slot);
        state.setProperty (slot == 0 ? kWavetable1 : kWavetable2, juce::String (playing.id), nullptr);
        const auto object = EmbeddedWavetable::ofTable (playing.table, juce::String (playing.id));
        // When ofTable gives no object, only the id is written.
        if (! object.isObject())
            continue;
        juce::ValueTree data (kData);
        data.setProperty (kSlot, slot + 1, nullptr);
        for (const auto* property : kObjectProperties)
            data.setProperty (property, object[property], nullptr);
        state.appendChild (data, nullptr);
    }
}

juce::String restoreWavetables (const juce::ValueTree& state, SynthEngine& engine)
{
    juce::StringArray warnings;
    const juce::Identifier* tableIds[] = { &kWavetable1, &kWavetable2 };
    for (int slot = 0; slot < 2; ++slot)
    {
        // A slot without its id property is skipped, and the engine keeps what that slot had.
        if (! state.hasProperty (*tableIds[slot]))
            continue;
        juce::var object;
        // With no data child the object stays void, and install gets only the id.
        if (const auto data = dataOf (state, slot); data.isValid())
        {
            auto* properties = new juce::DynamicObject();
            for (const auto* property : kObjectProperties)
                properties->setProperty (property, data.getProperty (property));
            object = juce::var (properties);
        }
        const auto warning = EmbeddedWavetable::install (engine, slot, state.getProperty (*tableIds[slot]).toString(), object);
        if (warning.isNotEmpty())
            warnings.add (warning);
    }
    // One warning per line; the result is empty when neither slot warned.
    return warnings.joinIntoString ("\n");
}

void removeWavetableData (juce::ValueTree& state)
{
    // Loops until none is left, so duplicate data children are all removed.
    for (auto data = state.getChildWithName (kData); data.isValid(); data = state.getChildWithName (kData))
        state.removeChild (data, nullptr);
}

} // namespace plumora::HostState
