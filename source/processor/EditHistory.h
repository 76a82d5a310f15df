#pragma once

#include "engine/ModRouting.h"
#include "engine/RenderQuality.h"
#include "dsp/Wavetable.h"
#include "engine/TuningFiles.h"
#include "processor/UndoHistory.h"
#include "parameters/ParameterCatalogue.h"
#include "presets/PresetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plumora
{

class SynthEngine;

// What a page shows chosen beyond the sound (the S!MPLE page's steps,
// animations, map point and timbre), kept with an undo step so that page
// can show it again. The page that made it knows what it holds.
struct PageChoices
{
    virtual ~PageChoices() = default;
    virtual bool sameAs (const PageChoices& other) const = 0;
    virtual std::size_t bytes() const = 0;
};

// Everything an edit in the editor can change: the host parameters, the
// routings, the oscillators' tables, MPE, the current preset's name, the
// instance settings, and what the S!MPLE page shows chosen (its own text).
struct SoundSnapshot
{
    std::array<float, kNumParameters> values {};
    std::vector<ModRouting> routings;
    std::array<std::string, 2> wavetables;
    // Of a table made from the user's sound, its cycles' content hash (the
    // history keeps the cycles); 0 for a factory table.
    std::array<std::uint64_t, 2> wavetableContent {};
    bool mpe = false;
    std::string presetName;
    RenderQuality quality = RenderQuality::Normal;
    // Shared between the steps while it is the same (null: 12-TET).
    std::shared_ptr<const TuningFiles> tuning;
    std::shared_ptr<const PageChoices> pageChoices;
    float morphPosition = 0.0f;

    bool operator== (const SoundSnapshot&) const;
    bool operator!= (const SoundSnapshot& other) const { return ! (*this == other); }
    // Its own bytes; what it shares with other steps (the tuning's texts, a
    // user table's cycles) the history counts once.
    std::size_t bytes() const noexcept;
};

// The editor's undo and redo. Edits open and close around what the user
// does (a drag, a typed value, a preset load), nested edits counting as the
// outer one; a closed edit that changed something is one step. Changes that
// do not come through the editor (host automation, program changes) are
// never inside an edit and never recorded. Message thread only; undoing
// writes the host parameters with gestures, so hosts record it like any
// edit of the user's.
class EditHistory : private juce::AudioProcessorParameter::Listener,
                    private PresetManager::Listener
{
public:
    struct Target
    {
        juce::AudioProcessorValueTreeState& parameters;
        SynthEngine& engine;
        PresetManager& presets;
        std::function<RenderQuality()> quality;
        std::function<void (RenderQuality)> setQuality;
        std::function<std::shared_ptr<const TuningFiles>()> tuning;
        std::function<void (const TuningFiles&)> setTuning;
        // The morph bar's blend (its slider follows undo).
        std::function<float()> morphPosition;
        std::function<void (float)> setMorphPosition;
    };

    // At least 200 steps fit: the bounds are far above what 200 take. The
    // bytes count everything the steps keep: their own, and once each what
    // they share (tuning texts, user tables' cycles).
    static constexpr std::size_t kMaxSteps = 1000, kMaxBytes = 8u << 20;

    explicit EditHistory (Target target);
    ~EditHistory() override;

    // A gesture on a host parameter (a knob's drag through its attachment)
    // is an edit when this says so: not while a learned controller's moves
    // are handed to the host.
    std::function<bool()> gestureIsTheUsers;

    void beginEdit (const juce::String& name);
    void endEdit();
    bool isEditing() const noexcept { return depth > 0; }
    // While an undo or redo puts a step's state back.
    bool isApplyingStep() const noexcept { return restoring; }

    // An edit left open for more of the same (a run of wheel notches or
    // arrow keys on one control) is ended early by whoever opened it when
    // undo, redo or another such run comes: end says how. One at a time;
    // the owner forgets it when it ends the edit itself or goes.
    void setLingeringEdit (const void* owner, std::function<void()> end);
    void forgetLingeringEdit (const void* owner) noexcept;
    void endLingeringEdit();

    // Ends every open edit, as one step when it changed something, and
    // every host gesture that opened one: what the window does when it
    // closes, so an edit whose end was lost (a release the control never
    // saw, a control gone mid-drag) never leaves undo refused for good.
    void endEveryEdit();

    bool undo();
    bool redo();
    bool canUndo() const noexcept { return ! replacedByHost.load() && steps.canUndo(); }
    bool canRedo() const noexcept { return ! replacedByHost.load() && steps.canRedo(); }
    // How many user tables' cycles the steps keep alive.
    std::size_t keptUserTables() const noexcept { return userTables.size(); }
    juce::String nextUndoName() const;
    juce::String nextRedoName() const;
    std::size_t bytesUsed() const;
    std::size_t undoCount() const noexcept { return steps.undoCount(); }
    // Whether the sound was edited since a preset was loaded or saved: the
    // history is at a step other than one a load or a save left it at
    // (undoing back to the loaded sound makes it unedited again). A sound a
    // host restored counts as unedited.
    bool soundEdited() const;

    // The S!MPLE page, while it is open, says what it shows chosen and
    // shows a restored choice again (without touching the sound).
    std::function<std::shared_ptr<const PageChoices>()> capturePageChoices;
    std::function<void (std::shared_ptr<const PageChoices>)> restorePageChoices;

    // A host replaced the sound (a project's state restored, a program
    // chosen): the steps before it would write parts of an older sound over
    // the new one, so the history starts again. Any thread; the history
    // lets go of its steps on the message thread, at once when called there,
    // otherwise at its next use or catchUpWithHost.
    void hostReplacedSound();
    void catchUpWithHost();
    void clear();

    // Told after every change of the history (the top bar's buttons).
    std::function<void()> onChange;

    // Builds a user table that no slot holds any more (tens of milliseconds
    // for a big one) away from the message thread, as an import is: built
    // gets the table back on the message thread. Unset, undo builds it at
    // once.
    std::function<void (std::shared_ptr<const WavetableCycles>, std::function<void (SharedWavetable)> built)> buildTableAway;

    SoundSnapshot capture() const;
    // Sets what differs between from and to to its value in to, and only
    // that: undoing a cutoff edit leaves what the host automated since.
    void apply (const SoundSnapshot& from, const SoundSnapshot& to);

private:
    // Undoes (back) or redoes the next step.
    bool step (bool back);
    // Installs the snapshot's table in a slot (the history's copy of a user table's cycles).
    void restoreTable (const SoundSnapshot& to, std::size_t slot);
    // A table being built away for a slot: the sound an undo or redo meant
    // while the slot still plays the table it replaces, and only while it
    // does (anything else setting the slot's table wins over the build).
    struct TableOnItsWay
    {
        std::string id;
        std::uint64_t content = 0;
        std::weak_ptr<const Wavetable> replacing;
        unsigned ticket = 0;
        bool waiting = false;
    };
    bool stillOnItsWay (std::size_t slot) const;
    void tableBuilt (std::size_t slot, unsigned ticket, SharedWavetable table);
    // Drops the cycles no step names any more (the steps that did fell off
    // the end, or a new edit cleared the redo side).
    void forgetUnusedTables();
    // What the steps share, counted once.
    std::size_t sharedBytes() const;
    // Lets go of the oldest steps while everything kept passes the bound.
    void keepWithinBytes();
    // A load or a save made the current step one that holds a preset's
    // sound (at the end of the edit that loads, when one is open).
    void presetLoaded (int scope) override;
    void presetStored (const juce::String& name) override;
    void markStoredStep();
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;

    Target target;
    // The parameters whose open gesture opened an edit.
    std::vector<bool> gestureOpen;
    UndoHistory<SoundSnapshot> steps { kMaxSteps, kMaxBytes };
    int depth = 0;
    std::atomic<bool> replacedByHost { false };
    const void* lingeringOwner = nullptr;
    std::function<void()> endLingering;
    juce::String editName;
    SoundSnapshot before;
    bool restoring = false;
    // The cycles of every user table a step names: undo brings a table back
    // even when no slot holds it any longer.
    mutable std::map<std::uint64_t, std::shared_ptr<const WavetableCycles>> userTables;
    std::array<TableOnItsWay, 2> onItsWay;
    // The steps (by serial) at which the sound was a preset's, with its name.
    std::map<std::uint64_t, juce::String> storedSteps;
    bool storedStepPending = false;
};

} // namespace plumora
