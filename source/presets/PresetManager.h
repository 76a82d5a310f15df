#pragma once

#include "PresetDocument.h"
#include "UserPresetFolder.h"

#include <functional>
#include <string>
#include <memory>
#include <vector>

namespace plumora
{

class SynthEngine;

// The factory bank and the user's presets, the current preset name, loading
// and saving. Lives on the message thread (host program changes may call
// loadPreset from the host's thread).
class PresetManager
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void currentPresetChanged (const juce::String& /*name*/) {}
        virtual void presetListChanged() {}
        virtual void presetLoaded (int /*scope*/) {}
        // The current sound was written as the user's preset of that name
        // (saved or replaced), which is now the current preset.
        virtual void presetStored (const juce::String& /*name*/) {}
        // One of the user's presets renamed or deleted here, for what keeps
        // presets by name elsewhere (the favourites) to follow.
        virtual void userPresetRenamed (const juce::String& /*oldName*/, const juce::String& /*newName*/) {}
        virtual void userPresetDeleted (const juce::String& /*name*/) {}
    };

    // What loading and saving act on.
    struct Target
    {
        juce::AudioProcessorValueTreeState& parameters;
        SynthEngine& engine;
        std::function<int()> editorMode; // 0 PRO, 1 S!MPLE
        // The instance's tuning: saved with complete presets, and set by
        // those that carry one (an error message when it does not read).
        std::function<TuningFiles()> tuning {};
        std::function<std::string (const TuningFiles&)> setTuning {};
    };

    // When the user's folder is read: at once, or on a thread of its own
    // (a plug-in instance, so a host making one never waits for the files;
    // until then only the factory presets are listed).
    enum class UserFolderRead { now, inBackground };

    explicit PresetManager (Target target, UserFolderRead read = UserFolderRead::now);
    ~PresetManager();

    static juce::File getUserPresetFolder();
    // Where a user preset of that name and scope is written (unless another
    // preset's file already has that name).
    static juce::File userPresetFile (const juce::String& name, PresetScope scope);

    void rescan();
    // False until the user's presets of a read in the background are listed.
    bool userPresetsRead() const noexcept { return firstRead == nullptr; }
    // Lists them now, waiting for that read if it still runs. Saving,
    // renaming, deleting and loading by name do this themselves.
    void waitForUserPresets();
    // The factory presets are whole documents; the user's are listings
    // (PresetListing.h), which loadPreset reads from their files.
    std::vector<const PresetDocument*> getAllPresets() const;
    const std::vector<PresetDocument>& getFactoryPresets() const noexcept { return factory; }
    const std::vector<PresetDocument>& getUserPresets() const noexcept { return user; }
    std::vector<const PresetDocument*> getPresetsForScope (PresetScope scope, const juce::String& category, bool simpleOnly) const;

    bool isNameTaken (const juce::String& name) const;
    // The user's own preset of that name (ignoring case and blanks around
    // it), or nullptr: a factory name, or no preset.
    const PresetDocument* findUserPreset (const juce::String& name) const;
    bool isFactoryPreset (const PresetDocument& document) const noexcept;

    // The written file, or an empty File when the save was refused (an empty
    // or taken name) or failed.
    juce::File savePreset (const juce::String& name, const PresetTags& tags, PresetScope scope);
    // Saves the current sound over the user's own preset of that name (its
    // old file goes when the new one is written elsewhere); a factory name,
    // or one no user preset has, is refused with an empty File.
    juce::File replaceUserPreset (const juce::String& name, const PresetTags& tags, PresetScope scope);
    // Renames or removes one of the user's presets; factory presets are never
    // changed. A failure says why in words for the user and changes nothing.
    juce::Result renameUserPreset (const juce::String& name, const juce::String& newName);
    // The file goes to the system's trash where there is one.
    juce::Result deleteUserPreset (const juce::String& name);

    // While watching (an editor is open), presets another program or
    // instance adds, renames or removes in the folder show up within about a
    // second; the folder is read on a thread of its own.
    void watchUserFolder (bool shouldWatch);
    // What a watcher found: taken when the folder still looks that way and
    // the lists do not already hold it. Message thread.
    void adoptUserScan (UserPresetScan scan);
    // A listing's file is read first: when it cannot be read nothing
    // changes, false is returned and takeLoadFailure says why.
    bool loadPreset (const PresetDocument& document);
    bool loadPresetByName (const juce::String& name);
    // Why the last load that failed did, for the user; empty once taken.
    juce::String takeLoadFailure();
    // What loading could not do as the document asked (a table whose
    // embedded samples were unusable or had to be scaled, a value that is
    // not a number), one line each, for the user to read once; empty when
    // all went well since the last call.
    juce::String takeLoadWarnings();
    // While a preset loads (its listeners are told), the document loaded;
    // otherwise null.
    const PresetDocument* documentBeingLoaded() const noexcept { return loading; }

    void setCurrentPresetName (const juce::String& name);
    juce::String getCurrentPresetName() const;

    void setPendingSimpleMeta (const SimpleMeta& meta);
    void clearPendingSimpleMeta() noexcept { pendingSimpleMetaSet = false; }

    void addListener (Listener* listener) { listeners.push_back (listener); }
    void removeListener (Listener* listener);
    std::size_t listenerCount() const noexcept { return listeners.size(); }

private:
    template <class Call>
    void notify (Call&& call)
    {
        for (auto* listener : listeners)
            call (*listener);
    }

    PresetDocument captureDocument (const juce::String& name, const PresetTags& tags, PresetScope scope);
    // Writes document to the file its name and scope give (another preset's
    // file is never written over); the written file or an empty one.
    juce::File writeUserDocument (const PresetDocument& document, const juce::File& replacing = {});
    // Reads the folder again after an edit of ours, so a watcher's scan of
    // the same folder is known for what it is.
    void userFolderEdited();
    void madeCurrent (const juce::String& name);
    void readFactoryPresets();
    void takeUserScan (UserPresetScan scan);
    void apply (const PresetDocument& document);
    // The user's list entry for document (read from or written to file).
    void listUserDocument (PresetDocument document, const juce::File& file, const juce::File& replacing = {});

    Target target;
    std::vector<PresetDocument> factory, user;
    UserFolderSignature userSignature;
    std::unique_ptr<UserPresetFolderReader> firstRead;
    std::unique_ptr<UserPresetFolderWatcher> watcher;
    void nameCurrent (const juce::String& name);
    mutable juce::CriticalSection currentNameLock;
    juce::String currentName { "Init" };
    SimpleMeta pendingSimpleMeta;
    bool pendingSimpleMetaSet = false;
    juce::StringArray loadWarnings;
    const PresetDocument* loading = nullptr;
    juce::String loadFailure;
    std::vector<Listener*> listeners;
};

// "Deep Bass: V2" -> "deep-bass--v2.pmpreset"
juce::String presetFileName (const juce::String& name);
// The extension of every preset file; the scan reads no other.
inline constexpr const char* kPresetExtension = ".pmpreset";

} // namespace plumora
