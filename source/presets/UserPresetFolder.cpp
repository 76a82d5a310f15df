#include "UserPresetFolder.h"

#include "PresetManager.h"

#include <juce_events/juce_events.h>

namespace plumora
{
namespace
{
juce::Array<juce::File> presetFilesIn (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};
    return folder.findChildFiles (juce::File::findFiles, true, juce::String ("*") + kPresetExtension);
}

UserFolderEntry entryFor (const juce::File& file)
{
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

UserPresetScan scanUserFolder (const juce::File& folder)
{
    UserPresetScan scan;
    for (const auto& file : presetFilesIn (folder))
    {
        scan.signature.push_back (entryFor (file));
        auto document = readPresetFile (file);
        if (document.name.isNotEmpty())
            scan.documents.push_back (std::move (document));
    }
    return scan;
}

UserPresetFolderWatcher::UserPresetFolderWatcher (juce::File watched, std::function<void (UserPresetScan)> onFound)
    : juce::Thread ("Plumora preset folder"), folder (std::move (watched)), found (std::move (onFound))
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
    UserFolderSignature lastSeen;
    bool first = true;
    while (! threadShouldExit())
    {
        if (auto signature = readUserFolderSignature (folder); first || signature != lastSeen)
        {
            auto scan = std::make_shared<UserPresetScan> (scanUserFolder (folder));
            lastSeen = scan->signature;
            first = false;
            if (threadShouldExit())
                break;
            juce::MessageManager::callAsync ([alive = alive, deliver = found, scan]
            {
                if (*alive)
                    deliver (std::move (*scan));
            });
        }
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
    waitForThreadToExit (-1);
    *deliverable = false;
    return std::move (*result);
}

void UserPresetFolderReader::run()
{
    *result = scanUserFolder (folder);
    if (threadShouldExit())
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
