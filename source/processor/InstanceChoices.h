#pragma once

#include "processor/EditHistory.h"
#include "presets/PresetDocument.h"
#include "simple/SimpleChoices.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace plumora
{

// What the S!MPLE page shows chosen (timbre, map point, steps, animations)
// and, once a page has made or shown them, what each choice set in the
// sound. Immutable once made: the instance, the undo steps and the pages
// share it.
struct SimplePageChoices : PageChoices
{
    SimplePageChoices (SimpleMeta shown, std::shared_ptr<const SimpleChoices> made, bool replacesEverything = false);

    bool sameAs (const PageChoices& other) const override;
    std::size_t bytes() const override;

    const SimpleMeta meta;
    // Null while only the meta is known (a restored project, a preset loaded
    // with the page closed): the page that shows it next claims the sound's
    // values and routings from the steps.
    const std::shared_ptr<const SimpleChoices> claims;
    // A project's choices replace whatever a page showed; a preset's leave a
    // block it saved with no step as the page has it.
    const bool replacesEverything;
    // The meta in its stored form, which is what two choices compare by.
    const juce::String summary;
};

// The morph bar's two stored sounds and its blend.
struct MorphChoices
{
    std::optional<ParameterValues> a, b;
    float position = 0.0f;

    bool operator== (const MorphChoices& other) const { return a == other.a && b == other.b && position == other.position; }
    bool operator!= (const MorphChoices& other) const { return ! (*this == other); }
};

// What the pages show chosen beyond the sound, kept by the instance so that
// a page built again (a page switch, the window reopened) shows it, and
// written with the project. Any thread but the audio thread: a host may save
// or restore from its own; a page reads it on the message thread.
class InstanceChoices
{
public:
    std::shared_ptr<const SimplePageChoices> simple() const;
    // Choices from elsewhere than the open page (an undo, a host's restore,
    // a preset): counted and told, so the page shows them.
    void setSimple (std::shared_ptr<const SimplePageChoices> choices);
    // The open page's own: kept quietly.
    void keepShown (std::shared_ptr<const SimplePageChoices> choices);
    // The open page's choices as it shows them now; unset while no page is.
    // Message thread.
    std::function<std::shared_ptr<const SimplePageChoices>()> showing;
    // On the message thread, what the open page shows (kept as well);
    // otherwise, and with no page open, what was kept last.
    std::shared_ptr<const SimplePageChoices> captureSimple();
    // Counts every change of the S!MPLE choices, so a page can tell that
    // one came from elsewhere (an undo, a host's restore, a preset).
    std::uint32_t simpleChanges() const noexcept { return simpleCount.load (std::memory_order_acquire); }
    // Told of a change on the message thread (a page shows it); a change
    // from another thread waits for the page's next look at simpleChanges.
    std::function<void()> onSimpleChanged;

    MorphChoices morph() const;
    void setMorph (MorphChoices choices);
    void setMorphPosition (float position);

    // A child "SIMPLECHOICES" (the choices as a preset's "simpleMeta" holds
    // them) and a child "MORPH" (A and B by parameter id, and the blend).
    // Neither is written while there is nothing to keep.
    void saveInto (juce::ValueTree& state) const;
    // Takes both children out of the state (the parameter tree only holds
    // parameters) and keeps the morph they hold (none when there is none).
    // Returns the S!MPLE choices for the caller to set once the sound is
    // restored (a page shows them over it); null for a state without them,
    // whose choices the caller finds by the preset's name as older
    // projects showed them.
    std::shared_ptr<const SimplePageChoices> restoreFrom (juce::ValueTree& state);

private:
    mutable std::mutex lock;
    std::shared_ptr<const SimplePageChoices> simpleChoices;
    MorphChoices morphChoices;
    std::atomic<std::uint32_t> simpleCount { 0 };
};

} // namespace plumora
