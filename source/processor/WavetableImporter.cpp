/*
 * Runs wavetable file imports and table builds on a one-thread pool made on first use. Each result
 * is posted back to the message thread through a weak reference, so a result that arrives after
 * the importer is gone is dropped. Per-slot counters track imports in flight. finish installs a
 * good table as one undoable edit, or queues the failure as a notice, and notices are joined and
 * cleared under a lock.
 */
#include "WavetableImporter.h"

#include "EditHistory.h"

#include "dsp/UserWavetable.h"
#include "engine/SynthEngine.h"

namespace plumora
{

WavetableImporter::WavetableImporter (SynthEngine& e, EditHistory& h) : engine (e), history (h) {}

// A running import finishes first; what it posts finds nobody.
WavetableImporter::~WavetableImporter()
{
    // Asks the running job to stop and waits up to 10,000 ms for the pool to empty.
    if (worker != nullptr)
        worker->removeAllJobs (true, 10000);
}

void WavetableImporter::importFile (int slot, const juce::File& file)
{
    if (slot != 0 && slot != 1)
        return;
    // Counted before the job is queued, so isImporting is true at once; finish counts it back
    // down.
    ++running[static_cast<std::size_t> (slot)];
    juce::WeakReference<WavetableImporter> self (this);
    theWorker().addJob ([self, slot, file]
    {
        auto import = importWavetableFile (file);
        juce::MessageManager::callAsync ([self, slot, import = std::move (import)]
        {
            if (auto* importer = self.get())
                importer->finish (slot, import);
        });
    });
}

void WavetableImporter::buildAway (std::shared_ptr<const WavetableCycles> cycles, std::function<void (SharedWavetable)> built)
{
    juce::WeakReference<WavetableImporter> self (this);
    ++building;
    theWorker().addJob ([self, cycles = std::move (cycles), built = std::move (built)]
    {
        auto table = UserWavetable::make (cycles);
        juce::MessageManager::callAsync ([self, table = std::move (table), built]
        {
            if (auto* importer = self.get())
            {
                --importer->building;
                built (table);
            }
        });
    });
}

juce::ThreadPool& WavetableImporter::theWorker()
{
    if (worker == nullptr)
        worker = std::make_unique<juce::ThreadPool> (1);
    return *worker;
}

bool WavetableImporter::isImporting (int slot) const noexcept
{
    return (slot == 0 || slot == 1) && running[static_cast<std::size_t> (slot)] > 0;
}

void WavetableImporter::finish (int slot, const WavetableImport& import)
{
    if (slot != 0 && slot != 1)
        return;
    auto& count = running[static_cast<std::size_t> (slot)];
    // Clamped at zero, so a finish with no import counted for the slot leaves the count at 0.
    count = std::max (count - 1, 0);
    if (import.result.failed() || import.table == nullptr)
    {
        addNotice (import.result.getErrorMessage());
        return;
    }
    // Wrapping the engine change between beginEdit and endEdit makes it a single undo step.
    history.beginEdit (slot == 0 ? "Import Osc1 Wavetable" : "Import Osc2 Wavetable");
    engine.setWavetable (slot, import.table, import.id().toStdString());
    history.endEdit();
}

void WavetableImporter::addNotice (const juce::String& text)
{
    if (text.isEmpty())
        return;
    const juce::ScopedLock lock (noticeLock);
    notices.add (text);
}

juce::String WavetableImporter::takeNotice()
{
    const juce::ScopedLock lock (noticeLock);
    // Several notices come back as one text, one per line, or as empty text when there are none.
    const auto text = notices.joinIntoString ("\n");
    notices.clear();
    return text;
}

} // namespace plumora
