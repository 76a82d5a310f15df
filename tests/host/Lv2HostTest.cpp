// Loads the built Plumora.lv2 through JUCE's LV2 hosting (lilv), as Linux
// hosts that prefer LV2 would.

#include "parameters/ParameterCatalogue.h"
#include "parameters/ParameterText.h"

#include "host/HostedEditorSession.h"
#include "host/HostedParameters.h"
#include "host/ScreenCapture.h"
#include "support/Spectrum.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cstdlib>

using plumora::test::parameterNamed;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
const char* const kUri = PLUMORA_LV2_URI;

struct HostedLv2 : testing::Test
{
    // Bundles in ~/.lv2 are loaded too; an installed Plumora.lv2 there would
    // stand in for the one under test, so this process gets a HOME of its own.
    juce::TemporaryFile home;
    std::unique_ptr<juce::LV2PluginFormat> format;
    juce::PluginDescription description;

    void SetUp() override
    {
        ASSERT_TRUE (home.getFile().createDirectory());
        setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);
        format = std::make_unique<juce::LV2PluginFormat>();

        const juce::File bundle (PLUMORA_LV2_BUNDLE);
        ASSERT_TRUE (bundle.getChildFile ("manifest.ttl").existsAsFile()) << bundle.getFullPathName();
        const auto found = format->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false);
        ASSERT_TRUE (found.contains (kUri)) << found.joinIntoString (", ");

        juce::OwnedArray<juce::PluginDescription> descriptions;
        format->findAllTypesForFile (descriptions, kUri);
        ASSERT_EQ (descriptions.size(), 1);
        description = *descriptions[0];
    }

    void TearDown() override
    {
        format.reset();
        home.getFile().deleteRecursively();
    }

    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, kRate, kBlock, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
            instance->prepareToPlay (kRate, kBlock);
        return instance;
    }

    static juce::MemoryBlock stateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    // Seconds of audio with one note held from the start.
    static std::vector<float> play (juce::AudioPluginInstance& plugin, int note, double seconds)
    {
        std::vector<float> left;
        juce::AudioBuffer<float> buffer (2, kBlock);
        for (int done = 0; done < seconds * kRate; done += kBlock)
        {
            juce::MidiBuffer midi;
            if (done == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
            buffer.clear();
            plugin.processBlock (buffer, midi);
            left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
        }
        return left;
    }
};
} // namespace

TEST_F (HostedLv2, DescribesItselfAsASynthFromQuillmoth)
{
    EXPECT_EQ (description.name, "Plumora");
    EXPECT_EQ (description.manufacturerName, "Quillmoth");
    EXPECT_EQ (description.fileOrIdentifier, kUri);
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);
}

// LV2 describes a parameter by its name, range and default, and a stepped
// one by its list of choices with their texts; a host shows any other value
// as a number in the parameter's own units.
TEST_F (HostedLv2, PublishesEveryCatalogueParameterWithItsNameRangeAndText)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    const auto number = [] (const juce::String& text) { return text.retainCharacters ("0123456789.-eE").getDoubleValue(); };
    for (int row = 0; row < plumora::kNumParameters; ++row)
    {
        const auto& definition = plumora::parameterCatalogue()[row];
        auto* parameter = parameterNamed (*plugin, definition.name);
        ASSERT_NE (parameter, nullptr) << definition.name;
        EXPECT_TRUE (parameter->isAutomatable()) << definition.name;
        const auto range = definition.max - definition.min;
        EXPECT_NEAR (parameter->getDefaultValue(), (definition.defaultValue - definition.min) / range, 1e-5f) << definition.name;

        const auto textAt = [&] (double value) { return parameter->getText (static_cast<float> ((value - definition.min) / range), 100); };
        for (const auto value : { definition.min, definition.defaultValue, definition.max })
        {
            const auto text = plumora::parameterValueText (definition, value);
            if (plumora::isStepped (definition.kind) && text.has_value())
            {
                EXPECT_EQ (textAt (value).toStdString(), *text) << definition.name << " at " << value;
            }
            else
            {
                EXPECT_NEAR (number (textAt (value)), value, 1e-3 * range + 1e-6) << definition.name << " reads " << textAt (value);
            }
        }
    }

    EXPECT_EQ (parameterNamed (*plugin, "Filter Type")->getText (0.0f, 100), "Off");
    EXPECT_EQ (parameterNamed (*plugin, "Filter Type")->getText (1.0f, 100), "Formant");
    EXPECT_EQ (parameterNamed (*plugin, "Osc1 Octave")->getText (1.0f, 100), "4");
}

