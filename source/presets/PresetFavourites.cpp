#include "PresetFavourites.h"

#include "SafeJson.h"
#include "UserFiles.h"

#include <string>

namespace plumora
{
namespace
{
// A thousand favourites take some 50 kB; a file far larger is not ours.
constexpr juce::int64 kLargestFile = 4 * 1024 * 1024;

// Instances in other processes (another host, a sandboxed plug-in) take
// turns with the file: each reads, changes and writes it whole.
class FileTurn
{
public:
    FileTurn() : taken (lock.enter (1000)) {}
    ~FileTurn()
    {
        if (taken)
            lock.exit();
    }

private:
    juce::InterProcessLock lock { "Plumora-Favourites" };
    bool taken;
};

// The identities quoted in a text JSON could not read: each string that
// starts like one, read up to its closing quote. Looking for the prefixes
// rather than pairing quotes keeps a dropped quote from shifting all that
// follows.
std::set<juce::String> salvageIdentities (const juce::String& text)
{
    const std::string bytes = text.toStdString();
    std::set<juce::String> found;
    for (const char* prefix : { "\"factory:", "\"user:" })
        for (auto start = bytes.find (prefix); start != std::string::npos; start = bytes.find (prefix, start + 1))
        {
            if (start > 0 && bytes[start - 1] == '\\')
                continue; // a quote inside another string
            auto end = start + 1;
            while (end < bytes.size() && bytes[end] != '"')
                end += bytes[end] == '\\' ? 2u : 1u;
            if (end >= bytes.size())
                break;
            const auto literal = juce::String::fromUTF8 (bytes.data() + start, static_cast<int> (end - start + 1));
            const auto parsed = parseJsonSafely ("[" + literal + "]", 2);
            if (parsed.size() == 1 && parsed[0].isString())
                found.insert (parsed[0].toString());
        }
    return found;
}
} // namespace

juce::File PresetFavourites::defaultFolder() { return UserFiles::folder(); }

PresetFavourites::PresetFavourites (juce::File favouritesFolder) : folder (std::move (favouritesFolder)) { reload(); }

void PresetFavourites::reload()
{
    FileTurn turn;
    auto read = readFile();
    applyUnsaved (read);
    favourites = std::move (read);
}

bool PresetFavourites::toggle (const juce::String& identity)
{
    setFavourite (identity, ! contains (identity));
    return contains (identity);
}

void PresetFavourites::setFavourite (const juce::String& identity, bool favourite)
{
    change ([&] (const auto&) { unsaved[identity] = favourite; }, false);
}

void PresetFavourites::followRename (const juce::String& oldIdentity, const juce::String& newIdentity)
{
    if (oldIdentity == newIdentity)
        return;
    change ([&] (const std::set<juce::String>& current)
    {
        // Set even when unstarred: a star left on the new name by a preset
        // removed outside Plumora does not pass to this one.
        unsaved[newIdentity] = current.count (oldIdentity) > 0;
        unsaved[oldIdentity] = false;
    }, true);
}

void PresetFavourites::forget (const juce::String& identity)
{
    change ([&] (const auto&) { unsaved[identity] = false; }, true);
}

void PresetFavourites::change (const std::function<void (const std::set<juce::String>& current)>& decide, bool onlyIfChanged)
{
    FileTurn turn;
    auto merged = readFile();
    applyUnsaved (merged);
    const bool hadUnsaved = ! unsaved.empty();
    const auto before = merged;
    decide (merged);
    applyUnsaved (merged);
    if (onlyIfChanged && merged == before && ! hadUnsaved)
    {
        unsaved.clear();
        favourites = std::move (merged);
        return;
    }
    if (writeFile (merged))
        unsaved.clear();
    else
        tell (toldUnsaved, "Plumora cannot save your favourites in " + folder.getFullPathName()
                               + ". The stars you set now last until Plumora closes.");
    favourites = std::move (merged);
}

juce::String PresetFavourites::takeNotice()
{
    auto taken = notice;
    notice.clear();
    return taken;
}

std::set<juce::String> PresetFavourites::readFile()
{
    const auto source = file();
    if (! source.existsAsFile())
        return {};
    const auto text = source.getSize() <= kLargestFile ? source.loadFileAsString() : juce::String();
    const auto json = parseJsonSafely (text, 8);
    if (auto* root = json.getDynamicObject())
        if (auto* list = root->getProperty ("favourites").getArray())
        {
            std::set<juce::String> identities;
            for (const auto& item : *list)
                if (item.isString())
                    identities.insert (item.toString());
            return identities;
        }
    return setAside (text);
}

// The damaged file keeps its bytes under another name, and what could be
// read of it is saved as a fresh file at once, so the next instance starts
// from it rather than from nothing.
std::set<juce::String> PresetFavourites::setAside (const juce::String& damagedText)
{
    auto salvaged = salvageIdentities (damagedText);
    auto aside = folder.getChildFile (corruptFileName);
    if (aside.exists())
        aside = aside.getNonexistentSibling (false);
    if (file().moveFileTo (aside))
    {
        tell (toldDamaged, "Your favourites file could not be read in full. Plumora kept the favourites it could read and put the damaged file aside as "
                               + aside.getFullPathName() + ".");
        writeFile (salvaged);
    }
    else
    {
        fileIsProtected = true;
        toldUnsaved = true; // this message says it already
        tell (toldDamaged, "Your favourites file " + file().getFullPathName()
                               + " could not be read in full, nor put aside. Plumora kept the favourites it could read; the stars you set now last until Plumora closes.");
    }
    return salvaged;
}

bool PresetFavourites::writeFile (const std::set<juce::String>& identities)
{
    if (fileIsProtected || ! folder.createDirectory().wasOk())
        return false;
    juce::Array<juce::var> list;
    for (const auto& identity : identities)
        list.add (identity);
    auto root = std::make_unique<juce::DynamicObject>();
    root->setProperty ("version", 1);
    root->setProperty ("favourites", list);
    // Written whole to a temporary file that then replaces the old one, so a
    // reader never sees half a file.
    return UserFiles::replaceWithText (file(), juce::JSON::toString (juce::var (root.release())) + "\n");
}

void PresetFavourites::applyUnsaved (std::set<juce::String>& identities) const
{
    for (const auto& [identity, favourite] : unsaved)
    {
        if (favourite)
            identities.insert (identity);
        else
            identities.erase (identity);
    }
}

void PresetFavourites::tell (bool& alreadyTold, const juce::String& text)
{
    if (alreadyTold)
        return;
    alreadyTold = true;
    notice = notice.isEmpty() ? text : notice + "\n\n" + text;
}

} // namespace plumora
