// MIDI mappings kept with the project (the host state) and as the user's
// default for new instances (a file in the user's application data folder,
// here the test process's own temporary home), and what bad ones do.

#include "processor/MidiLearnSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plumora;
using namespace plumora::test;

namespace
{
struct MidiMappingsKept : LearningProcessor
{
    // Every test leaves the default file as it found it: none.
    void TearDown() override
    {
        const auto file = MidiMappingStore::defaultFile();
        file.isDirectory() ? file.deleteRecursively() : file.deleteFile();
    }

    static std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& chunk)
    {
        return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
    }

    static juce::MemoryBlock chunkOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (xml, chunk);
        return chunk;
    }

    // The state with its mappings element replaced by this text (none: taken out).
    juce::MemoryBlock stateWithMappings (const juce::String& elementText)
    {
        auto xml = xmlOf (saveState());
        while (auto* old = xml->getChildByName ("MIDIMAPPINGS"))
            xml->removeChildElement (old, true);
        if (elementText.isNotEmpty())
            xml->addChildElement (juce::parseXML (elementText).release());
        return chunkOf (*xml);
    }

    void restore (const juce::MemoryBlock& chunk) { processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize())); }
};
} // namespace

TEST_F (MidiMappingsKept, MappingsTravelWithTheProjectAndPresetsLeaveThemAlone)
{
    learnFrom (ParamID::filt_reso, 21);
    learnFrom (ParamID::filt_cutoff, 74);
    const auto chunk = saveState();
    const auto xml = xmlOf (chunk);
    ASSERT_NE (xml, nullptr);
    const auto* element = xml->getChildByName ("MIDIMAPPINGS");
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getNumChildElements(), 2);
    EXPECT_EQ (element->getChildElement (0)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<MAPPING parameter=\"filt_cutoff\" controller=\"74\"/>");

    PlumoraAudioProcessor reopened;
    reopened.prepareToPlay (48000.0, kBlock);
    reopened.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_EQ (reopened.midiLearn().map().mappings(), (MidiMappings { { ParamID::filt_cutoff, 74 }, { ParamID::filt_reso, 21 } }));
    juce::MidiBuffer midi;
    midi.addEvent (cc (21, 127), 0);
    reopened.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (reopened.engine().parameterValue (ParamID::filt_reso), 1.0f);

    // An instance setting: a preset (or a host's program change) keeps it.
    processor.setCurrentProgram (3);
    EXPECT_EQ (learn().map().mappings().size(), 2u);

    // The parameter tree never holds the element: restored and saved again, there is one.
    restore (chunk);
    const auto resaved = xmlOf (saveState());
    int elements = 0;
    for (const auto* child : resaved->getChildWithTagNameIterator ("MIDIMAPPINGS"))
        elements += child != nullptr ? 1 : 0;
    EXPECT_EQ (elements, 1);
}

TEST_F (MidiMappingsKept, AStateFromBeforeMappingsKeepsTheInstancesOwnAndAnEmptyListClearsThem)
{
    learnFrom (ParamID::filt_reso, 21);
    restore (stateWithMappings ({}));
    EXPECT_EQ (controllerFor (ParamID::filt_reso), 21) << "an old state says nothing about mappings";

    restore (stateWithMappings ("<MIDIMAPPINGS/>"));
    EXPECT_TRUE (learn().map().isEmpty()) << "a state saved with no mappings has none";
}

// Each bad entry is dropped; the good one beside them stays, and nothing of
// them reaches the parameters.
TEST_F (MidiMappingsKept, BadMappingsInAStateAreDroppedAndTheRestKept)
{
    const juce::String bad[] = {
        "<MAPPING parameter=\"no_such_parameter\" controller=\"20\"/>",
        "<MAPPING parameter=\"chorus_mix\" controller=\"128\"/>",
        "<MAPPING parameter=\"chorus_mix\" controller=\"-1\"/>",
        "<MAPPING parameter=\"chorus_mix\" controller=\"74.5\"/>",
        "<MAPPING parameter=\"chorus_mix\" controller=\"7a\"/>",
        "<MAPPING parameter=\"chorus_mix\" controller=\"99999999999999999999\"/>",
        "<MAPPING parameter=\"chorus_mix\"/>",
        "<MAPPING controller=\"20\"/>",
        "<MAPPING parameter=\"chorus_mix\" controller=\"64\"/>",
        "<MAPPING parameter=\"chorus_mix\" controller=\"1\"/>",
        "<MAPPING parameter=\"FILT_CUTOFF\" controller=\"20\"/>",
        "<PARAM id=\"chorus_mix\" value=\"0.9\"/>",
        "<MAPPING parameter=\"filt_reso\" controller=\"23\"/>", // listed again: the first counts
    };
    juce::String element = "<MIDIMAPPINGS><MAPPING parameter=\"filt_reso\" controller=\" 22 \"/>";
    for (const auto& entry : bad)
        element << entry;
    element << "</MIDIMAPPINGS>";

    const float chorusBefore = hostValue (ParamID::chorus_mix);
    restore (stateWithMappings (element));
    EXPECT_EQ (learn().map().mappings(), (MidiMappings { { ParamID::filt_reso, 22 } }));
    EXPECT_FLOAT_EQ (hostValue (ParamID::chorus_mix), chorusBefore);
    const auto saved = xmlOf (saveState());
    EXPECT_EQ (saved->getChildByName ("MIDIMAPPINGS")->getNumChildElements(), 1);

    // A second mappings element, and mappings inside a nonsense element, are not read.
    restore (stateWithMappings ("<MIDIMAPPINGS><MAPPING parameter=\"filt_reso\" controller=\"30\"/>"
                                "<MIDIMAPPINGS><MAPPING parameter=\"chorus_mix\" controller=\"31\"/></MIDIMAPPINGS></MIDIMAPPINGS>"));
    EXPECT_EQ (learn().map().mappings(), (MidiMappings { { ParamID::filt_reso, 30 } }));
}

