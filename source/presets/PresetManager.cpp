/*
 * Keeps two preset lists sorted by name: factory documents parsed from embedded texts, and user
 * listings from a scan of the user folder. The user scan is read at once, or taken from a
 * background reader when it reports or when `waitForUserPresets` is called. A watcher's later
 * scans are adopted only when they match the folder's current signature. Saving captures the sound
 * and writes it without overwriting another preset's file, then lists the result. Loading a
 * listing reads its file first, and failures and warnings are kept until taken. The current name
 * is held under a lock and every change is announced to listeners.
 */
#include "PresetManager.h"

#include "FactoryBank.h"
#include "HostParameters.h"
#include "EmbeddedWavetable.h"
#include "PresetListing.h"
#include "UserFiles.h"
#include "engine/SynthEngine.h"

#include <algorithm>

namespace plumora
{
namespace
{
// Byte order with ASCII letters folded to lower case.
bool sortsBefore (const PresetDocument& a, const PresetDocument& b)
{
    // Only A to Z are lowered, on the UTF-8 bytes, so "Bass" and "bass" fold alike while accented
    // letters keep their bytes.
    const auto fold = [] (const juce::String& s)
    {
        std::string bytes (s.toRawUTF8());
        for (auto& c : bytes)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char> (c - 'A' + 'a');
        return bytes;
    };
    const auto x = fold (a.name), y = fold (b.name);
    // Bytes are compared as unsigned so that UTF-8 lead bytes (0x80 and up) sort after ASCII, even
    // where char is signed.
    return std::lexicographical_compare (x.begin(), x.end(), y.begin(), y.end(),
                                         [] (char p, char q) { return static_cast<unsigned char> (p) < static_cast<unsigned char> (q); });
}

void sortByName (std::vector<PresetDocument>& documents)
{
    // Stable, so names that fold alike keep the order they were read in.
    std::stable_sort (documents.begin(), documents.end(), sortsBefore);
}
} // namespace

juce::String presetFileName (const juce::String& name)
{
    // File systems count a name's bytes (255 at most), and a character of
    // another script takes up to four in UTF-8: a long name is cut between
    // characters at 200 bytes, which leaves room for the extension and the
    // number that tells apart names that mangle alike. (Cut at 120
    // characters, a name of 100 CJK characters could not be saved.)
    constexpr std::size_t kLongestStemBytes = 200;
    juce::String stem;
    std::size_t bytes = 0;
    for (const auto c : name.toLowerCase())
    {
        const auto kept = juce::String (" /\\:*?\"<>|").containsChar (c) ? juce::juce_wchar ('-') : c;
        // Bytes are counted before the character is kept, so a character that would pass 200 is
        // dropped whole. With 66 three-byte characters (198 bytes), the 67th would make 201, so
        // the stem stops at 66.
        bytes += juce::CharPointer_UTF8::getBytesRequiredFor (kept);
        if (bytes > kLongestStemBytes)
            break;
        stem << juce::String::charToString (kept);
    }
    return stem + kPresetExtension;
}

// Factory presets are read first. The user folder is scanned here, or later by a reader whose
// callback installs the scan.
PresetManager::PresetManager (Target t, UserFolderRead read) : target (std::move (t))
{
    readFactoryPresets();
    if (read == UserFolderRead::now)
        takeUserScan (scanUserFolder (getUserPresetFolder()));
    else
        firstRead = std::make_unique<UserPresetFolderReader> (getUserPresetFolder(), [this] (UserPresetScan scan)
        {
            // Clearing firstRead here leaves `waitForUserPresets` with nothing to wait for.
            firstRead.reset();
            takeUserScan (std::move (scan));
        });
}

PresetManager::~PresetManager() = default;

juce::File PresetManager::getUserPresetFolder()
{
    return UserFiles::folder().getChildFile ("Presets");
}

void PresetManager::rescan()
{
    // A pending first read is dropped so its later result cannot replace this fresh scan.
    firstRead.reset();
    readFactoryPresets();
    takeUserScan (scanUserFolder (getUserPresetFolder()));
}

void PresetManager::readFactoryPresets()
{
    factory.clear();
    for (const auto& entry : factoryPresetTexts())
    {
        // `presetFromJson` never fails, so an unreadable entry shows up as an empty name and is
        // skipped.
        auto document = presetFromJson (juce::String::fromUTF8 (entry.text, entry.size));
        if (document.name.isNotEmpty())
            factory.push_back (std::move (document));
    }
    sortByName (factory);
}

void PresetManager::waitForUserPresets()
{
    if (firstRead != nullptr)
    {
        // The reader's scan is adopted now and the reader dropped; with no reader pending, the
        // user list is already filled.
        auto scan = firstRead->take();
        firstRead.reset();
        takeUserScan (std::move (scan));
    }
}

void PresetManager::takeUserScan (UserPresetScan scan)
{
    // The signature recorded here is what `adoptUserScan` and the watcher compare later scans
    // against.
    user = std::move (scan.documents);
    userSignature = std::move (scan.signature);
    sortByName (user);
    notify ([] (Listener& l) { l.presetListChanged(); });
}

std::vector<const PresetDocument*> PresetManager::getAllPresets() const
{
    // Factory entries come first. The pointers stay valid only until `factory` or `user` is
    // changed.
    std::vector<const PresetDocument*> all;
    for (const auto* list : { &factory, &user })
        for (const auto& document : *list)
            all.push_back (&document);
    return all;
}

std::vector<const PresetDocument*> PresetManager::getPresetsForScope (PresetScope scope, const juce::String& category, bool simpleOnly) const
{
    std::vector<const PresetDocument*> matching;
    for (const auto* document : getAllPresets())
        if (document->scope == scope
            && (category.isEmpty() || document->tags.category.equalsIgnoreCase (category))
            && (! simpleOnly || document->simpleMeta.present))
            matching.push_back (document);

    // Both lists together need a new sort; being stable, a factory and a user preset of the same
    // folded name keep the factory one first.
    std::stable_sort (matching.begin(), matching.end(), [] (const auto* a, const auto* b) { return sortsBefore (*a, *b); });
    return matching;
}

bool PresetManager::isNameTaken (const juce::String& name) const
{
    // The comparison is case-insensitive over both lists; a blank name counts as free, and
    // `savePreset` rejects it on its own.
    const auto wanted = name.trim();
    if (wanted.isEmpty())
        return false;
    const auto lower = wanted.toLowerCase();
    for (const auto* document : getAllPresets())
        if (document->name.toLowerCase() == lower)
            return true;
    return false;
}

PresetDocument PresetManager::captureDocument (const juce::String& name, const PresetTags& tags, PresetScope scope)
{
    const auto values = HostParameters::read (target.parameters);
    // skipDefaults is true, so the file holds only parameters away from their default. The tuning
    // is captured only when the target supplies it.
    auto document = capturePreset (values, target.engine, scope, true, target.tuning ? target.tuning() : TuningFiles {});
    document.name = name;
    document.tags = tags;

    if (scope == PresetScope::effects)
    {
        // The effect target is set only when exactly one effect is unbypassed (bypass below 0.5):
        // with two enabled, or none, it is cleared.
        int enabled = 0;
        for (const auto& effect : effectTargets())
            if (values[static_cast<std::size_t> (index (effect.bypass))] < 0.5f)
            {
                ++enabled;
                document.effectTarget = effect.id;
            }
        if (enabled != 1)
            document.effectTarget.clear();
    }
    // The pending S!MPLE data is used by the next save from mode 1 only, then dropped, so it never
    // passes to a later save.
    if (target.editorMode && target.editorMode() == 1)
    {
        document.savedFromMode = "beginner";
        if (pendingSimpleMetaSet)
        {
            document.simpleMeta = pendingSimpleMeta;
            document.simpleMeta.present = true;
            pendingSimpleMetaSet = false;
        }
    }
    else
    {
        document.savedFromMode = "advanced";
    }
    return document;
}

juce::File PresetManager::writeUserDocument (const PresetDocument& document, const juce::File& replacing)
{
    // Names that differ ("Bass: 1", "Bass/1") can give the same file name:
    // another preset's file is never written over.
    auto file = userPresetFile (document.name, document.scope);
    // The listing names the preset in the existing file. The same name means the same preset,
    // possibly written by another instance, and it is written over. "Bass: 1" and "Bass/1" both
    // map to "bass--1", so the second gets a free sibling name.
    if (file != replacing && file.existsAsFile() && readPresetListing (file).name != document.name)
        file = file.getNonexistentSibling (false);
    // An empty File tells the caller the write failed.
    const bool written = file.getParentDirectory().createDirectory().wasOk() && writePresetFile (document, file);
    return written ? file : juce::File();
}

juce::File PresetManager::savePreset (const juce::String& name, const PresetTags& tags, PresetScope scope)
{
    waitForUserPresets();
    // Waiting first lets `isNameTaken` see every user preset.
    if (name.trim().isEmpty() || isNameTaken (name))
        return {};

    auto document = captureDocument (name, tags, scope);
    const auto file = writeUserDocument (document);
    if (file != juce::File())
        listUserDocument (std::move (document), file); // the file may be one another instance wrote under this name
    userFolderEdited();
    if (file != juce::File()) // a failed write keeps the current name: the caller tells the user
    {
        madeCurrent (name);
        notify ([&name] (Listener& l) { l.presetStored (name); });
    }
    return file;
}

// Any entry for this file, or for the file being replaced, is dropped before the listing is added,
// so a preset is never listed twice.
void PresetManager::listUserDocument (PresetDocument document, const juce::File& file, const juce::File& replacing)
{
    user.erase (std::remove_if (user.begin(), user.end(), [&] (const auto& d) { return d.file == file || (replacing != juce::File() && d.file == replacing); }),
                user.end());
    document.file = file;
    user.push_back (listingOf (std::move (document)));
}

void PresetManager::userFolderEdited()
{
    // Re-reading the signature after this instance's own write makes the watcher's scan of that
    // write match `userSignature`, so it is ignored.
    userSignature = readUserFolderSignature (getUserPresetFolder());
    sortByName (user);
    notify ([] (Listener& l) { l.presetListChanged(); });
}

void PresetManager::watchUserFolder (bool shouldWatch)
{
    if (! shouldWatch)
        watcher.reset();
    else if (watcher == nullptr)
    {
        // What the lists hold is what the folder held when last read: the
        // watcher's first look reads only what changed since.
        UserPresetScan known { userSignature, user };
        // The watcher starts from the current signature and list, so its first look reads only
        // what has changed since.
        watcher = std::make_unique<UserPresetFolderWatcher> (getUserPresetFolder(), [this] (UserPresetScan scan) { adoptUserScan (std::move (scan)); },
                                                             std::move (known));
    }
}

// Leaves the lists alone unless the scan is both new to them and current for the folder.
void PresetManager::adoptUserScan (UserPresetScan scan)
{
    // A scan the lists already hold, or one the folder has moved on from
    // (the watcher brings the newer one): nothing to tell anyone.
    if (scan.signature == userSignature || scan.signature != readUserFolderSignature (getUserPresetFolder()))
        return;
    // Newer than what the first read will bring.
    firstRead.reset();
    takeUserScan (std::move (scan));
}

void PresetManager::madeCurrent (const juce::String& name)
{
    nameCurrent (name);
}

juce::String PresetManager::getCurrentPresetName() const
{
    // The lock lets a host thread set the name while the editor reads it.
    const juce::ScopedLock held (currentNameLock);
    return currentName;
}

// A host may restore a project (which names its preset) from its own thread
// while the editor reads the name.
void PresetManager::nameCurrent (const juce::String& name)
{
    {
        // Listeners are told after the lock is released.
        const juce::ScopedLock held (currentNameLock);
        currentName = name;
    }
    notify ([name] (Listener& l) { l.currentPresetChanged (name); });
}

juce::File PresetManager::userPresetFile (const juce::String& name, PresetScope scope)
{
    auto folder = getUserPresetFolder();
    // Partial scopes are kept in a subfolder named by their scope id; complete presets sit in the
    // folder itself.
    if (scope != PresetScope::complete)
        folder = folder.getChildFile (scopeId (scope));
    return folder.getChildFile (presetFileName (name));
}

bool PresetManager::loadPreset (const PresetDocument& document)
{
    // A full document is applied as it is; a listing holds no sound, so its file is read first.
    if (! document.listingOnly)
    {
        apply (document);
        return true;
    }
    // The list keeps no sound: the file is read now, as the renderer reads one.
    const auto& file = document.file;
    const auto full = readPresetFile (file);
    // `readPresetFile` gives an unnamed default document both for a missing file and for one that
    // does not parse; `existsAsFile` tells the two apart for the message.
    if (full.name.isEmpty())
    {
        const auto reason = ! file.existsAsFile() ? "its file is gone" : "its file could not be read as a preset";
        loadFailure = "The preset \"" + document.name + "\" was not loaded: " + reason + " (" + file.getFullPathName()
                      + "). The sound is as it was.";
        return false;
    }
    apply (full);
    return true;
}

void PresetManager::apply (const PresetDocument& document)
{
    // `loading` points at this document only for the duration of the call and is restored
    // afterwards.
    const juce::ScopedValueSetter<const PresetDocument*> loadingNow (loading, &document);
    // Warnings pile up across loads until `takeLoadWarnings` joins and clears them.
    loadWarnings.addArray (document.readWarnings);
    applyPresetToParameters (target.parameters, document);
    applyPresetToEngine (target.engine, document);
    // A preset's tuning that does not read leaves the tuning as it is and
    // says so; the sound still loads.
    if (document.scope == PresetScope::complete && document.tuning && target.setTuning)
        if (const auto failed = target.setTuning (*document.tuning); ! failed.empty())
            loadWarnings.add ("\"" + document.name + "\": its tuning could not be read, so the tuning stays as it was: " + juce::String (failed));

    // Only complete and oscillator presets carry tables. An empty id keeps the table that is
    // playing.
    if (document.scope == PresetScope::complete || document.scope == PresetScope::oscillators)
    {
        const juce::String* ids[] = { &document.wavetable1, &document.wavetable2 };
        const juce::var* data[] = { &document.wavetable1Data, &document.wavetable2Data };
        for (int slot = 0; slot < 2; ++slot)
            if (ids[slot]->isNotEmpty())
            {
                // Unknown ids play the default table; the engine remembers what really plays.
                const auto warning = EmbeddedWavetable::install (target.engine, slot, *ids[slot], *data[slot]);
                if (warning.isNotEmpty())
                    loadWarnings.add (warning);
            }
    }

    // The name is set before listeners hear of the load, together with its scope as an int.
    nameCurrent (document.name);
    notify ([&document] (Listener& l) { l.presetLoaded (static_cast<int> (document.scope)); });
}

bool PresetManager::loadPresetByName (const juce::String& name)
{
    // The match is case-insensitive and the first one wins, so a factory preset is found before a
    // user preset of the same name.
    const auto wanted = name.toLowerCase();
    for (const auto* document : getAllPresets())
        if (document->name.toLowerCase() == wanted)
            return loadPreset (*document);
    // Perhaps one of the user's, not listed yet.
    if (userPresetsRead())
        return false;
    // When the user list is not read yet, it is waited for and the search is run again.
    waitForUserPresets();
    return loadPresetByName (name);
}

juce::String PresetManager::takeLoadFailure()
{
    const auto text = loadFailure;
    loadFailure.clear();
    return text;
}

juce::String PresetManager::takeLoadWarnings()
{
    const auto text = loadWarnings.joinIntoString ("\n");
    loadWarnings.clear();
    return text;
}

void PresetManager::setCurrentPresetName (const juce::String& name)
{
    // An empty name is shown as "Init".
    nameCurrent (name.isEmpty() ? juce::String ("Init") : name);
}

const PresetDocument* PresetManager::findUserPreset (const juce::String& name) const
{
    const auto wanted = name.trim().toLowerCase();
    if (wanted.isEmpty())
        return nullptr;
    // A name that a factory preset holds finds nothing, even if a user preset has it too.
    for (const auto& document : factory)
        if (document.name.toLowerCase() == wanted)
            return nullptr;
    for (const auto& document : user)
        if (document.name.toLowerCase() == wanted)
            return &document;
    return nullptr;
}

bool PresetManager::isFactoryPreset (const PresetDocument& document) const noexcept
{
    // This is a pointer-range test: it is true only for an element of `factory` itself, such as
    // one from `getAllPresets`, and never for a copy.
    return ! factory.empty() && &document >= factory.data() && &document < factory.data() + factory.size();
}

void PresetManager::setPendingSimpleMeta (const SimpleMeta& meta)
{
    pendingSimpleMeta = meta;
    pendingSimpleMetaSet = true;
}

void PresetManager::removeListener (Listener* listener)
{
    // Removes every occurrence of the listener.
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

} // namespace plumora
