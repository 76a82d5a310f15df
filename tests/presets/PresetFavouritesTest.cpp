// Favourites on real files in a folder of the test's own: kept across
// instances, shared by instances, and never lost to a damaged file or a
// folder that cannot be written.

#include "presets/PresetFavourites.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace plumora;

namespace
{
using Identities = std::set<juce::String>;

struct Favourites : testing::Test
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plumora-favourites-" + juce::Uuid().toString()); // test processes run side by side
    juce::File file = folder.getChildFile (PresetFavourites::fileName);

    ~Favourites() override
    {
        lock (folder, false);
        folder.deleteRecursively();
    }

    // What a new instance (a restart, an upgrade) finds.
    Identities readByNewInstance() const { return PresetFavourites (folder).identities(); }

    juce::Array<juce::File> setAside() const
    {
        return folder.findChildFiles (juce::File::findFiles, false, "Favourites.corrupt*.json");
    }

    // Read-only, and immutable as well for root (who writes to read-only
    // folders); or writable again. True when the folder is as asked.
    static bool lock (const juce::File& target, bool locked)
    {
        if (! target.isDirectory())
            return ! locked;
        juce::ChildProcess chattr;
        if (chattr.start (juce::StringArray { "chattr", locked ? "+i" : "-i", target.getFullPathName() }))
            chattr.waitForProcessToFinish (10000);
        target.setReadOnly (locked);
        const auto probe = target.getChildFile ("probe");
        const bool writable = probe.create().wasOk();
        probe.deleteFile();
        return writable != locked;
    }
};
} // namespace

TEST_F (Favourites, AStarSurvivesANewInstanceAndSoDoesTakingItAway)
{
    EXPECT_EQ (PresetFavourites::defaultFolder().getChildFile (PresetFavourites::fileName),
               PresetManager::getUserPresetFolder().getSiblingFile (PresetFavourites::fileName))
        << "kept beside the user presets";

    {
        PresetFavourites store (folder); // no folder yet: made at the first star
        EXPECT_TRUE (store.identities().empty());
        EXPECT_TRUE (store.toggle ("factory:Warm Pad"));
        EXPECT_TRUE (store.toggle (juce::String::fromUTF8 ("user:\xc3\x89lan \"Strings\"")));
        EXPECT_TRUE (store.takeNotice().isEmpty());
    }
    EXPECT_EQ (readByNewInstance(), (Identities { "factory:Warm Pad", juce::String::fromUTF8 ("user:\xc3\x89lan \"Strings\"") }));

    PresetFavourites later (folder);
    EXPECT_FALSE (later.toggle ("factory:Warm Pad"));
    later.setFavourite ("user:Never Starred", false);
    EXPECT_EQ (readByNewInstance(), (Identities { juce::String::fromUTF8 ("user:\xc3\x89lan \"Strings\"") }));
    EXPECT_TRUE (setAside().isEmpty());
}

// A rename passes the star (or its absence) to the new identity, a delete
// forgets it; with no star involved no file is written.
TEST_F (Favourites, StarsFollowARenameAndGoWithADelete)
{
    PresetFavourites store (folder);
    store.followRename ("user:A", "user:B");
    store.forget ("user:A");
    EXPECT_FALSE (file.exists()) << "nothing to save";

    store.setFavourite ("user:Starred", true);
    store.setFavourite ("user:Stale", true); // a preset removed outside Plumora
    store.followRename ("user:Starred", "user:Renamed");
    store.followRename ("user:Plain", "user:Stale");
    EXPECT_EQ (readByNewInstance(), (Identities { "user:Renamed" }));
    store.forget ("user:Renamed");
    EXPECT_TRUE (readByNewInstance().empty());
    EXPECT_TRUE (store.identities().empty());
}

// Two instances open on the same file, starring and unstarring by turns:
// each change is made to what the file holds then, so neither undoes the other.
TEST_F (Favourites, TwoInstancesStarringByTurnsBothKeepTheirStars)
{
    PresetFavourites first (folder), second (folder);
    first.toggle ("factory:Warm Pad");
    second.toggle ("user:Mine");
    first.toggle ("factory:Reese Bass");
    second.toggle ("factory:Warm Pad"); // second read the first's star when it last wrote: this takes it away
    EXPECT_FALSE (second.contains ("factory:Warm Pad"));
    first.toggle ("user:Theirs");

    const Identities expected { "factory:Reese Bass", "user:Mine", "user:Theirs" };
    EXPECT_EQ (readByNewInstance(), expected);
    EXPECT_EQ (first.identities(), expected) << "the last to write saw everything";
    second.reload();
    EXPECT_EQ (second.identities(), expected);
}