TEST_F (HostedLv2, OffersTheFactoryProgramsAndLoadsThem)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_GT (plugin->getNumPrograms(), 1);

    int bloomLead = -1;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        if (plugin->getProgramName (i) == "Bloom Lead")
            bloomLead = i;
    ASSERT_GE (bloomLead, 0);

    auto* cutoff = parameterNamed (*plugin, "Filter Cutoff");
    cutoff->setValueNotifyingHost (0.9f);
    play (*plugin, 60, 0.05);
    plugin->setCurrentProgram (bloomLead);
    play (*plugin, 60, 0.05); // the plug-in tells the host its new values as it plays
    EXPECT_EQ (plugin->getCurrentProgram(), bloomLead);
    EXPECT_NEAR (cutoff->getValue(), 0.1091f, 0.001f) << "Bloom Lead's own cutoff";
}

TEST_F (HostedLv2, PlaysA4At440Hz)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    // The startup sound's second oscillator and sub play an octave down: off,
    // so the strongest period is the note's own.
    parameterNamed (*plugin, "Osc2 Level")->setValueNotifyingHost (0.0f);
    parameterNamed (*plugin, "Sub Level")->setValueNotifyingHost (0.0f);
    const auto audio = play (*plugin, 69, 1.0);
    const std::vector<float> held (audio.begin() + static_cast<long> (0.3 * kRate), audio.end());
    EXPECT_GT (plumora::test::rms (held), 0.01);
    // Within 12 cents: the startup sound's oscillators drift, as analogue ones do.
    EXPECT_NEAR (plumora::test::periodicFrequency (held, kRate, 100.0, 1000.0), 440.0, 3.0);
}

// What a project saves comes back bit for bit, through a second instance.
TEST_F (HostedLv2, StateRoundTripsBitExact)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    parameterNamed (*first, "Filter Cutoff")->setValueNotifyingHost (0.3125f);
    parameterNamed (*first, "Arp Pattern")->setValueNotifyingHost (0.5f);
    play (*first, 60, 0.05); // the host hands parameter changes over as it plays
    const auto saved = stateOf (*first);
    ASSERT_GT (saved.getSize(), 0u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    play (*second, 60, 0.05);
    EXPECT_NEAR (parameterNamed (*second, "Filter Cutoff")->getValue(), 0.3125f, 1e-5f);
    EXPECT_TRUE (stateOf (*second) == saved);
}

// The plug-in's window through LV2's UI extension (an X11 UI), as Ardour or
// Carla open it: it paints its top bar, page and keyboard. Picture:
// editor-host-lv2.png beside the build's other host pictures.
TEST_F (HostedLv2, OpensItsWindow)
{
    const auto screen = plumora::test::prepareScreen();
    ASSERT_TRUE (screen.isEmpty()) << "no screen for the editor's window: " << screen;
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    plumora::test::HostedEditorSession::withEditor (*plugin, [] (juce::Component& window)
    {
        EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, plumora::test::kEditorWidth, plumora::test::kEditorHeight));
        EXPECT_TRUE (plumora::test::savePicture (plumora::test::awaitEditor (window, 1.0f).image, "editor-host-lv2.png"));
    });
}
