#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <set>

namespace plumora
{

// The presets the user starred, kept per user in "Favourites.json" beside
// the user presets folder, as identities ("factory:Warm Pad", see
// presetIdentity) that survive upgrades. Several plug-in instances share the
// file: each change reads it again and applies only itself to what is there,
// so a star another instance set meanwhile stays. A file that cannot be read
// is put aside, never written over; a folder that cannot be written keeps the
// stars for this session. Either way the user hears of it once (takeNotice).
// Message thread only.
class PresetFavourites
{
public:
    // Where the file lives unless a test gives another folder.
    static juce::File defaultFolder();
    static constexpr const char* fileName = "Favourites.json";
    // Where an unreadable file is moved (a free name beside it if taken).
    static constexpr const char* corruptFileName = "Favourites.corrupt.json";

    explicit PresetFavourites (juce::File folder = defaultFolder());

    juce::File file() const { return folder.getChildFile (fileName); }

    bool contains (const juce::String& identity) const { return favourites.count (identity) > 0; }
    const std::set<juce::String>& identities() const noexcept { return favourites; }

    // Stars or unstars one preset, and saves. Returns whether it is now a favourite.
    bool toggle (const juce::String& identity);
    void setFavourite (const juce::String& identity, bool favourite);
    // A preset renamed: the new identity is starred as the old one was, and
    // the old one is forgotten. Saved at once (nothing written when neither
    // was starred).
    void followRename (const juce::String& oldIdentity, const juce::String& newIdentity);
    // A preset deleted: its star goes, so a later preset of that name starts without one.
    void forget (const juce::String& identity);
    // Takes in what other instances saved since (when the browser opens).
    void reload();

    // What went wrong that the user should be told, once: a damaged file put
    // aside, stars that cannot be saved. Empty when there is nothing (new).
    juce::String takeNotice();
    // True while some stars exist only in this session.
    bool hasUnsavedChanges() const noexcept { return ! unsaved.empty(); }

private:
    // Reads the file, lets decide record its changes in unsaved (given what
    // the file and this session's changes hold), and saves. With
    // onlyIfChanged, nothing is written when decide changes nothing.
    void change (const std::function<void (const std::set<juce::String>& current)>& decide, bool onlyIfChanged);
    std::set<juce::String> readFile();
    std::set<juce::String> setAside (const juce::String& damagedText);
    bool writeFile (const std::set<juce::String>& identities);
    void applyUnsaved (std::set<juce::String>& identities) const;
    void tell (bool& alreadyTold, const juce::String& text);

    juce::File folder;
    std::set<juce::String> favourites;
    // Changes made here that the file does not hold yet (a write failed).
    std::map<juce::String, bool> unsaved;
    // A damaged file that could not be moved aside: it is never written over.
    bool fileIsProtected = false;
    juce::String notice;
    bool toldDamaged = false, toldUnsaved = false;
};

} // namespace plumora
