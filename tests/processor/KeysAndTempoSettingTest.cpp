// The computer keys' octave and the standalone's own tempo as instance
// settings: kept with the project, read back leniently (a project without
// them, or with nonsense in them, plays as a new instance would), and the
// tempo given to the engine only where no host gives one.

#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

using namespace plumora;

namespace
{
std::unique_ptr<juce::XmlElement> savedXml (PlumoraAudioProcessor& processor)
{
    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    return juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
}

void restore (PlumoraAudioProcessor& processor, const juce::XmlElement& xml)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    processor.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
}

// A processor as the standalone app makes it.
std::unique_ptr<PlumoraAudioProcessor> standaloneProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<PlumoraAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}
} // namespace

TEST (KeysAndTempoSetting, TheProjectKeepsThemAndReadsBadValuesSafely)
{
    PlumoraAudioProcessor saved;
    EXPECT_EQ (saved.keyboardOctave(), PlumoraAudioProcessor::kDefaultKeysOctave);
    EXPECT_EQ (saved.ownTempo(), 120.0);
    saved.setKeyboardOctave (2);
    saved.setOwnTempo (87.5);
    const auto xml = savedXml (saved);
    ASSERT_NE (xml, nullptr);

    PlumoraAudioProcessor restored;
    restore (restored, *xml);
    EXPECT_EQ (restored.keyboardOctave(), 2);
    EXPECT_EQ (restored.ownTempo(), 87.5);

    struct Case
    {
        const char* octave; // nullptr: the attribute left out, as older projects have it
        const char* tempo;
        int expectedOctave;
        double expectedTempo;
    };
    const Case cases[] = {
        { nullptr, nullptr, 2, 120.0 },  // an older project: the keys as they are, today's tempo
        { "99", "5000", PlumoraAudioProcessor::kHighestKeysOctave, 300.0 },
        { "-40", "1", PlumoraAudioProcessor::kLowestKeysOctave, 20.0 },
        { "high", "nan", 2, 120.0 },
        { "7", "inf", 7, 120.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.octave != nullptr ? c.octave : "(none)") + " / " + (c.tempo != nullptr ? c.tempo : "(none)"));
        auto edited = *xml;
        edited.removeAttribute ("keyboardOctave");
        edited.removeAttribute ("ownTempo");
        if (c.octave != nullptr)
            edited.setAttribute ("keyboardOctave", c.octave);
        if (c.tempo != nullptr)
            edited.setAttribute ("ownTempo", c.tempo);
        PlumoraAudioProcessor processor;
        processor.setKeyboardOctave (2);
        processor.setOwnTempo (150.0);
        restore (processor, edited);
        EXPECT_EQ (processor.keyboardOctave(), c.expectedOctave);
        EXPECT_EQ (processor.ownTempo(), c.expectedTempo);
        EXPECT_EQ (processor.getCurrentPresetName(), restored.getCurrentPresetName()) << "the rest of the project still loads";
    }
}

// The standalone app plays at its own tempo; a plug-in with no host tempo
// keeps today's arp_bpm.
TEST (KeysAndTempoSetting, OnlyTheStandaloneTakesItsOwnTempo)
{
    for (const bool standalone : { true, false })
    {
        auto processor = standalone ? standaloneProcessor() : std::make_unique<PlumoraAudioProcessor>();
        EXPECT_EQ (processor->keepsItsOwnTempo(), standalone);
        processor->setOwnTempo (96.0);
        processor->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        const double arpBpm = processor->hostParameterValue (ParamID::arp_bpm);
        EXPECT_DOUBLE_EQ (processor->engine().tempo(), standalone ? 96.0 : arpBpm) << (standalone ? "standalone" : "plug-in");
    }
}
