// The preset manager's edits of the user's own presets: saving over, renaming
// and removing them. Factory presets are never touched; every refusal says
// why, in words for the user.
#include "PresetManager.h"

#include <algorithm>

namespace plumora
{
namespace
{
juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }

juce::Result notAUserPreset (const juce::String& name, bool factory)
{
    return juce::Result::fail (factory ? quoted (name) + " is a factory preset: factory presets cannot be changed or deleted."
                                       : "There is no preset of yours named " + quoted (name) + ".");
}
} // namespace

juce::File PresetManager::replaceUserPreset (const juce::String& name, const PresetTags& tags, PresetScope scope)
{
    waitForUserPresets();
    const auto* own = findUserPreset (name);
    if (own == nullptr)
        return {};

    const auto oldFile = own->file;
    const auto savedName = name.trim(); // as typed now: "bass" may replace "Bass"
    auto document = captureDocument (savedName, tags, scope);
    const auto file = writeUserDocument (document, oldFile);
    if (file == juce::File())
        return {};
    if (oldFile != file)
        oldFile.deleteFile(); // the scope changed: the sound now lives in another folder

    const auto oldName = own->name;
    listUserDocument (std::move (document), file, oldFile);
    userFolderEdited();
    if (oldName != savedName)
        notify ([&] (Listener& l) { l.userPresetRenamed (oldName, savedName); });
    madeCurrent (savedName);
    notify ([&savedName] (Listener& l) { l.presetStored (savedName); });
    return file;
}

juce::Result PresetManager::renameUserPreset (const juce::String& name, const juce::String& newName)
{
    waitForUserPresets();
    const auto* own = findUserPreset (name);
    if (own == nullptr)
        return notAUserPreset (name, isNameTaken (name));

    const auto wanted = newName.trim();
    if (wanted.isEmpty())
        return juce::Result::fail ("A preset needs a name.");
    if (const auto* holder = findUserPreset (wanted); (holder != nullptr && holder != own) || (holder == nullptr && isNameTaken (wanted)))
        return juce::Result::fail ("A preset named " + quoted (wanted) + " already exists.");

    // The list holds no sound: the file is read, and written under the new name.
    const auto oldFile = own->file;
    auto renamed = readPresetFile (oldFile);
    if (renamed.name.isEmpty())
        return juce::Result::fail ("Plumora could not read " + oldFile.getFullPathName() + ".");
    renamed.name = wanted;
    const auto file = writeUserDocument (renamed, oldFile);
    if (file == juce::File())
        return juce::Result::fail ("Plumora could not write " + userPresetFile (wanted, renamed.scope).getFullPathName() + ".");
    if (oldFile != file)
        oldFile.deleteFile();

    const auto oldName = own->name;
    listUserDocument (std::move (renamed), file, oldFile);
    userFolderEdited();
    notify ([&] (Listener& l) { l.userPresetRenamed (oldName, wanted); });
    if (getCurrentPresetName() == oldName)
        madeCurrent (wanted);
    return juce::Result::ok();
}

juce::Result PresetManager::deleteUserPreset (const juce::String& name)
{
    waitForUserPresets();
    const auto* own = findUserPreset (name);
    if (own == nullptr)
        return notAUserPreset (name, isNameTaken (name));

    const auto file = own->file;
    const auto deletedName = own->name;
    // Into the trash where the system has one, so a slip can be undone there.
    if (file.existsAsFile() && ! file.moveToTrash() && ! file.deleteFile())
        return juce::Result::fail ("Plumora could not remove " + file.getFullPathName() + ".");

    user.erase (std::remove_if (user.begin(), user.end(), [&file] (const auto& d) { return d.file == file; }), user.end());
    userFolderEdited();
    notify ([&deletedName] (Listener& l) { l.userPresetDeleted (deletedName); });
    return juce::Result::ok();
}

} // namespace plumora