// A damaged file: the favourites it still names are kept, its bytes are
// put aside (never written over), the user hears of it once, and stars go
// on being saved.
TEST_F (Favourites, ADamagedFileIsPutAsideAndWhatItNamesIsKept)
{
    const struct
    {
        const char* what;
        const char* text;
        Identities kept;
    } cases[] = {
        { "not JSON", "\x01\x02 garbage", {} },
        { "empty", "", {} },
        { "cut short", R"({"version": 1, "favourites": ["factory:Warm Pad", "user:My \"Lead\"", "user:Dri)", { "factory:Warm Pad", "user:My \"Lead\"" } },
        // The damaged name comes back as it reads; the ones after it are not shifted.
        { "a quote lost", R"({"favourites": ["factory:Warm Pad, "user:Mine", "factory:Reese Bass"]})",
          { "factory:Warm Pad, ", "user:Mine", "factory:Reese Bass" } },
        { "wrong shape", R"({"favourites": "factory:Warm Pad"})", { "factory:Warm Pad" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.deleteRecursively();
        folder.createDirectory();
        ASSERT_TRUE (std::strlen (c.text) > 0 ? file.replaceWithData (c.text, std::strlen (c.text)) : file.create().wasOk());

        PresetFavourites store (folder);
        EXPECT_EQ (store.identities(), c.kept);
        ASSERT_EQ (setAside().size(), 1);
        juce::MemoryBlock asideBytes;
        setAside()[0].loadFileAsData (asideBytes);
        EXPECT_EQ (asideBytes.toString(), juce::String (c.text)) << "the damaged bytes are kept as they were";
        EXPECT_EQ (readByNewInstance(), c.kept) << "what could be read is saved at once";

        const auto notice = store.takeNotice();
        EXPECT_TRUE (notice.contains (setAside()[0].getFullPathName())) << notice;
        store.toggle ("user:After");
        store.toggle ("user:Later");
        store.reload();
        EXPECT_TRUE (store.takeNotice().isEmpty()) << "told once";
        auto expected = c.kept;
        expected.insert ({ "user:After", "user:Later" });
        EXPECT_EQ (readByNewInstance(), expected);
    }

    // Damaged again: the first copy put aside stays as it was.
    ASSERT_TRUE (file.replaceWithText ("{ broken again"));
    PresetFavourites again (folder);
    const auto copies = setAside();
    ASSERT_EQ (copies.size(), 2);
    EXPECT_TRUE (folder.getChildFile (PresetFavourites::corruptFileName).loadFileAsString().startsWith ("{\"favourites\": \"factory"));
}

// A folder that cannot be written: stars work for the session, nothing the
// file held is lost, the user hears once, and once the folder can be
// written again the next star saves them all.
TEST_F (Favourites, AnUnwritableFolderKeepsStarsForTheSessionAndTellsOnce)
{
    const auto starTwiceAndCheck = [] (PresetFavourites& store, Identities expected)
    {
        EXPECT_TRUE (store.toggle ("factory:One"));
        EXPECT_TRUE (store.toggle ("factory:Two"));
        EXPECT_FALSE (store.toggle ("factory:Two"));
        EXPECT_TRUE (store.toggle ("factory:Two"));
        expected.insert ({ "factory:One", "factory:Two" });
        EXPECT_EQ (store.identities(), expected) << "each star stays, not only the last";
        EXPECT_TRUE (store.hasUnsavedChanges());
        const auto notice = store.takeNotice();
        EXPECT_TRUE (notice.contains ("cannot save")) << notice;
        store.toggle ("factory:Three");
        EXPECT_TRUE (store.takeNotice().isEmpty()) << "told once";
    };

    // A file where the folder should be.
    folder.getParentDirectory().createDirectory();
    ASSERT_TRUE (folder.replaceWithText ("in the way"));
    {
        PresetFavourites store (folder);
        starTwiceAndCheck (store, {});
        folder.deleteFile(); // the way is clear again
        store.toggle ("factory:Four");
        EXPECT_FALSE (store.hasUnsavedChanges());
        EXPECT_EQ (readByNewInstance(), (Identities { "factory:One", "factory:Two", "factory:Three", "factory:Four" }));
    }

    // A read-only folder whose file names stars already.
    folder.deleteRecursively();
    folder.createDirectory();
    ASSERT_TRUE (file.replaceWithText (R"({"favourites": ["user:Old"]})"));
    if (! lock (folder, true))
        GTEST_SKIP() << "cannot make " << folder.getFullPathName() << " unwritable for this user";
    PresetFavourites store (folder);
    starTwiceAndCheck (store, { "user:Old" });
    EXPECT_EQ (file.loadFileAsString(), R"({"favourites": ["user:Old"]})") << "the file is untouched";
}

// A damaged file that cannot even be put aside is never written over.
TEST_F (Favourites, ADamagedFileThatCannotBeMovedIsNeverWrittenOver)
{
    folder.createDirectory();
    ASSERT_TRUE (file.replaceWithText (R"(["factory:Warm Pad", broken)"));
    if (! lock (folder, true))
        GTEST_SKIP() << "cannot make " << folder.getFullPathName() << " unwritable for this user";
    PresetFavourites store (folder);
    EXPECT_EQ (store.identities(), (Identities { "factory:Warm Pad" }));
    store.toggle ("user:Mine");
    EXPECT_EQ (store.identities(), (Identities { "factory:Warm Pad", "user:Mine" }));
    EXPECT_TRUE (store.takeNotice().contains ("nor put aside"));
    EXPECT_TRUE (store.takeNotice().isEmpty()) << "one message for both problems";
    EXPECT_EQ (file.loadFileAsString(), R"(["factory:Warm Pad", broken)");
}
