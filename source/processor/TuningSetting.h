#pragma once

#include "engine/TuningFiles.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>
#include <string>
#include <variant>

namespace plumora
{

class SynthEngine;

// The instance's tuning: the scale and keyboard mapping texts the user
// chose, and the engine's key table built from them. Not a host parameter:
// it is kept with the project (the texts embedded in the host state) and
// with complete presets that were saved under a tuning. Any thread but the
// audio thread: a host may save or restore a project from its own while the
// editor shows the tuning's name.
class TuningSetting
{
public:
    explicit TuningSetting (SynthEngine& engine);

    TuningFiles files() const;
    // The same, shared: unchanged between two changes, so the undo steps
    // that keep it keep one copy of its texts. Null for 12-TET.
    std::shared_ptr<const TuningFiles> sharedFiles() const;
    std::string displayName() const;
    // Keys the tuning tunes but leaves silent, their pitch out of range
    // ("3 keys fall outside 8 Hz to 20 kHz and stay silent"), or empty.
    std::string silentKeysNote() const;

    // Builds the tuning and hands it to the engine; notes started afterwards
    // play it. A file that does not read changes nothing and gives its
    // message ("name.scl: line 4: ..."); success gives an empty one.
    std::string apply (const TuningFiles& files);
    void reset() { apply ({}); }

    // Counts every change, so displays can tell when to show it again.
    std::uint32_t changeCount() const noexcept { return changes.load (std::memory_order_relaxed); }

    // A child "TUNING" of the state with the texts and the files' names; a
    // 12-TET tuning writes none.
    void saveInto (juce::ValueTree& state) const;
    // Takes the child out of the state (so the parameter tree never holds
    // it) and plays what it holds; a state without one plays 12-TET: the
    // tuning belongs to the project. One that does not read plays 12-TET
    // too, leaves a notice naming the file and line, and is kept as it came,
    // so saving the project again does not lose it; choosing a tuning
    // replaces it.
    void restoreFrom (juce::ValueTree& state);

    // What went wrong with a restored tuning, for the user to read once;
    // empty when nothing did.
    std::string takeNotice();

private:
    void applyLocked (const TuningFiles& files, SharedTuning built);

    SynthEngine& engine;
    mutable std::mutex lock;
    TuningFiles current;
    std::shared_ptr<const TuningFiles> currentShared;
    TuningFiles keptUnread; // a project's tuning that does not read
    std::string notice;
    std::string silentKeys;
    std::atomic<std::uint32_t> changes { 0 };
};

enum class TuningPart { scale, keymap };

// The files with one part's text and name taken from a file on disk; a file
// that cannot be read (missing, a folder, larger than 1 MiB) gives a message
// naming it, as does text saved as UTF-16. Whether the text is a tuning is
// apply's to say.
std::variant<TuningFiles, std::string> withTuningFile (TuningFiles files, TuningPart part, const juce::File& file);

} // namespace plumora
