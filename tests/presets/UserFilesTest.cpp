// The user's files are written whole or not at all: a write that fails
// half-way (here a file-size limit stands in for a full disk) leaves the old
// file as it was, for every file Plumora keeps.

#include "presets/PresetFavourites.h"
#include "presets/PresetManager.h"
#include "presets/UserFiles.h"
#include "processor/MidiMappingStore.h"
#include "processor/WindowScale.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace plumora;

namespace
{
// Writes past limit bytes fail (EFBIG) while it lives, as on a full disk.
struct FileSizeLimit
{
    // SIGXFSZ is ignored first so that a write past the limit fails with EFBIG instead of ending
    // the process. Only the soft limit is lowered; the hard limit stays, so the destructor may
    // raise the soft limit back.
    explicit FileSizeLimit (rlim_t limit)
    {
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        getrlimit (RLIMIT_FSIZE, &previous);
        rlimit lowered = previous;
        lowered.rlim_cur = limit;
        setrlimit (RLIMIT_FSIZE, &lowered);
    }
    // The limit is restored before the signal handler, the reverse of the constructor's order.
    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }
    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

// 4096 bytes; the large texts below are sized to pass it.
constexpr rlim_t kLimit = 4096;

struct UserFilesTest : testing::Test
{
    // Each test gets a fresh folder under the temporary directory, removed with its contents in
    // the destructor.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("plumora-user-files", "");
    UserFilesTest() { folder.createDirectory(); }
    ~UserFilesTest() override { folder.deleteRecursively(); }

    // Collects dot-named files directly in the folder, not in subfolders. After every write, whole
    // or refused, the tests expect none.
    juce::StringArray hiddenLeftovers() const
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
            if (file.getFileName().startsWithChar ('.'))
                names.add (file.getFileName());
        return names;
    }
};
} // namespace

TEST_F (UserFilesTest, ItsFolderIsTheApplicationDataOneEveryFileLivesIn)
{
    // Every file the program keeps for the user resolves under this one folder.
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Quillmoth/Plumora");
    EXPECT_EQ (UserFiles::folder(), expected);
    EXPECT_EQ (PresetManager::getUserPresetFolder(), expected.getChildFile ("Presets"));
    EXPECT_EQ (PresetFavourites::defaultFolder(), expected);
    EXPECT_EQ (WindowScale::userSettingsFile(), expected.getChildFile ("Settings.json"));
    EXPECT_EQ (MidiMappingStore::defaultFile().getParentDirectory(), expected);
}

TEST_F (UserFilesTest, ReplacesWholeOrRefusesLeavingNoTemporaryFile)
{
    const auto target = folder.getChildFile ("a.json");
    // The third argument replaces each "\n"; the call at 410 without it keeps "\n" as written.
    ASSERT_TRUE (UserFiles::replaceWithText (target, "first\nline\n", "\r\n"));
    EXPECT_EQ (target.loadFileAsString(), "first\r\nline\r\n");
    ASSERT_TRUE (UserFiles::replaceWithText (target, "second\n"));
    EXPECT_EQ (target.loadFileAsString(), "second\n");

    struct Refused
    {
        const char* what;
        juce::File target;
    };
    // A null file, a directory and a file in a missing folder are each refused, and the check at
    // 425 shows the missing folder is not created.
    const Refused refusals[] = {
        { "no file", juce::File() },
        { "a folder", folder },
        { "a missing folder", folder.getChildFile ("missing/b.json") },
    };
    for (const auto& refused : refusals)
        EXPECT_FALSE (UserFiles::replaceWithText (refused.target, "text")) << refused.what;
    EXPECT_FALSE (folder.getChildFile ("missing").exists());
    EXPECT_TRUE (hiddenLeftovers().isEmpty()) << hiddenLeftovers().joinIntoString (", ");
}

// Each kind of file Plumora writes for the user, on a disk that fills up
// while it is written.
TEST_F (UserFilesTest, AWriteThatFailsHalfWayKeepsTheOldFile)
{
    const auto target = folder.getChildFile ("t.json");
    const juce::String old = "{\"old\": true}\n";
    // 16384 characters, four times the limit, so the write must run into it.
    const auto large = juce::String::repeatedString ("x", static_cast<int> (kLimit * 4));

    // The plain helper.
    ASSERT_TRUE (UserFiles::replaceWithText (target, old));
    {
        // The limit holds only inside this block; the destructor lifts it before the file is read
        // back.
        const FileSizeLimit full (kLimit);
        EXPECT_FALSE (UserFiles::replaceWithText (target, large));
    }
    EXPECT_EQ (target.loadFileAsString(), old);

    // Favourites: stars enough that the file passes the limit.
    {
        PresetFavourites favourites (folder);
        // 200 long identities push the saved file past the limit, which 451 confirms. The next
        // save, which writes the whole file, then cannot fit.
        for (int i = 0; i < 200; ++i)
            favourites.setFavourite ("user:A rather long preset name to fill the file " + juce::String (i), true);
        const auto saved = favourites.file().loadFileAsString();
        ASSERT_GT (saved.length(), static_cast<int> (kLimit));
        {
            const FileSizeLimit full (kLimit);
            // The star is set, but its save fails under the limit. The old file stays whole, the
            // change is marked unsaved and a notice is queued.
            favourites.setFavourite ("factory:Warm Pad", true);
        }
        EXPECT_EQ (favourites.file().loadFileAsString(), saved) << "the file holds the stars saved before, whole";
        EXPECT_TRUE (favourites.hasUnsavedChanges());
        EXPECT_TRUE (favourites.takeNotice().contains ("cannot save your favourites"));
    }

    // A preset.
    {
        PresetDocument document;
        document.name = "Kept";
        const auto file = folder.getChildFile ("kept.pmpreset");
        // Written first with no limit and no parameters, so the saved text is small. The 400
        // parameters then make the rewrite overflow.
        ASSERT_TRUE (writePresetFile (document, file));
        const auto saved = file.loadFileAsString();
        for (int i = 0; i < 400; ++i)
            document.parameters.emplace_back ("a_long_parameter_name_" + juce::String (i), 0.5f);
        {
            const FileSizeLimit full (kLimit);
            EXPECT_FALSE (writePresetFile (document, file));
        }
        EXPECT_EQ (file.loadFileAsString(), saved);
    }
    // None of the failed writes above leaves a dot-named file behind.
    EXPECT_TRUE (hiddenLeftovers().isEmpty()) << hiddenLeftovers().joinIntoString (", ");
}
