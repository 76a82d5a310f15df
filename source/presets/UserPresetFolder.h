#pragma once

#include "PresetListing.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace plumora
{

// How the user's preset folder looks: every preset file with its size and
// time of change, in the order the walk found them. Two equal signatures
// mean nothing was added, removed, renamed or rewritten.
struct UserFolderEntry
{
    juce::String path;
    juce::int64 size = 0, modified = 0;
    bool operator== (const UserFolderEntry& other) const noexcept
    {
        return size == other.size && modified == other.modified && path == other.path;
    }
};
using UserFolderSignature = std::vector<UserFolderEntry>;

// The listings of a folder's presets (PresetListing.h) and the signature of
// what was read.
struct UserPresetScan
{
    UserFolderSignature signature;
    std::vector<PresetDocument> documents; // named ones, unsorted
    bool stopped = false; // asked to stop before the end: incomplete
};

UserFolderSignature readUserFolderSignature (const juce::File& folder);
// Reads every preset file of the folder as a listing, one at a time, asking
// stop between files and inside each. Files that previous read with the same
// size and time of change are taken from it rather than read again.
UserPresetScan scanUserFolder (const juce::File& folder, const StopAsked& stop = {}, const UserPresetScan* previous = nullptr);

// Looks at the folder about once a second on a thread of its own and, when
// it changed, reads there the files that changed and hands the whole result
// to found on the message thread. Reading 2,000 presets takes longer than a
// frame: the message thread never waits for it, and the audio thread never
// sees it. known is what the folder held when last read (the manager's
// lists), so the first look reads only what changed since. Going away
// stops a read within a file's chunk.
class UserPresetFolderWatcher : private juce::Thread
{
public:
    UserPresetFolderWatcher (juce::File folder, std::function<void (UserPresetScan)> found, UserPresetScan known = {});
    ~UserPresetFolderWatcher() override;

    // Looks again now rather than at the next tick.
    void lookNow() { notify(); }

private:
    void run() override;

    const juce::File folder;
    std::function<void (UserPresetScan)> found;
    UserPresetScan known;
    // Cleared when the watcher goes, so a scan still queued for the message
    // thread is dropped there.
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);
};

// Reads the folder once, on a thread of its own, and hands the result to
// found on the message thread: a new instance shows its factory presets at
// once and the user's as soon as they are read, without the message thread
// waiting for 2,000 files. take() gets the result at once instead, waiting
// for the read to end (for callers that need the list now); found is then
// never called. Going away stops the read within a file's chunk.
class UserPresetFolderReader : private juce::Thread
{
public:
    UserPresetFolderReader (juce::File folder, std::function<void (UserPresetScan)> found);
    ~UserPresetFolderReader() override;

    UserPresetScan take();

private:
    void run() override;

    const juce::File folder;
    std::function<void (UserPresetScan)> found;
    std::shared_ptr<UserPresetScan> result = std::make_shared<UserPresetScan>();
    // Message thread only: cleared once the result is taken or the reader
    // goes, so a delivery still queued is dropped.
    std::shared_ptr<bool> deliverable = std::make_shared<bool> (true);
};

} // namespace plumora
