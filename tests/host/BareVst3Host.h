#pragma once

// A VST3 host with nothing between the test and the plug-in's interfaces:
// the module loaded by hand, its component and edit controller created,
// initialised and connected, and every call made as the test says, in the
// order it says. JUCE's own hosting adds calls of its own (it follows a
// restored state with setComponentState), so host orders that differ from it
// are tested here.

#include <juce_audio_processors/juce_audio_processors.h>

// The SDK's own headers (JUCE carries the SDK; its hosting compiles the
// classes these declare).
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <public.sdk/source/common/memorystream.h>
#include <public.sdk/source/vst/hosting/hostclasses.h>

#include <map>
#include <memory>
#include <vector>

namespace plumora::test
{

// One value per parameter, at the start of the block: enough for a host's
// parameter changes in and the plug-in's changes out.
class ParameterChangeList final : public Steinberg::Vst::IParameterChanges
{
public:
    ParameterChangeList();
    ~ParameterChangeList();

    void set (Steinberg::Vst::ParamID id, double value);
    std::map<Steinberg::Vst::ParamID, double> values() const;

    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32> (queues.size()); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id, Steinberg::int32& index) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    class Queue;
    std::vector<std::unique_ptr<Queue>> queues;
};

// The host's side of the controller: records what the plug-in tells it.
struct RecordingComponentHandler final : public Steinberg::Vst::IComponentHandler
{
    std::vector<Steinberg::int32> restarts;
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> edits;

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void**) override { return Steinberg::kNoInterface; }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// The plug-in module, loaded once per test process.
class Vst3Module
{
public:
    explicit Vst3Module (const juce::File& bundle);
    ~Vst3Module();

    Steinberg::IPluginFactory* factory() const { return pluginFactory; }
    juce::String error() const { return problem; }

private:
    juce::DynamicLibrary library;
    Steinberg::IPluginFactory* pluginFactory = nullptr;
    juce::String problem;
};

// One plug-in instance: component and edit controller, connected, with the
// output bus active and ready to process blocks.
class BareVst3Plugin
{
public:
    static constexpr int kBlock = 512;

    explicit BareVst3Plugin (Vst3Module& module);
    ~BareVst3Plugin();

    bool isValid() const { return component != nullptr && controller != nullptr; }

    Steinberg::Vst::IComponent& getComponent() { return *component; }
    Steinberg::Vst::IEditController& getController() { return *controller; }
    RecordingComponentHandler& handler() { return componentHandler; }

    // Parameter ids by title ("Filter Cutoff"), and the program-change one.
    Steinberg::Vst::ParamID parameterId (const juce::String& title) const;
    Steinberg::Vst::ParamID programParameterId() const;
    std::vector<Steinberg::Vst::ParamID> parameterIds() const;
    // The normalised value of the program list's entry with this name, or -1.
    double programValue (const juce::String& name) const;

    juce::MemoryBlock getState();
    bool setState (const juce::MemoryBlock& state);
    void setControllerState (const juce::MemoryBlock& state);

    // A block of audio with these parameter changes going in; returns the
    // changes the plug-in sent out.
    std::map<Steinberg::Vst::ParamID, double> process (const std::map<Steinberg::Vst::ParamID, double>& changesIn = {});

private:
    Steinberg::Vst::HostApplication hostApplication;
    RecordingComponentHandler componentHandler;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    juce::AudioBuffer<float> output { 2, kBlock };
    float* channels[2] {};
};

} // namespace plumora::test
