// The render quality as an instance setting: saved with the project as a
// word, read back leniently (anything unreadable plays Normal, as projects
// from before it did), handed to the engine, and left alone by program
// changes and preset loads.

#include "processor/PluginProcessor.h"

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

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& chunk)
{
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
}

void restore (PlumoraAudioProcessor& processor, const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
}

void setParameter (PlumoraAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.parameters().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

float parameter (PlumoraAudioProcessor& processor, const char* id) { return processor.parameters().getRawParameterValue (id)->load(); }

// Both the processor's setting and what the engine plays with.
void expectQuality (PlumoraAudioProcessor& processor, RenderQuality expected, const juce::String& what)
{
    EXPECT_EQ (processor.quality(), expected) << what;
    EXPECT_EQ (processor.engine().quality(), expected) << what << ": the engine was not told";
}

// A saved project with the rest of its state set apart from the defaults,
// so a restore that drops any of it shows.
struct SavedProject : testing::Test
{
    PlumoraAudioProcessor saved;
    std::unique_ptr<juce::XmlElement> xml;

    SavedProject()
    {
        saved.prepareToPlay (48000.0, 256);
        setParameter (saved, "filt_cutoff", 777.0f);
        saved.setUiMode (1);
        saved.setCurrentPresetName ("My Sound");
        saved.setQuality (RenderQuality::High);
        xml = xmlOf (stateOf (saved));
    }

    static void expectRestOfStateIntact (PlumoraAudioProcessor& restored, const juce::String& what)
    {
        EXPECT_NEAR (parameter (restored, "filt_cutoff"), 777.0f, 0.01f) << what;
        EXPECT_EQ (restored.uiMode(), 1) << what;
        EXPECT_EQ (restored.getCurrentPresetName(), "My Sound") << what;
    }
};
} // namespace

TEST_F (SavedProject, HighIsSavedAsAWordBesideTheModeAndNameAndComesBack)
{
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("quality"), "high");
    EXPECT_TRUE (xml->hasAttribute ("uiMode") && xml->hasAttribute ("presetName"));
    int parameterElements = 0;
    for (const auto* child : xml->getChildIterator())
        parameterElements += child->hasTagName ("PARAM") ? 1 : 0;
    EXPECT_EQ (parameterElements, kNumParameters) << "the quality is no host parameter";
    EXPECT_EQ (saved.getParameters().size(), kNumParameters);

    PlumoraAudioProcessor restored;
    restored.prepareToPlay (48000.0, 256);
    restore (restored, *xml);
    expectQuality (restored, RenderQuality::High, "restored");
    expectRestOfStateIntact (restored, "restored");
    EXPECT_TRUE (stateOf (restored) == stateOf (saved)) << "saving the restored project gives the same chunk";

    // And Normal comes back over High.
    saved.setQuality (RenderQuality::Normal);
    const auto normal = xmlOf (stateOf (saved));
    EXPECT_EQ (normal->getStringAttribute ("quality"), "normal");
    restore (restored, *normal);
    expectQuality (restored, RenderQuality::Normal, "Normal restored over High");
}

// Projects saved before the setting existed carry no attribute: they play
// as they always did, in Normal, whatever the instance had before.
TEST_F (SavedProject, AnOldStateWithoutTheAttributeReadsNormal)
{
    xml->removeAttribute ("quality");
    PlumoraAudioProcessor restored;
    restored.setQuality (RenderQuality::High);
    restore (restored, *xml);
    expectQuality (restored, RenderQuality::Normal, "old state");
    expectRestOfStateIntact (restored, "old state");
}

TEST_F (SavedProject, EveryAttributeValueReadsAsHighOrNormalAndTheRestOfTheStateSurvives)
{
    struct Case
    {
        juce::String text;
        RenderQuality expected;
    };
    const std::vector<Case> cases {
        { "high", RenderQuality::High },    { "HIGH", RenderQuality::High },    { "High", RenderQuality::High },
        { "1", RenderQuality::High },       { "normal", RenderQuality::Normal }, { "NoRmAl", RenderQuality::Normal },
        { "0", RenderQuality::Normal },     { "", RenderQuality::Normal },      { "ultra", RenderQuality::Normal },
        { "2", RenderQuality::Normal },     { "-1", RenderQuality::Normal },    { "1e9", RenderQuality::Normal },
        { "HIGH ", RenderQuality::Normal }, { " high", RenderQuality::Normal }, { "highest", RenderQuality::Normal },
        { "nan", RenderQuality::Normal },   { "1.5", RenderQuality::Normal },   { "<high/>&amp;\"", RenderQuality::Normal },
        { juce::String::repeatedString ("high", 2560), RenderQuality::Normal }, // 10 kB
    };

    for (const auto& c : cases)
    {
        const auto what = "'" + c.text.substring (0, 20) + "' (" + juce::String (c.text.length()) + " characters)";
        xml->setAttribute ("quality", c.text);
        // Start from the other value, so a restore that left it alone shows.
        PlumoraAudioProcessor restored;
        restored.setQuality (c.expected == RenderQuality::High ? RenderQuality::Normal : RenderQuality::High);
        restore (restored, *xml);
        expectQuality (restored, c.expected, what);
        expectRestOfStateIntact (restored, what);
        EXPECT_EQ (xmlOf (stateOf (restored))->getStringAttribute ("quality"), c.expected == RenderQuality::High ? "high" : "normal")
            << what << ": saved again as one of the two words";
    }
}

// A chunk that cannot be read at all is no project: it changes nothing,
// the quality included.
TEST_F (SavedProject, AnUnreadableChunkKeepsTheQuality)
{
    auto chunk = stateOf (saved);
    saved.setQuality (RenderQuality::High);
    chunk.setSize (chunk.getSize() / 2);
    saved.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    expectQuality (saved, RenderQuality::High, "half a chunk");
}

// Hosts change programs and the user loads presets (factory, own, partial):
// none of them is a project, so none changes the quality. Preparing again
// keeps it too.
TEST (QualitySetting, ProgramChangesPresetLoadsAndPreparingKeepIt)
{
    PlumoraAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    for (const auto quality : { RenderQuality::High, RenderQuality::Normal })
    {
        processor.setQuality (quality);
        expectQuality (processor, quality, "set");

        processor.setCurrentProgram (processor.getNumPrograms() - 1);
        expectQuality (processor, quality, "program change");
        ASSERT_TRUE (processor.presets().loadPresetByName ("Reese Bass"));
        expectQuality (processor, quality, "factory preset");
        PresetDocument partial;
        partial.name = "Only Effects";
        partial.scope = PresetScope::effects;
        processor.presets().loadPreset (partial);
        expectQuality (processor, quality, "effects preset");

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        processor.processBlock (buffer, midi);
        processor.releaseResources();
        processor.prepareToPlay (96000.0, 64);
        expectQuality (processor, quality, "prepared again");
    }
}
