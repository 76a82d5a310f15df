#pragma once

#include "presets/WavetableImport.h"

#include <juce_events/juce_events.h>

#include <array>
#include <functional>
#include <memory>

namespace plumora
{

class SynthEngine;
class EditHistory;

// Imports the user's WAV files as oscillator tables. Reading and building
// (tens of milliseconds for a big table) run on a thread of the importer's
// own, never the message or the audio thread; the finished table comes back
// to the message thread and reaches the audio thread through the engine's
// hand-over, as one undoable edit. A file that cannot be a table leaves the
// slot's table as it was and a notice for the user.
class WavetableImporter
{
public:
    WavetableImporter (SynthEngine& engine, EditHistory& history);
    ~WavetableImporter();

    // Message thread. The slot's table is replaced once the file is read.
    void importFile (int slot, const juce::File& file);
    // Whether an import for the slot is still being read or built.
    bool isImporting (int slot) const noexcept;

    // Installs what an import gave (message thread): the table as an edit,
    // or the reason it failed as a notice.
    void finish (int slot, const WavetableImport& import);

    // Builds a table from the cycles undo keeps, on the importer's thread;
    // built gets it on the message thread (nothing, when the importer has
    // gone meanwhile).
    void buildAway (std::shared_ptr<const WavetableCycles> cycles, std::function<void (SharedWavetable)> built);
    bool isBuilding() const noexcept { return building > 0; }

    // What the user should read once (failed imports, tables a preset or a
    // project could not bring back); any thread.
    void addNotice (const juce::String& text);
    juce::String takeNotice();

private:
    SynthEngine& engine;
    EditHistory& history;
    std::array<int, 2> running {};
    int building = 0;
    juce::CriticalSection noticeLock;
    juce::StringArray notices;
    // Made at the first import, so an instance that never imports keeps no
    // thread waiting.
    std::unique_ptr<juce::ThreadPool> worker;
    juce::ThreadPool& theWorker();

    JUCE_DECLARE_WEAK_REFERENCEABLE (WavetableImporter)
};

} // namespace plumora
