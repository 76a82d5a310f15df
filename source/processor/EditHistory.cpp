/*
 * Records the editor's edits as undo steps of whole-sound snapshots and plays them back. Host
 * parameter gestures and explicit beginEdit/endEdit calls open and close nested edits; only the
 * outermost edit captures a SoundSnapshot before and after, and a changed pair becomes one step in
 * steps. Undo and redo apply only the fields that differ between the two snapshots, under the
 * restoring flag so their own gestures and preset changes are not recorded again. User table
 * cycles are kept in userTables by content hash, and a table that no slot still holds may be
 * rebuilt asynchronously, guarded by a ticket. storedSteps maps step serials to preset names,
 * which is how soundEdited is answered.
 */
#include "EditHistory.h"

#include "dsp/FactoryWavetables.h"
#include "dsp/UserWavetable.h"
#include "engine/SynthEngine.h"
#include "presets/HostParameters.h"
#include "presets/PresetManager.h"

#include <set>
#include <utility>

namespace plumora
{
namespace
{
// Equal when both pointers are the same (including both null) or both are set and sameAs agrees;
// one null and one set counts as different.
bool sameChoices (const std::shared_ptr<const PageChoices>& a, const std::shared_ptr<const PageChoices>& b)
{
    return a == b || (a != nullptr && b != nullptr && a->sameAs (*b));
}

// Same rule as sameChoices, but compared by TuningFiles' operator==.
bool sameTuning (const std::shared_ptr<const TuningFiles>& a, const std::shared_ptr<const TuningFiles>& b)
{
    return a == b || (a != nullptr && b != nullptr && *a == *b);
}

std::size_t textBytes (const TuningFiles& files)
{
    return files.scaleText.size() + files.scaleName.size() + files.keymapText.size() + files.keymapName.size();
}
} // namespace

// Tuning and page choices compare by content, so two captures that each made a fresh but equal
// object still count as no change.
bool SoundSnapshot::operator== (const SoundSnapshot& other) const
{
    return values == other.values && wavetables == other.wavetables && wavetableContent == other.wavetableContent && mpe == other.mpe
           && presetName == other.presetName && quality == other.quality && sameTuning (tuning, other.tuning) && sameChoices (pageChoices, other.pageChoices)
           && morphPosition == other.morphPosition
           && routings == other.routings;
}

// The tuning is left out here; sharedBytes counts each distinct tuning once across all steps.
std::size_t SoundSnapshot::bytes() const noexcept
{
    return sizeof (*this) + routings.size() * sizeof (ModRouting) + wavetables[0].size() + wavetables[1].size() + presetName.size()
           + (pageChoices != nullptr ? pageChoices->bytes() : 0);
}

EditHistory::EditHistory (Target t) : target (std::move (t))
{
    const auto& all = target.parameters.processor.getParameters();
    gestureOpen.assign (static_cast<std::size_t> (all.size()), false);
    for (auto* parameter : all)
        parameter->addListener (this);
    // The starting step counts as a stored one (with an empty name), so a fresh history reports
    // the sound as unedited.
    storedSteps[steps.currentSerial()] = {};
    target.presets.addListener (this);
}

EditHistory::~EditHistory()
{
    target.presets.removeListener (this);
    for (auto* parameter : target.parameters.processor.getParameters())
        parameter->removeListener (this);
}

// The editor's controls bound to host parameters open and close gestures
// on them; each gesture is the user's edit. Only the message thread's: a
// gesture from anywhere else is not the editor's.
void EditHistory::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    const auto slot = static_cast<std::size_t> (parameterIndex);
    // Indices past the parameter list and calls from other threads are ignored.
    if (slot >= gestureOpen.size() || ! juce::MessageManager::existsAndIsCurrentThread())
        return;
    if (gestureIsStarting)
    {
        // A second start on an already open gesture, apply's own gestures (restoring) and gestures
        // the gestureIsTheUsers callback rejects open no edit.
        if (gestureOpen[slot] || restoring || (gestureIsTheUsers && ! gestureIsTheUsers()))
            return;
        gestureOpen[slot] = true;
        beginEdit (target.parameters.processor.getParameters()[parameterIndex]->getName (64));
    }
    else if (gestureOpen[slot])
    {
        gestureOpen[slot] = false;
        endEdit();
    }
}

