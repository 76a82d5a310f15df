// MIDI learn in the built Plumora.vst3 as a host drives it: controller
// messages in the host's MIDI reach the plug-in through the VST3 wrapper's
// controller parameters, move the learned parameters, and the host hears the
// moves (values and touches) and keeps the mappings in the project. Learning
// itself as a user does it: the knob's menu in the hosted editor, on a
// private X display.

#include "host/EditorPoints.h"
#include "host/HostedEditorSession.h"
#include "host/HostedParameters.h"
#include "host/ScreenCapture.h"
#include "host/XServer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plumora::test;

namespace
{
// What a host hears from one of the plug-in's parameters.
struct TouchWatch : juce::AudioProcessorParameter::Listener
{
    juce::AudioProcessorParameter& parameter;
    std::atomic<int> starts { 0 }, ends { 0 };

    explicit TouchWatch (juce::AudioProcessorParameter& watched) : parameter (watched) { parameter.addListener (this); }
    ~TouchWatch() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? starts : ends); }
};

struct HostedMidiLearn : HostedEditorSession
{
    juce::AudioBuffer<float> buffer { 2, kBlock };

    // One block with these controller messages in the host's MIDI.
    void sendControllers (juce::AudioPluginInstance& plugin, std::initializer_list<std::pair<int, int>> controllers)
    {
        juce::MidiBuffer midi;
        int position = 0;
        for (const auto& [controller, value] : controllers)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), position++);
        plugin.processBlock (buffer, midi);
    }

    static juce::MemoryBlock hostState (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    // The host's state of the plug-in with the plug-in's mappings element
    // replaced by elementText: a project saved with those mappings.
    static juce::MemoryBlock hostStateWithMappings (juce::AudioPluginInstance& plugin, const juce::String& elementText)
    {
        const auto state = hostState (plugin);
        auto hostXml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        auto* component = hostXml != nullptr ? hostXml->getChildByName ("IComponent") : nullptr;
        if (component == nullptr)
            return {};
        juce::MemoryBlock chunk;
        chunk.fromBase64Encoding (component->getAllSubText());
        auto pluginXml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), static_cast<int> (chunk.getSize()));
        while (auto* old = pluginXml->getChildByName ("MIDIMAPPINGS"))
            pluginXml->removeChildElement (old, true);
        pluginXml->addChildElement (juce::parseXML (elementText).release());
        chunk.reset();
        juce::AudioProcessor::copyXmlToBinary (*pluginXml, chunk);
        component->deleteAllTextElements();
        component->addTextElement (chunk.toBase64Encoding());
        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*hostXml, edited);
        return edited;
    }

    static juce::String mappingsIn (juce::AudioPluginInstance& plugin)
    {
        const auto state = pluginStateXml (plugin);
        const auto* element = state != nullptr ? state->getChildByName ("MIDIMAPPINGS") : nullptr;
        return element != nullptr ? element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String ("none");
    }

    static bool near (juce::AudioProcessorParameter& parameter, double value) { return std::abs (parameter.getValue() - value) < 1.0e-4; }
};
} // namespace

