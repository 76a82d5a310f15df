/*
 * Holds what the S!MPLE page and the morph bar show chosen, behind one mutex so any thread but the
 * audio thread can read or replace it. Simple choices are shared, immutable SimplePageChoices
 * swapped as a whole. setSimple also bumps a counter and, on the message thread, calls
 * onSimpleChanged, while keepShown stores silently. saveInto writes SIMPLECHOICES as the meta's
 * JSON text and MORPH as parameter values keyed by id. restoreFrom strips both children, sets the
 * morph itself, and returns fresh simple choices for the caller to set.
 */
#include "InstanceChoices.h"

#include "presets/SafeJson.h"
#include "presets/SimpleMetaJson.h"

#include <algorithm>
#include <cmath>

namespace plumora
{
namespace
{
const juce::Identifier kSimpleChoices ("SIMPLECHOICES"), kMorph ("MORPH"), kMorphSound ("SOUND");
const juce::Identifier kJson ("json"), kPosition ("position"), kSlot ("slot");
// Nesting limit passed to parseJsonSafely for the stored meta text.
constexpr int kDeepestSimpleJson = 8;

// A stored sound of the morph: every parameter by id, so a catalogue that
// grows or reorders still reads it. An entry missing or not a number takes
// the parameter's default.
juce::ValueTree morphSoundTree (const char* slot, const ParameterValues& values)
{
    juce::ValueTree sound (kMorphSound);
    sound.setProperty (kSlot, slot, nullptr);
    // Rows follow catalogue order, but each value is keyed by its id, so reading back does not
    // depend on position.
    for (int row = 0; row < kNumParameters; ++row)
        sound.setProperty (parameterCatalogue()[row].id, values[static_cast<std::size_t> (row)], nullptr);
    return sound;
}

ParameterValues morphSoundFrom (const juce::ValueTree& sound)
{
    ParameterValues values {};
    for (int row = 0; row < kNumParameters; ++row)
    {
        const auto& parameter = parameterCatalogue()[row];
        const auto stored = sound.getProperty (parameter.id);
        // A missing attribute becomes NaN so that it takes the default below, as any non-finite
        // number does. A finite number is clamped to the parameter's range.
        const double number = stored.isVoid() ? std::nan ("") : doubleFrom (stored);
        values[static_cast<std::size_t> (row)] = std::isfinite (number) ? parameter.clamp (static_cast<float> (number)) : parameter.defaultValue;
    }
    return values;
}
// A page that never showed a choice: a state without the element says the same.
bool choosesNothing (const SimpleMeta& meta)
{
    // A negative step means none chosen; any step of 0 or more counts as a choice.
    return meta.timbreName.isEmpty() && ! meta.mapPosition && meta.animations.empty()
           && std::all_of (meta.steps.begin(), meta.steps.end(), [] (int step) { return step < 0; });
}
} // namespace

SimplePageChoices::SimplePageChoices (SimpleMeta shown, std::shared_ptr<const SimpleChoices> made, bool replaces)
    : meta (std::move (shown)), claims (std::move (made)), replacesEverything (replaces),
      summary (juce::JSON::toString (simpleMetaToJson (meta), true))
{
}

bool SimplePageChoices::sameAs (const PageChoices& other) const
{
    const auto* page = dynamic_cast<const SimplePageChoices*> (&other);
    // Only another SimplePageChoices can match, and only by its JSON text, so claims and
    // replacesEverything play no part in equality.
    return page != nullptr && page->summary == summary;
}

std::size_t SimplePageChoices::bytes() const
{
    // An estimate: each claim counts as 512 bytes on top of the SimpleChoices itself.
    return sizeof (*this) + summary.getNumBytesAsUTF8() + (claims != nullptr ? sizeof (SimpleChoices) + claims->size() * 512 : 0);
}

std::shared_ptr<const SimplePageChoices> InstanceChoices::simple() const
{
    const std::lock_guard<std::mutex> held (lock);
    return simpleChoices;
}

void InstanceChoices::setSimple (std::shared_ptr<const SimplePageChoices> choices)
{
    {
        const std::lock_guard<std::mutex> held (lock);
        simpleChoices = std::move (choices);
    }
    // The counter rises on every set, even with identical choices, so a page off the message
    // thread can notice by comparing simpleChanges.
    simpleCount.fetch_add (1, std::memory_order_acq_rel);
    // Called outside the lock, so the callback can call simple() without deadlocking on the
    // non-recursive mutex.
    if (onSimpleChanged && juce::MessageManager::existsAndIsCurrentThread())
        onSimpleChanged();
}

void InstanceChoices::keepShown (std::shared_ptr<const SimplePageChoices> choices)
{
    const std::lock_guard<std::mutex> held (lock);
    simpleChoices = std::move (choices);
}

std::shared_ptr<const SimplePageChoices> InstanceChoices::captureSimple()
{
    // Off the message thread the page cannot be asked, so the last kept choices are returned.
    if (showing && juce::MessageManager::existsAndIsCurrentThread())
    {
        auto shown = showing();
        // Kept so that a later simple() on any thread sees what was captured.
        keepShown (shown);
        return shown;
    }
    return simple();
}

MorphChoices InstanceChoices::morph() const
{
    const std::lock_guard<std::mutex> held (lock);
    return morphChoices;
}

void InstanceChoices::setMorph (MorphChoices choices)
{
    const std::lock_guard<std::mutex> held (lock);
    morphChoices = std::move (choices);
}

void InstanceChoices::setMorphPosition (float position)
{
    const std::lock_guard<std::mutex> held (lock);
    // NaN or infinity becomes 0, and other values clamp to 0..1; for example 1.4 gives 1.
    morphChoices.position = juce::jlimit (0.0f, 1.0f, std::isfinite (position) ? position : 0.0f);
}

void InstanceChoices::saveInto (juce::ValueTree& state) const
{
    // Each getter locks separately, so the two copies may come from slightly different moments.
    const auto simpleNow = simple();
    const auto morphNow = morph();
    // Nothing chosen is written only when a state or preset said so (its
    // name may belong to a S!MPLE preset whose choices a state without the
    // element would show).
    if (simpleNow != nullptr && (simpleNow->meta.present || ! choosesNothing (simpleNow->meta)))
    {
        juce::ValueTree child (kSimpleChoices);
        child.setProperty (kJson, simpleNow->summary, nullptr);
        state.appendChild (child, nullptr);
    }
    // With neither sound set and position 0, no MORPH is written; restoreFrom then reads the same
    // empty MorphChoices.
    if (morphNow.a || morphNow.b || morphNow.position != 0.0f)
    {
        juce::ValueTree child (kMorph);
        child.setProperty (kPosition, morphNow.position, nullptr);
        if (morphNow.a)
            child.appendChild (morphSoundTree ("a", *morphNow.a), nullptr);
        if (morphNow.b)
            child.appendChild (morphSoundTree ("b", *morphNow.b), nullptr);
        state.appendChild (child, nullptr);
    }
}

std::shared_ptr<const SimplePageChoices> InstanceChoices::restoreFrom (juce::ValueTree& state)
{
    const auto simpleTree = state.getChildWithName (kSimpleChoices);
    const auto morphTree = state.getChildWithName (kMorph);
    // Both children are found first and then every copy is removed, so only the first of each name
    // is read.
    for (const auto& name : { kSimpleChoices, kMorph })
        for (auto child = state.getChildWithName (name); child.isValid(); child = state.getChildWithName (name))
            state.removeChild (child, nullptr);

    MorphChoices morphRead;
    if (morphTree.isValid())
    {
        // A later sound with the same slot overwrites an earlier one; other child types and slot
        // names are ignored.
        for (const auto& sound : morphTree)
        {
            const auto slot = sound.getProperty (kSlot).toString();
            if (sound.hasType (kMorphSound) && (slot == "a" || slot == "b"))
                (slot == "a" ? morphRead.a : morphRead.b) = morphSoundFrom (sound);
        }
        const double position = doubleFrom (morphTree.getProperty (kPosition));
        // A non-finite position becomes 0, and a finite one clamps to 0..1.
        morphRead.position = std::isfinite (position) ? static_cast<float> (juce::jlimit (0.0, 1.0, position)) : 0.0f;
    }
    // The morph is set even when the state has no MORPH, which clears any earlier morph.
    setMorph (morphRead);

    if (! simpleTree.isValid())
        return nullptr;
    const auto json = parseJsonSafely (simpleTree.getProperty (kJson).toString(), kDeepestSimpleJson);
    // Text that is no object keeps nothing chosen, as a page built afresh;
    // the state said so, and a state saved again says so too.
    auto meta = json.getDynamicObject() != nullptr ? simpleMetaFromJson (json) : SimpleMeta {};
    // present records that the state carried the element, so saveInto writes it again even when
    // nothing is chosen.
    meta.present = true;
    // No claims yet; replacesEverything is true, as for a project's choices.
    return std::make_shared<SimplePageChoices> (std::move (meta), nullptr, true);
}

} // namespace plumora