SoundSnapshot EditHistory::capture() const
{
    SoundSnapshot snapshot;
    const auto values = HostParameters::read (target.parameters);
    std::copy (values.begin(), values.end(), snapshot.values.begin());
    snapshot.routings = target.engine.modMatrix().routings();
    snapshot.wavetables = { target.engine.wavetableId (0), target.engine.wavetableId (1) };
    // While a build is pending for a slot, the snapshot records the table the undo meant rather
    // than the one still playing. Otherwise a user table's cycles are stored in userTables
    // (mutable, because capture is const) so that a later undo can rebuild the table.
    for (std::size_t slot = 0; slot < 2; ++slot)
        if (stillOnItsWay (slot))
        {
            snapshot.wavetables[slot] = onItsWay[slot].id;
            snapshot.wavetableContent[slot] = onItsWay[slot].content;
        }
        else if (const auto table = target.engine.wavetable (static_cast<int> (slot)); table != nullptr && table->sourceCycles != nullptr)
        {
            snapshot.wavetableContent[slot] = table->sourceCycles->contentHash;
            userTables.emplace (table->sourceCycles->contentHash, table->sourceCycles);
        }
    snapshot.mpe = target.engine.isMpeEnabled();
    snapshot.presetName = target.presets.getCurrentPresetName().toStdString();
    snapshot.quality = target.quality();
    if (target.tuning)
        snapshot.tuning = target.tuning();
    if (capturePageChoices)
        snapshot.pageChoices = capturePageChoices();
    if (target.morphPosition)
        snapshot.morphPosition = target.morphPosition();
    return snapshot;
}


void EditHistory::apply (const SoundSnapshot& from, const SoundSnapshot& to)
{
    // restoring makes parameterGestureChanged, beginEdit, endEdit and presetLoaded ignore the
    // changes made below.
    const juce::ScopedValueSetter<bool> guard (restoring, true);
    for (std::size_t row = 0; row < to.values.size(); ++row)
        if (to.values[row] != from.values[row])
            if (auto* parameter = target.parameters.getParameter (parameterSpec (static_cast<ParamID> (row)).id))
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (to.values[row]));
                parameter->endChangeGesture();
            }
    if (to.routings != from.routings)
        target.engine.modMatrix().replaceRoutings (to.routings);
    for (std::size_t slot = 0; slot < 2; ++slot)
        if (to.wavetables[slot] != from.wavetables[slot] || to.wavetableContent[slot] != from.wavetableContent[slot])
            restoreTable (to, slot);
    if (to.mpe != from.mpe)
        target.engine.setMpeEnabled (to.mpe);
    if (to.quality != from.quality)
        target.setQuality (to.quality);
    // A null tuning is applied as a default TuningFiles.
    if (! sameTuning (to.tuning, from.tuning) && target.setTuning)
        target.setTuning (to.tuning != nullptr ? *to.tuning : TuningFiles {});
    if (to.presetName != from.presetName)
        target.presets.setCurrentPresetName (juce::String (to.presetName));
    // A null pageChoices in the target snapshot leaves the page as it is.
    if (restorePageChoices && to.pageChoices != nullptr && ! sameChoices (to.pageChoices, from.pageChoices))
        restorePageChoices (to.pageChoices);
    if (to.morphPosition != from.morphPosition && target.setMorphPosition)
        target.setMorphPosition (to.morphPosition);
}

void EditHistory::restoreTable (const SoundSnapshot& to, std::size_t slot)
{
    const auto& id = to.wavetables[slot];
    auto& way = onItsWay[slot];
    // Any earlier build for this slot is cancelled: the new ticket makes its callback stale.
    way.waiting = false;
    ++way.ticket;
    SharedWavetable table;
    if (to.wavetableContent[slot] != 0)
    {
        const auto kept = userTables.find (to.wavetableContent[slot]);
        // If the cycles are no longer kept, the slot keeps its current table.
        if (kept == userTables.end())
            return;
        table = UserWavetable::findAlive (kept->second);
        if (table == nullptr && buildTableAway)
        {
            // Records the table being replaced, so that the build is dropped if anything else sets
            // this slot before it finishes.
            way = { id, to.wavetableContent[slot], target.engine.wavetable (static_cast<int> (slot)), way.ticket, true };
            buildTableAway (kept->second, [this, slot, ticket = way.ticket] (SharedWavetable built) { tableBuilt (slot, ticket, std::move (built)); });
            return;
        }
        // With no buildTableAway callback, the table is built here on the message thread.
        if (table == nullptr)
            table = UserWavetable::make (kept->second);
    }
    else if (isFactoryWavetableName (id))
    {
        table = makeFactoryWavetable (id);
    }
    // A content of 0 with an id that is not a factory name leaves table null, so the slot is left
    // unchanged.
    if (table != nullptr)
        target.engine.setWavetable (static_cast<int> (slot), std::move (table), id);
}

