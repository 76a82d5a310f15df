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
bool sameChoices (const std::shared_ptr<const PageChoices>& a, const std::shared_ptr<const PageChoices>& b)
{
    return a == b || (a != nullptr && b != nullptr && a->sameAs (*b));
}
} // namespace

bool SoundSnapshot::operator== (const SoundSnapshot& other) const
{
    return values == other.values && wavetables == other.wavetables && wavetableContent == other.wavetableContent && mpe == other.mpe
           && presetName == other.presetName && quality == other.quality && tuning == other.tuning && sameChoices (pageChoices, other.pageChoices)
           && routings == other.routings;
}

std::size_t SoundSnapshot::bytes() const noexcept
{
    return sizeof (*this) + routings.size() * sizeof (ModRouting) + wavetables[0].size() + wavetables[1].size() + presetName.size()
           + tuning.scaleText.size() + tuning.scaleName.size() + tuning.keymapText.size() + tuning.keymapName.size()
           + (pageChoices != nullptr ? pageChoices->bytes() : 0);
}

EditHistory::EditHistory (Target t) : target (std::move (t))
{
    const auto& all = target.parameters.processor.getParameters();
    gestureOpen.assign (static_cast<std::size_t> (all.size()), false);
    for (auto* parameter : all)
        parameter->addListener (this);
}

EditHistory::~EditHistory()
{
    for (auto* parameter : target.parameters.processor.getParameters())
        parameter->removeListener (this);
}

// The editor's controls bound to host parameters open and close gestures
// on them; each gesture is the user's edit. Only the message thread's: a
// gesture from anywhere else is not the editor's.
void EditHistory::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    const auto slot = static_cast<std::size_t> (parameterIndex);
    if (slot >= gestureOpen.size() || ! juce::MessageManager::existsAndIsCurrentThread())
        return;
    if (gestureIsStarting)
    {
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
    for (std::size_t slot = 0; slot < 2; ++slot)
        if (const auto table = target.engine.wavetable (static_cast<int> (slot)); table != nullptr && table->sourceCycles != nullptr)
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
    return snapshot;
}


void EditHistory::apply (const SoundSnapshot& from, const SoundSnapshot& to)
{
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
    if (to.tuning != from.tuning && target.setTuning)
        target.setTuning (to.tuning);
    if (to.presetName != from.presetName)
        target.presets.setCurrentPresetName (juce::String (to.presetName));
    if (restorePageChoices && to.pageChoices != nullptr && ! sameChoices (to.pageChoices, from.pageChoices))
        restorePageChoices (*to.pageChoices);
}

void EditHistory::restoreTable (const SoundSnapshot& to, std::size_t slot)
{
    const auto& id = to.wavetables[slot];
    SharedWavetable table;
    if (to.wavetableContent[slot] != 0)
    {
        if (const auto kept = userTables.find (to.wavetableContent[slot]); kept != userTables.end())
            table = UserWavetable::make (kept->second);
    }
    else if (isFactoryWavetableName (id))
    {
        table = makeFactoryWavetable (id);
    }
    if (table != nullptr)
        target.engine.setWavetable (static_cast<int> (slot), std::move (table), id);
}

void EditHistory::beginEdit (const juce::String& name)
{
    if (restoring)
        return;
    if (depth++ == 0)
    {
        editName = name;
        before = capture();
    }
}

void EditHistory::endEdit()
{
    if (restoring || depth == 0 || --depth > 0)
        return;
    auto after = capture();
    if (after == before)
        return forgetUnusedTables();
    steps.push (editName.toStdString(), std::move (before), std::move (after));
    forgetUnusedTables();
    if (onChange)
        onChange();
}

void EditHistory::forgetUnusedTables()
{
    std::set<std::uint64_t> named;
    steps.forEachState ([&named] (const SoundSnapshot& kept) { named.insert (kept.wavetableContent.begin(), kept.wavetableContent.end()); });
    for (auto kept = userTables.begin(); kept != userTables.end();)
        kept = named.count (kept->first) > 0 ? std::next (kept) : userTables.erase (kept);
}

void EditHistory::setLingeringEdit (const void* owner, std::function<void()> end)
{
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
    if (auto end = std::exchange (endLingering, nullptr))
        end();
}

void EditHistory::endEveryEdit()
{
    endLingeringEdit();
    const auto& all = target.parameters.processor.getParameters();
    for (std::size_t slot = 0; slot < gestureOpen.size(); ++slot)
        if (gestureOpen[slot])
            all[static_cast<int> (slot)]->endChangeGesture(); // its end closes its edit
    std::fill (gestureOpen.begin(), gestureOpen.end(), false);
    while (depth > 0)
        endEdit();
}

bool EditHistory::undo() { return step (true); }
bool EditHistory::redo() { return step (false); }

// A lingering run is finished by the undo: it is what the user undoes.
bool EditHistory::step (bool back)
{
    endLingeringEdit();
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

juce::String EditHistory::nextUndoName() const { return steps.canUndo() ? juce::String (steps.nextUndoName()) : juce::String(); }
juce::String EditHistory::nextRedoName() const { return steps.canRedo() ? juce::String (steps.nextRedoName()) : juce::String(); }

} // namespace plumora