// Mappings a project carries (a fixed controller among them, dropped) move
// their parameters from the host's controllers, a 14-bit pair with its full
// resolution; the host hears each move inside a touch; a reloaded project
// keeps them.
TEST_F (HostedMidiLearn, AProjectsMappingsMoveParametersFromTheHostsControllersAndSurviveAReload)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    auto* reso = parameterNamed (*plugin, "Filter Reso");
    auto* chorus = parameterNamed (*plugin, "Chorus Mix");
    ASSERT_TRUE (reso != nullptr && chorus != nullptr);

    const auto project = hostStateWithMappings (*plugin, "<MIDIMAPPINGS><MAPPING parameter=\"filt_reso\" controller=\"7\"/>"
                                                         "<MAPPING parameter=\"chorus_mix\" controller=\"80\"/>"
                                                         "<MAPPING parameter=\"reverb_mix\" controller=\"64\"/></MIDIMAPPINGS>");
    plugin->setStateInformation (project.getData(), static_cast<int> (project.getSize()));
    EXPECT_EQ (mappingsIn (*plugin), "<MIDIMAPPINGS><MAPPING parameter=\"filt_reso\" controller=\"7\"/>"
                                     "<MAPPING parameter=\"chorus_mix\" controller=\"80\"/></MIDIMAPPINGS>")
        << "sustain (64) keeps its meaning";

    TouchWatch resoTouches (*reso);
    sendControllers (*plugin, { { 7, 100 }, { 39, 37 }, { 80, 127 } });
    EXPECT_TRUE (awaitCondition ([&] { return near (*reso, (100 * 128 + 37) / 16383.0) && near (*chorus, 1.0); }))
        << "Filter Reso " << reso->getValue() << ", Chorus Mix " << chorus->getValue();
    EXPECT_TRUE (awaitCondition ([&] { return resoTouches.ends.load() > 0; })) << "the host saw no end of the touch";
    EXPECT_EQ (resoTouches.starts.load(), 1);

    // What the host saved reopens with the same mappings.
    const auto saved = hostState (*plugin);
    auto reopened = load();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (mappingsIn (*reopened), mappingsIn (*plugin));
    auto* reopenedChorus = parameterNamed (*reopened, "Chorus Mix");
    EXPECT_TRUE (near (*reopenedChorus, 1.0)) << "the value was saved with the project";
    sendControllers (*reopened, { { 80, 0 } });
    EXPECT_TRUE (awaitCondition ([&] { return near (*reopenedChorus, 0.0); })) << reopenedChorus->getValue();
}

// In the hosted editor: right-click the cutoff knob, choose "MIDI Learn"
// (the menu's second item from the end, reached with the keys), move
// controller 74 in the host; then learn on the reso knob and press Escape:
// its controller binds nothing until it is learned again.
TEST_F (HostedMidiLearn, LearnedFromTheKnobsMenuInTheHostedEditorAndCancelledWithEscape)
{
    const auto screen = prepareScreen();
    ASSERT_TRUE (screen.isEmpty()) << "no screen for the editor's window: " << screen;
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    auto* cutoff = parameterNamed (*plugin, "Filter Cutoff");
    auto* reso = parameterNamed (*plugin, "Filter Reso");
    ASSERT_TRUE (cutoff != nullptr && reso != nullptr);

    const auto pause = [] (const std::string& sent)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
        return sent;
    };
    const auto chooseMidiLearn = [&] (unsigned long window, juce::Point<int> knob)
    {
        for (const auto& problem : { pause (xserver::click (window, knob.x, knob.y, 3, 1)), pause (xserver::pressKey ("Up", false)),
                                     pause (xserver::pressKey ("Up", false)), pause (xserver::pressKey ("Return", false)) })
            if (! problem.empty())
                return problem;
        return std::string();
    };

    withEditor (*plugin, [&] (juce::Component& window)
    {
        const auto x = nativeWindowOf (window);
        ASSERT_EQ (pause (giveKeysTo (x)), "");
        ASSERT_EQ (chooseMidiLearn (x, kFilterCutoffKnob), "");
        sendControllers (*plugin, { { 74, 0 } });
        EXPECT_TRUE (awaitCondition ([&] { return near (*cutoff, 0.0); })) << "Filter Cutoff " << cutoff->getValue();
        sendControllers (*plugin, { { 74, 127 } });
        EXPECT_TRUE (awaitCondition ([&] { return near (*cutoff, 1.0); })) << "Filter Cutoff " << cutoff->getValue();

        const float resoBefore = reso->getValue();
        const int far = resoBefore > 0.5f ? 0 : 127;
        ASSERT_EQ (chooseMidiLearn (x, kFilterResoKnob), "");
        ASSERT_EQ (pause (xserver::pressKey ("Escape", false)), "");
        sendControllers (*plugin, { { 71, far } });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        EXPECT_FLOAT_EQ (reso->getValue(), resoBefore) << "Escape did not cancel the learn";

        // The same steps without Escape learn it.
        ASSERT_EQ (chooseMidiLearn (x, kFilterResoKnob), "");
        sendControllers (*plugin, { { 71, far } });
        EXPECT_TRUE (awaitCondition ([&] { return near (*reso, far / 127.0); })) << "Filter Reso " << reso->getValue();
    });
    EXPECT_EQ (mappingsIn (*plugin), "<MIDIMAPPINGS><MAPPING parameter=\"filt_cutoff\" controller=\"74\"/>"
                                     "<MAPPING parameter=\"filt_reso\" controller=\"71\"/></MIDIMAPPINGS>");
}