bool EditHistory::stillOnItsWay (std::size_t slot) const
{
    const auto& way = onItsWay[slot];
    if (! way.waiting)
        return false;
    const auto replacing = way.replacing.lock();
    // The weak pointer stops matching once the slot plays another table or the replaced table is
    // freed.
    return replacing != nullptr && replacing == target.engine.wavetable (static_cast<int> (slot));
}

void EditHistory::tableBuilt (std::size_t slot, unsigned ticket, SharedWavetable table)
{
    // A late callback from a cancelled or superseded build is dropped.
    if (ticket != onItsWay[slot].ticket || ! stillOnItsWay (slot))
        return;
    onItsWay[slot].waiting = false;
    if (table != nullptr)
        target.engine.setWavetable (static_cast<int> (slot), std::move (table), onItsWay[slot].id);
    if (onChange)
        onChange();
}

void EditHistory::hostReplacedSound()
{
    // The flag is atomic because hosts may call this from any thread; the actual clearing waits
    // for the message thread.
    replacedByHost = true;
    if (juce::MessageManager::existsAndIsCurrentThread())
        catchUpWithHost();
}

void EditHistory::catchUpWithHost()
{
    // exchange means that several host replacements before the next catch-up clear the history
    // only once.
    if (replacedByHost.exchange (false))
        clear();
}

void EditHistory::clear()
{
    steps.clear();
    // As in the constructor, the new starting step counts as stored, so the restored sound reads
    // as unedited.
    storedSteps = { { steps.currentSerial(), {} } };
    userTables.clear();
    for (auto& way : onItsWay)
    {
        way.waiting = false;
        ++way.ticket;
    }
    // An edit open across the restore compares with what it saw before it:
    // it starts again from the restored sound.
    if (depth > 0)
        before = capture();
    if (onChange)
        onChange();
}

void EditHistory::beginEdit (const juce::String& name)
{
    catchUpWithHost();
    if (restoring)
        return;
    // Only the outermost of nested edits records the name and the state before it.
    if (depth++ == 0)
    {
        editName = name;
        before = capture();
    }
}

void EditHistory::endEdit()
{
    catchUpWithHost();
    // An endEdit with no open edit, or an inner one, does nothing.
    if (restoring || depth == 0 || --depth > 0)
        return;
    auto after = capture();
    if (after == before)
    {
        // capture may have added user table cycles that no step will keep. A pending preset mark
        // still applies when a load changed nothing.
        forgetUnusedTables();
        return markStoredStep();
    }
    steps.push (editName.toStdString(), std::move (before), std::move (after));
    keepWithinBytes();
    markStoredStep();
    if (onChange)
        onChange();
}

// From a host's thread a load comes with hostReplacedSound, which starts
// the history again (unedited); only the message thread's loads mark.
void EditHistory::presetLoaded (int)
{
    if (! juce::MessageManager::existsAndIsCurrentThread() || restoring)
        return;
    storedStepPending = true;
    if (depth == 0)
        markStoredStep();
}

// Saved over: the steps that held that preset's older sound hold it no more.
void EditHistory::presetStored (const juce::String& name)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;
    for (auto kept = storedSteps.begin(); kept != storedSteps.end();)
        kept = kept->second.equalsIgnoreCase (name.trim()) ? storedSteps.erase (kept) : std::next (kept);
    presetLoaded (0);
}

void EditHistory::markStoredStep()
{
    // The current step is marked only when a load or save asked for it; each request marks at most
    // once.
    if (! std::exchange (storedStepPending, false))
        return;
    storedSteps[steps.currentSerial()] = target.presets.getCurrentPresetName().trim();
    if (onChange)
        onChange();
}

