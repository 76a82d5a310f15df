// The window's size as the processor keeps it: in the project's state as
// an attribute read leniently (a bad value limited, or none and the user's
// size applies), and per user in a settings file that bad contents never
// break and writing never loses.

#include "processor/PluginProcessor.h"
#include "processor/WindowScale.h"

#include <gtest/gtest.h>

using namespace plumora;

namespace
{
juce::MemoryBlock stateOf (PlumoraAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return chunk;
}

void restore (PlumoraAudioProcessor& processor, const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
}
} // namespace

// What a state's attribute may say: a size within the limits, limited, or
// nothing usable (the user's size then applies); the rest of the state comes
// back whatever it says.
TEST (WindowSizeState, EveryAttributeValueReadsAsALimitedSizeOrNoneAndTheRestOfTheStateSurvives)
{
    PlumoraAudioProcessor saved;
    saved.setUiMode (1);
    saved.setWindowScale (1.5f);
    const auto chunk = stateOf (saved);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
    ASSERT_NE (xml, nullptr);

    for (const auto& [text, size] : { std::pair { "1.25", 1.25f }, { "2", 2.0f }, { "0.2", 0.5f }, { "12", 3.0f }, { "1e999", 3.0f },
                                      { "1.234", 1.23f }, { "0", 0.0f }, { "-1", 0.0f }, { "abc", 0.0f }, { "", 0.0f }, { "nan", 0.0f } })
    {
        SCOPED_TRACE (text);
        auto edited = *xml;
        edited.setAttribute ("windowScale", text);
        PlumoraAudioProcessor restored;
        restored.setWindowScale (0.75f);
        restore (restored, edited);
        EXPECT_FLOAT_EQ (restored.projectWindowScale(), size);
        EXPECT_EQ (restored.uiMode(), 1);
    }
}

// The settings file as people and crashes leave it: missing, not JSON,
// JSON of another shape, a size that is no number, one out of range. Each
// reads as 100 % (or the limited size); writing keeps the file's other
// settings and sets an unreadable file aside instead of losing it.
TEST (UsersSettingsFile, ReadsBadFilesAsOneHundredPercentAndWritingLosesNothing)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("plumora-settings-" + juce::Uuid().toString());
    ASSERT_TRUE (folder.createDirectory());
    const auto file = folder.getChildFile ("Settings.json");
    EXPECT_FLOAT_EQ (WindowScale::readUserDefault (file), 1.0f) << "missing";

    for (const auto& [text, size] : { std::pair { "", 1.0f }, { "{", 1.0f }, { "not json", 1.0f }, { "[1.5]", 1.0f }, { "null", 1.0f },
                                      { "1.5", 1.0f }, { "{\"windowScale\": \"1.5\"}", 1.0f }, { "{\"windowScale\": null}", 1.0f },
                                      { "{\"windowScale\": -1}", 1.0f }, { "{\"windowScale\": 0}", 1.0f }, { "{\"other\": 2}", 1.0f },
                                      { "{\"windowScale\": 0.2}", 0.5f }, { "{\"windowScale\": 9}", 3.0f }, { "{\"windowScale\": 1.254}", 1.25f },
                                      { "{\"windowScale\": 1.5}", 1.5f } })
    {
        ASSERT_TRUE (file.replaceWithText (text));
        EXPECT_FLOAT_EQ (WindowScale::readUserDefault (file), size) << text;
    }
    const auto deep = juce::String::repeatedString ("[", 100000);
    ASSERT_TRUE (file.replaceWithText (deep));
    EXPECT_FLOAT_EQ (WindowScale::readUserDefault (file), 1.0f) << "nested 100000 deep";
    const char binary[] = { '\xff', '\xfe', '\0', '{', '\x80' };
    ASSERT_TRUE (file.replaceWithData (binary, sizeof (binary)));
    EXPECT_FLOAT_EQ (WindowScale::readUserDefault (file), 1.0f) << "binary";

    // Another setting survives a write.
    ASSERT_TRUE (file.replaceWithText ("{\"theme\": \"dark\", \"windowScale\": 1}"));
    ASSERT_TRUE (WindowScale::writeUserDefault (file, 2.0f));
    const auto written = juce::JSON::parse (file);
    EXPECT_EQ (written.getProperty ("theme", {}).toString(), "dark");
    EXPECT_FLOAT_EQ (WindowScale::readUserDefault (file), 2.0f);

    // An unreadable file is set aside, whole, and a readable one written.
    ASSERT_TRUE (file.replaceWithText ("{ \"windowScale\": 1.5, oops"));
    ASSERT_TRUE (WindowScale::writeUserDefault (file, 7.0f));
    EXPECT_FLOAT_EQ (WindowScale::readUserDefault (file), 3.0f);
    EXPECT_EQ (folder.getChildFile ("Settings.unreadable.json").loadFileAsString(), "{ \"windowScale\": 1.5, oops");

    // A folder with something in it where the file should be: no write, no
    // crash, nothing lost.
    const auto blocked = folder.getChildFile ("blocked").getChildFile ("Settings.json");
    ASSERT_TRUE (blocked.getChildFile ("kept.txt").create());
    EXPECT_FALSE (WindowScale::writeUserDefault (blocked, 1.5f));
    EXPECT_TRUE (blocked.getChildFile ("kept.txt").existsAsFile());

    folder.deleteRecursively();
}
