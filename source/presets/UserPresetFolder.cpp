/*
 * Lists the user's preset files in the folder and its subfolders and records each file's path,
 * size and modification time as a signature. It then reads the files into listings, reusing a
 * previous listing whenever a file's entry is unchanged. The watcher polls that signature on its
 * own thread about once a second and scans again when it differs from the last scan it kept; the
 * reader scans just once. Both post their results to the message thread through callAsync, guarded
 * by a shared flag that the owner clears before stopping the thread.
 */
#include "UserPresetFolder.h"

#include "PresetManager.h"

#include <juce_events/juce_events.h>

#include <map>

namespace plumora
{
namespace
{
juce::Array<juce::File> presetFilesIn (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};
    // The search includes subfolders. A missing folder gives an empty list, so its signature is
    // empty.
    return folder.findChildFiles (juce::File::findFiles, true, juce::String ("*") + kPresetExtension);
}

UserFolderEntry entryFor (const juce::File& file)
{
    // The modification time is kept in milliseconds, so a rewrite that keeps the same size still
    // changes the entry.
    return { file.getFullPathName(), file.getSize(), file.getLastModificationTime().toMilliseconds() };
}
} // namespace

UserFolderSignature readUserFolderSignature (const juce::File& folder)
{
    UserFolderSignature signature;
    for (const auto& file : presetFilesIn (folder))
        signature.push_back (entryFor (file));
    return signature;
}

UserPresetScan scanUserFolder (const juce::File& folder, const StopAsked& stop, const UserPresetScan* previous)
{
    // What the previous read found, by path: an unchanged file that gave no
    // listing then gives none now.
    std::map<juce::String, const UserFolderEntry*> unchanged;
    std::map<juce::String, const PresetDocument*> listed;
    // A stopped scan is not reused. Its last signature entry may belong to a file whose read was
    // cut off, and trusting it would hide that file's listing.
    if (previous != nullptr && ! previous->stopped)
    {
        for (const auto& entry : previous->signature)
            unchanged[entry.path] = &entry;
        for (const auto& document : previous->documents)
            listed[document.file.getFullPathName()] = &document;
    }

    UserPresetScan scan;
    for (const auto& file : presetFilesIn (folder))
    {
        if (stop && stop())
        {
            scan.stopped = true;
            break;
        }
        const auto entry = entryFor (file);
        scan.signature.push_back (entry);
        // A listing is reused only when path, size and modification time all match. The previous
        // document is then copied into this scan.
        if (const auto before = unchanged.find (entry.path); before != unchanged.end() && *before->second == entry)
        {
            if (const auto document = listed.find (entry.path); document != listed.end())
                scan.documents.push_back (*document->second);
            continue;
        }
        auto document = readPresetListing (file, stop);
        // A listing with an empty name is not kept, although its entry stays in the signature.
        if (document.name.isNotEmpty())
            scan.documents.push_back (std::move (document));
    }
    // Stop is checked again after the loop. A stop asked during the last file's read may leave
    // that listing incomplete, and the flag tells callers to discard the scan.
    if (stop && stop())
        scan.stopped = true;
    return scan;
}

UserPresetFolderWatcher::UserPresetFolderWatcher (juce::File watched, std::function<void (UserPresetScan)> onFound, UserPresetScan knownScan)
    : juce::Thread ("Plumora preset folder"), folder (std::move (watched)), found (std::move (onFound)), known (std::move (knownScan))
{
    startThread();
}

UserPresetFolderWatcher::~UserPresetFolderWatcher()
{
    *alive = false;
    stopThread (4000);
}

void UserPresetFolderWatcher::run()
{
    const StopAsked stop = [this] { return threadShouldExit(); };
    bool first = true;
    while (! threadShouldExit())
    {
        // The first pass scans even when the signature matches known, so found is called once
        // after start. Vector equality also counts order, so the same files found in a different
        // order trigger a scan.
        if (auto signature = readUserFolderSignature (folder); first || signature != known.signature)
        {
            // The scan is shared so the posted callback can move it out while known keeps its own
            // copy. Passing known as previous means only changed files are read.
            auto scan = std::make_shared<UserPresetScan> (scanUserFolder (folder, stop, &known));
            // A stopped scan means the thread is exiting, so known is left as it was.
            if (scan->stopped)
                break;
            known = *scan;
            first = false;
            juce::MessageManager::callAsync ([alive = alive, deliver = found, scan]
            {
                if (*alive)
                    deliver (std::move (*scan));
            });
        }
        // The wait ends early when lookNow notifies or when stopThread asks the thread to exit.
        wait (1000);
    }
}

UserPresetFolderReader::UserPresetFolderReader (juce::File read, std::function<void (UserPresetScan)> onFound)
    : juce::Thread ("Plumora preset folder read"), folder (std::move (read)), found (std::move (onFound))
{
    startThread();
}

UserPresetFolderReader::~UserPresetFolderReader()
{
    *deliverable = false;
    stopThread (4000);
}

UserPresetScan UserPresetFolderReader::take()
{
    // This blocks until the read ends, however long it takes. Clearing deliverable afterwards
    // drops a delivery already queued, so found is not called.
    waitForThreadToExit (-1);
    *deliverable = false;
    return std::move (*result);
}

void UserPresetFolderReader::run()
{
    *result = scanUserFolder (folder, [this] { return threadShouldExit(); });
    // A stopped read, which happens when the reader goes away, posts nothing.
    if (result->stopped)
        return;
    juce::MessageManager::callAsync ([deliverable = deliverable, deliver = found, scan = result]
    {
        if (! *deliverable)
            return;
        *deliverable = false;
        deliver (std::move (*scan));
    });
}

} // namespace plumora