bool EditHistory::soundEdited() const
{
    // While a host replacement has not yet been caught up, the sound reads as unedited.
    return replacedByHost.load() ? false : storedSteps.count (steps.currentSerial()) == 0;
}

void EditHistory::forgetUnusedTables()
{
    std::set<std::uint64_t> named;
    // Every hash named by any kept state survives; all other kept cycles are released.
    steps.forEachState ([&named] (const SoundSnapshot& kept) { named.insert (kept.wavetableContent.begin(), kept.wavetableContent.end()); });
    for (auto kept = userTables.begin(); kept != userTables.end();)
        kept = named.count (kept->first) > 0 ? std::next (kept) : userTables.erase (kept);
}

std::size_t EditHistory::sharedBytes() const
{
    std::set<const TuningFiles*> tunings;
    std::size_t shared = 0;
    steps.forEachState ([&] (const SoundSnapshot& kept)
    {
        // A tuning shared by many steps is counted once, by its address.
        if (kept.tuning != nullptr && tunings.insert (kept.tuning.get()).second)
            shared += sizeof (TuningFiles) + textBytes (*kept.tuning);
    });
    for (const auto& [hash, cycles] : userTables)
        for (const auto& frame : cycles->frames)
            shared += frame.size() * sizeof (float);
    return shared;
}

std::size_t EditHistory::bytesUsed() const { return steps.bytesUsed() + sharedBytes(); }

void EditHistory::keepWithinBytes()
{
    forgetUnusedTables();
    // At least one undo step is always kept, even when it alone exceeds kMaxBytes (8 MiB).
    while (steps.undoCount() > 1 && bytesUsed() > kMaxBytes)
    {
        steps.dropOldest();
        forgetUnusedTables();
    }
}

void EditHistory::setLingeringEdit (const void* owner, std::function<void()> end)
{
    // Another owner's lingering edit is ended first. The same owner only replaces its end
    // callback, without running the old one.
    if (owner != lingeringOwner)
        endLingeringEdit();
    lingeringOwner = owner;
    endLingering = std::move (end);
}

void EditHistory::forgetLingeringEdit (const void* owner) noexcept
{
    if (owner != lingeringOwner)
        return;
    lingeringOwner = nullptr;
    endLingering = nullptr;
}

void EditHistory::endLingeringEdit()
{
    lingeringOwner = nullptr;
    // Owner and callback are cleared before end runs, so if end re-enters (for example through
    // forgetLingeringEdit or endEdit), it sees no lingering edit and the callback cannot run
    // twice.
    if (auto end = std::exchange (endLingering, nullptr))
        end();
}

void EditHistory::endEveryEdit()
{
    endLingeringEdit();
    const auto& all = target.parameters.processor.getParameters();
    // Each endChangeGesture calls back into parameterGestureChanged, which closes that gesture's
    // edit. The fill afterwards clears any flags the callback did not reach.
    for (std::size_t slot = 0; slot < gestureOpen.size(); ++slot)
        if (gestureOpen[slot])
            all[static_cast<int> (slot)]->endChangeGesture(); // its end closes its edit
    std::fill (gestureOpen.begin(), gestureOpen.end(), false);
    // Edits opened by beginEdit directly, rather than through a gesture, are closed here.
    while (depth > 0)
        endEdit();
}

bool EditHistory::undo() { return step (true); }
bool EditHistory::redo() { return step (false); }

// A lingering run is finished by the undo: it is what the user undoes.
bool EditHistory::step (bool back)
{
    catchUpWithHost();
    // Ending the lingering run may push a step, which this same call then undoes.
    endLingeringEdit();
    // Undo and redo are refused while any edit is open.
    if (depth > 0)
        return false;
    const auto* taken = back ? steps.undo() : steps.redo();
    if (taken == nullptr)
        return false;
    if (back)
        apply (taken->after, taken->before);
    else
        apply (taken->before, taken->after);
    if (onChange)
        onChange();
    return true;
}

// Empty when there is nothing to undo or redo.
juce::String EditHistory::nextUndoName() const { return steps.canUndo() ? juce::String (steps.nextUndoName()) : juce::String(); }
juce::String EditHistory::nextRedoName() const { return steps.canRedo() ? juce::String (steps.nextRedoName()) : juce::String(); }

} // namespace plumora