TEST_F (MidiMappingsKept, SavedAsTheDefaultNewInstancesStartWithThem)
{
    PlumoraAudioProcessor before;
    EXPECT_TRUE (before.midiLearn().map().isEmpty()) << "no default file: no mappings";
    EXPECT_FALSE (before.midiLearn().hasNotice()) << "nothing saved yet is not a fault";

    learnFrom (ParamID::filt_cutoff, 74);
    learnFrom (ParamID::macro1, 16);
    ASSERT_TRUE (learn().saveAsDefault().wasOk());
    const auto file = MidiMappingStore::defaultFile();
    EXPECT_TRUE (file.getFullPathName().endsWith ("Quillmoth/Plumora/MidiMappings.json")) << file.getFullPathName();
    EXPECT_TRUE (file.existsAsFile());

    PlumoraAudioProcessor fresh;
    EXPECT_EQ (fresh.midiLearn().map().mappings(), (MidiMappings { { ParamID::filt_cutoff, 74 }, { ParamID::macro1, 16 } }));
    EXPECT_FALSE (fresh.midiLearn().hasNotice());
    EXPECT_EQ (before.midiLearn().map().mappings().size(), 0u) << "an open instance keeps its own";

    // A state the host restores over the default replaces it.
    auto xml = xmlOf (saveState());
    xml->getChildByName ("MIDIMAPPINGS")->deleteAllChildElements();
    const auto chunk = chunkOf (*xml);
    fresh.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    EXPECT_TRUE (fresh.midiLearn().map().isEmpty());
}

// An unreadable file gives no mappings and one notice that names it; a file
// with some bad entries keeps the good ones and says how many were left out.
TEST_F (MidiMappingsKept, ADamagedDefaultFileGivesOneNoticeAndNoBadMapping)
{
    const auto file = MidiMappingStore::defaultFile();
    struct Case
    {
        const char* what;
        juce::String text;
        MidiMappings expected;
        const char* noticeSays;
    };
    const Case cases[] = {
        { "not JSON", "{\"version\": 1, \"mappings\": [ {\"parameter\": \"filt_cutoff\", ", {}, "could not read" },
        { "empty", "", {}, "could not read" },
        { "a list, not an object", "[ {\"parameter\": \"filt_cutoff\", \"controller\": 74} ]", {}, "could not read" },
        { "no mappings list", "{\"version\": 1, \"mappings\": 7}", {}, "could not read" },
        { "nested past reason", juce::String::repeatedString ("[", 100000), {}, "could not read" },
        { "bytes", juce::String::fromUTF8 ("\xff\xfe\x00\x01"), {}, "could not read" },
        { "one bad entry",
          "{\"mappings\": [ {\"parameter\": \"filt_cutoff\", \"controller\": 74}, {\"parameter\": \"filt_reso\", \"controller\": 300} ]}",
          { { ParamID::filt_cutoff, 74 } }, "One of your default MIDI mappings" },
        { "bad entries",
          "{\"mappings\": [ {\"parameter\": \"x\", \"controller\": 3}, 5, {\"parameter\": \"filt_reso\", \"controller\": 2.5},"
          " {\"parameter\": \"filt_reso\", \"controller\": \"21\"} ]}",
          { { ParamID::filt_reso, 21 } }, "3 of your default MIDI mappings" },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (c.text));
        PlumoraAudioProcessor fresh;
        EXPECT_EQ (fresh.midiLearn().map().mappings(), c.expected) << c.what;
        const auto notice = fresh.midiLearn().takeNotice();
        EXPECT_TRUE (notice.contains (c.noticeSays)) << c.what << ": " << notice;
        EXPECT_TRUE (notice.contains (file.getFullPathName())) << c.what;
        EXPECT_TRUE (fresh.midiLearn().takeNotice().isEmpty()) << c.what << ": told twice";
    }
}

TEST_F (MidiMappingsKept, ADefaultThatCannotBeWrittenSaysWhy)
{
    const auto file = MidiMappingStore::defaultFile();
    // A folder (not empty, so nothing can take its place) where the file should go.
    ASSERT_TRUE (file.getChildFile ("in-the-way").create().wasOk());
    learnFrom (ParamID::filt_reso, 21);
    const auto saved = learn().saveAsDefault();
    EXPECT_TRUE (saved.failed());
    EXPECT_TRUE (saved.getErrorMessage().contains (file.getFullPathName())) << saved.getErrorMessage();
}
