/*
 * Reads scale and keyboard-mapping files into a TuningFiles value, and keeps the instance's tuning
 * under one mutex. withTuningFile checks a file's size, emptiness, encoding and zero bytes before
 * storing its text, and leaves whether it is a tuning to buildTuning. apply builds the key table
 * and hands it to the engine. saveInto and restoreFrom carry the texts in and out of the host
 * state as a TUNING child. Every change goes through applyLocked, which bumps the change counter.
 * A restored tuning that will not build is kept unread, so saving writes it back, and leaves a
 * notice for takeNotice.
 */
#include "TuningSetting.h"

#include "StateChunkRepair.h"

#include "engine/SynthEngine.h"

#include <algorithm>

namespace plumora
{
namespace
{
const juce::Identifier kTuning ("TUNING");
const juce::Identifier kScale ("scale"), kScaleName ("scaleName"), kKeymap ("keymap"), kKeymapName ("keymapName");

std::string text (const juce::ValueTree& tree, const juce::Identifier& name)
{
    return tree.getProperty (name).toString().toStdString();
}

// Text saved as UTF-16 (some Windows editors' "Unicode"): a byte-order mark,
// or the zero high bytes of plain characters on every other byte.
bool looksLikeUtf16 (const std::string& bytes)
{
    // A byte-order mark at the start, in either order, settles it; rfind from position 0 only
    // tests a prefix.
    if (bytes.rfind ("\xFF\xFE", 0) == 0 || bytes.rfind ("\xFE\xFF", 0) == 0)
        return true;
    // Only the first 512 bytes are sampled, split into even and odd positions.
    const auto size = std::min<std::size_t> (bytes.size(), 512);
    std::size_t zeros[2] {}, counted[2] {};
    // Example: "Hi" as little-endian UTF-16 is H,0,i,0: the odd half is all zeros and the even
    // half has none, so it is UTF-16.
    for (std::size_t i = 0; i < size; ++i)
    {
        ++counted[i % 2];
        zeros[i % 2] += bytes[i] == '\0' ? 1u : 0u;
    }
    // One half mostly zero, the other none: ASCII in either byte order.
    for (int half = 0; half < 2; ++half)
        if (zeros[half] * 2 > counted[half] && zeros[1 - half] == 0)
            return true;
    return false;
}
} // namespace

std::variant<TuningFiles, std::string> withTuningFile (TuningFiles files, TuningPart part, const juce::File& file)
{
    // Far above any real scale or mapping file; reading more only costs memory.
    constexpr juce::int64 kLargestFile = 1 << 20;
    const auto name = file.getFileName().toStdString();
    if (file.isDirectory())
        return name + ": is a folder, not a file";
    if (! file.existsAsFile())
        return name + ": no such file";
    // Checked before loading, so a huge file is never read into memory; 1 << 20 is 1,048,576
    // bytes.
    if (file.getSize() > kLargestFile)
        return name + ": the file is larger than 1 MiB, which no tuning file is";
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return name + ": the file cannot be read";
    std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    // An empty text would mean "no file": say what is wrong with it instead.
    if (text.empty())
        return name + ": the file is empty";
    if (looksLikeUtf16 (text))
        return name + ": is UTF-16 text: save it as UTF-8";
    // Tested after the UTF-16 check, so UTF-16 text gets its own message rather than this one.
    if (text.find ('\0') != std::string::npos)
        return name + ": this is no text file (it holds zero bytes)";
    // Older scale files are 8-bit text: a byte that is no UTF-8 (an accent
    // in a comment) reads as '?', so the text the project and presets keep
    // is safe to read back.
    stateChunk::replaceInvalidUtf8 (text.data(), text.size());
    // Only the chosen part's text and name change; the other part keeps what the caller passed in.
    if (part == TuningPart::scale)
        files.scaleText = text, files.scaleName = name;
    else
        files.keymapText = text, files.keymapName = name;
    return files;
}

TuningSetting::TuningSetting (SynthEngine& e) : engine (e) {}

TuningFiles TuningSetting::files() const
{
    const std::lock_guard<std::mutex> held (lock);
    return current;
}

std::shared_ptr<const TuningFiles> TuningSetting::sharedFiles() const
{
    const std::lock_guard<std::mutex> held (lock);
    return currentShared;
}

std::string TuningSetting::silentKeysNote() const
{
    const std::lock_guard<std::mutex> held (lock);
    return silentKeys;
}

std::string TuningSetting::displayName() const
{
    const std::lock_guard<std::mutex> held (lock);
    return tuningDisplayName (current);
}

std::string TuningSetting::apply (const TuningFiles& files)
{
    // Built before the lock is taken, so a slow build never blocks files() or displayName() on
    // another thread; a failure returns before anything changes.
    auto built = buildTuning (files);
    if (auto* message = std::get_if<std::string> (&built))
        return *message;
    const std::lock_guard<std::mutex> held (lock);
    applyLocked (files, std::get<SharedTuning> (std::move (built)));
    return {};
}

void TuningSetting::applyLocked (const TuningFiles& files, SharedTuning built)
{
    // The note is derived from the table before the table is moved into the engine.
    silentKeys = outOfRangeNote (built->table());
    engine.setTuning (std::move (built));
    current = files;
    // 12-TET shares as null, otherwise as a fresh copy, so sharedFiles() returns the same pointer
    // until the next change.
    currentShared = files.isStandard() ? nullptr : std::make_shared<const TuningFiles> (files);
    // Any tuning that is applied replaces an unreadable one kept from a project.
    keptUnread = {};
    changes.fetch_add (1, std::memory_order_relaxed);
}

void TuningSetting::saveInto (juce::ValueTree& state) const
{
    const std::lock_guard<std::mutex> held (lock);
    // With 12-TET playing, an unreadable project tuning is still written, so saving does not lose
    // it.
    const auto& kept = current.isStandard() ? keptUnread : current;
    if (kept.isStandard())
        return;
    juce::ValueTree tuning (kTuning);
    tuning.setProperty (kScale, juce::String (kept.scaleText), nullptr);
    tuning.setProperty (kScaleName, juce::String (kept.scaleName), nullptr);
    tuning.setProperty (kKeymap, juce::String (kept.keymapText), nullptr);
    tuning.setProperty (kKeymapName, juce::String (kept.keymapName), nullptr);
    state.appendChild (tuning, nullptr);
}

void TuningSetting::restoreFrom (juce::ValueTree& state)
{
    const auto tuning = state.getChildWithName (kTuning);
    TuningFiles files;
    if (tuning.isValid())
        files = { text (tuning, kScale), text (tuning, kScaleName), text (tuning, kKeymap), text (tuning, kKeymapName) };
    // Every TUNING child is removed, repeats included, so none reaches the parameter tree.
    for (auto child = state.getChildWithName (kTuning); child.isValid(); child = state.getChildWithName (kTuning))
        state.removeChild (child, nullptr);

    auto built = buildTuning (files);
    const std::lock_guard<std::mutex> held (lock);
    if (auto* tuningBuilt = std::get_if<SharedTuning> (&built))
    {
        // Identical files skip applyLocked, so restoring the same tuning neither rebuilds the
        // engine's table nor bumps the change count.
        if (files != current)
            applyLocked (files, std::move (*tuningBuilt));
        keptUnread = {};
        return;
    }
    // Falls back to 12-TET by applying default files, and only when another tuning is playing.
    if (! current.isStandard())
        applyLocked ({}, std::get<SharedTuning> (buildTuning ({})));
    // Set after applyLocked, which would otherwise clear it.
    keptUnread = files;
    notice = "The project's tuning could not be read, so it plays in 12-TET (the project keeps the files): "
             + std::get<std::string> (built);
}

std::string TuningSetting::takeNotice()
{
    const std::lock_guard<std::mutex> held (lock);
    // std::exchange returns the notice and empties it, so each notice is read once.
    return std::exchange (notice, {});
}

} // namespace plumora
