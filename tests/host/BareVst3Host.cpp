/*
 * Loads a VST3 module by hand and drives the plug-in it holds through bare SDK interfaces, with no
 * host framework in between. Vst3Module opens the platform binary, calls its entry point and keeps
 * the factory. BareVst3Plugin uses that factory to create the component and edit controller,
 * connects them, gives the controller a recording handler and starts processing. process() then
 * runs single blocks, with ParameterChangeList carrying parameter values in and collecting the
 * plug-in's values out. The plug-in's objects come from the module's library, so the module must
 * outlive every BareVst3Plugin made from it.
 */
#include "host/BareVst3Host.h"

using namespace Steinberg;

namespace plumora::test
{

// One point per queue, always at offset 0. addRef and release return 1 and queryInterface refuses,
// so each queue's lifetime is its list's unique_ptr, not a reference count.
class ParameterChangeList::Queue final : public Vst::IParamValueQueue
{
public:
    Queue (Vst::ParamID idIn, double valueIn) : id (idIn), value (valueIn) {}

    Vst::ParamID id;
    double value;

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }
    // Only index 0 exists, matching a point count of 1; any other index returns kInvalidArgument
    // and leaves offset and point untouched.
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& point) override
    {
        if (index != 0)
            return kInvalidArgument;
        offset = 0;
        point = value;
        return kResultTrue;
    }
    // The sample offset is ignored: a plug-in adding 0.2 at offset 0 and then 0.7 at offset 300
    // leaves one point, 0.7 at offset 0.
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue point, int32& index) override
    {
        value = point; // the last point of the block is the one that stays
        index = 0;
        return kResultTrue;
    }

    tresult PLUGIN_API queryInterface (const TUID, void**) override { return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
};

ParameterChangeList::ParameterChangeList() = default;
ParameterChangeList::~ParameterChangeList() = default;

// Going through addParameterData reuses an id's queue, so set (5, 0.3) then set (5, 0.6) leaves
// one queue holding 0.6.
void ParameterChangeList::set (Vst::ParamID id, double value)
{
    int32 index = 0;
    int32 point = 0;
    addParameterData (id, index)->addPoint (0, value, point);
}

// Ids are unique in the list, so each key is written once. A queue the plug-in created but never
// added a point to reports 0.0.
std::map<Vst::ParamID, double> ParameterChangeList::values() const
{
    std::map<Vst::ParamID, double> result;
    for (const auto& queue : queues)
        result[queue->id] = queue->value;
    return result;
}

// Negative or too-large indices give nullptr rather than reaching the vector.
Vst::IParamValueQueue* PLUGIN_API ParameterChangeList::getParameterData (int32 index)
{
    return index >= 0 && index < getParameterCount() ? queues[static_cast<std::size_t> (index)].get() : nullptr;
}

// A linear search keeps one queue per id and indices in insertion order: a third distinct id gets
// index 2, while a repeated id gets its old index back.
Vst::IParamValueQueue* PLUGIN_API ParameterChangeList::addParameterData (const Vst::ParamID& id, int32& index)
{
    for (std::size_t i = 0; i < queues.size(); ++i)
    {
        if (queues[i]->id == id)
        {
            index = static_cast<int32> (i);
            return queues[i].get();
        }
    }
    queues.push_back (std::make_unique<Queue> (id, 0.0));
    index = static_cast<int32> (queues.size() - 1);
    return queues.back().get();
}

// Edits are kept in call order; beginEdit and endEdit are not recorded.
tresult PLUGIN_API RecordingComponentHandler::performEdit (Vst::ParamID id, Vst::ParamValue value)
{
    edits.emplace_back (id, value);
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent (int32 flags)
{
    restarts.push_back (flags);
    return kResultOk;
}

//==============================================================================
Vst3Module::Vst3Module (const juce::File& bundle)
{
   #if JUCE_WINDOWS
    // The binary's place inside the bundle depends on the platform; any non-Windows build looks in
    // x86_64-linux.
    const auto binary = bundle.getChildFile ("Contents/x86_64-win/Plumora.vst3");
   #else
    const auto binary = bundle.getChildFile ("Contents/x86_64-linux/Plumora.so");
   #endif
    // On each failure the reason goes to problem and the factory stays null, which the plug-in
    // constructor checks.
    if (! library.open (binary.getFullPathName()))
    {
        problem = "cannot load " + binary.getFullPathName();
        return;
    }

   #if JUCE_WINDOWS
    using Entry = bool (PLUGIN_API*)();
    const char* const entryName = "InitDll";
   #else
    using Entry = bool (PLUGIN_API*) (void*);
    const char* const entryName = "ModuleEntry";
   #endif
    // The Windows entry takes no argument, while the other platforms' entry takes the library's
    // native handle.
    auto entry = reinterpret_cast<Entry> (library.getFunction (entryName));
    using GetFactory = IPluginFactory* (PLUGIN_API*)();
    auto getFactory = reinterpret_cast<GetFactory> (library.getFunction ("GetPluginFactory"));
    if (entry == nullptr || getFactory == nullptr)
    {
        problem = "the module has no VST3 entry points";
        return;
    }
   #if JUCE_WINDOWS
    const bool entered = entry();
   #else
    const bool entered = entry (library.getNativeHandle());
   #endif
    if (! entered)
    {
        problem = "the module's entry failed";
        return;
    }
    // The factory is asked for only after the entry has succeeded.
    pluginFactory = getFactory();
    if (pluginFactory == nullptr)
        problem = "the module has no factory";
}

// The factory is released before the module's exit function is called, and that function is called
// only if the library exports it.
Vst3Module::~Vst3Module()
{
    if (pluginFactory != nullptr)
        pluginFactory->release();
   #if JUCE_WINDOWS
    const char* const exitName = "ExitDll";
   #else
    const char* const exitName = "ModuleExit";
   #endif
    if (auto exit = reinterpret_cast<bool (PLUGIN_API*)()> (library.getFunction (exitName)))
        exit();
}

//==============================================================================
BareVst3Plugin::BareVst3Plugin (Vst3Module& module)
{
    // With no factory, component and controller stay null and isValid reports false.
    auto* factory = module.factory();
    if (factory == nullptr)
        return;

    // Every class in the audio-effect category is passed to createInstance, each writing into
    // component, so the last one created is the one kept.
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
    }
    // The component is initialised with the host application before it is asked for its controller
    // class.
    if (component == nullptr || component->initialize (&hostApplication) != kResultOk)
        return;

    TUID controllerClass;
    // The checks short-circuit; on any failure controller is nulled so isValid is false, while the
    // destructor still terminates the initialised component.
    if (component->getControllerClassId (controllerClass) != kResultOk
        || factory->createInstance (controllerClass, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
        || controller->initialize (&hostApplication) != kResultOk)
    {
        controller = nullptr;
        return;
    }

    // The connection is made in both directions, and only when both sides support it.
    component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
    controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
    }
    controller->setComponentHandler (&componentHandler);

    component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));
    if (processor != nullptr)
    {
        // Realtime, 32-bit float, blocks of kBlock (512) samples at 48 kHz. Setup comes first,
        // then output bus 0, activation and processing, and only when the component is an audio
        // processor.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, kBlock, 48000.0 };
        processor->setupProcessing (setup);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        component->setActive (true);
        processor->setProcessing (true);
    }
}

// Teardown reverses construction: processing stops and the component deactivates before
// disconnecting, and the controller is detached and terminated before the component.
BareVst3Plugin::~BareVst3Plugin()
{
    if (processor != nullptr)
    {
        processor->setProcessing (false);
        component->setActive (false);
        processor->release();
    }
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        componentPoint->disconnect (controllerPoint);
        controllerPoint->disconnect (componentPoint);
    }
    if (componentPoint != nullptr)
        componentPoint->release();
    if (controllerPoint != nullptr)
        controllerPoint->release();
    if (controller != nullptr)
    {
        controller->setComponentHandler (nullptr);
        controller->terminate();
        controller->release();
    }
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

// These lookups call through controller, so the caller must have checked isValid.
std::vector<Vst::ParamID> BareVst3Plugin::parameterIds() const
{
    std::vector<Vst::ParamID> ids;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk)
            ids.push_back (info.id);
    }
    return ids;
}

// Titles are read as UTF-16 and must match exactly; kNoParamId when none does.
Vst::ParamID BareVst3Plugin::parameterId (const juce::String& title) const
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk
            && juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title))) == title)
            return info.id;
    }
    return Vst::kNoParamId;
}

Vst::ParamID BareVst3Plugin::programParameterId() const
{
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        // The first parameter flagged as a program change wins.
        if (controller->getParameterInfo (i, info) == kResultOk && (info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            return info.id;
    }
    return Vst::kNoParamId;
}

double BareVst3Plugin::programValue (const juce::String& name) const
{
    const auto id = programParameterId();
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) != kResultOk || info.id != id || info.stepCount <= 0)
            continue;
        // A stepped parameter with stepCount N is tried at step/N for 0..N: four programs,
        // stepCount 3, give 0, 1/3, 2/3 and 1. The first value whose text equals the name is
        // returned.
        for (int32 step = 0; step <= info.stepCount; ++step)
        {
            const double value = static_cast<double> (step) / info.stepCount;
            Vst::String128 text {};
            if (controller->getParamStringByValue (id, value, text) == kResultOk
                && juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text))) == name)
                return value;
        }
    }
    return -1.0;
}

juce::MemoryBlock BareVst3Plugin::getState()
{
    MemoryStream stream;
    // An empty block stands for a failed getState.
    if (component->getState (&stream) != kResultOk)
        return {};
    return { stream.getData(), static_cast<std::size_t> (stream.getSize()) };
}

bool BareVst3Plugin::setState (const juce::MemoryBlock& state)
{
    MemoryStream stream (const_cast<void*> (state.getData()), static_cast<TSize> (state.getSize()));
    return component->setState (&stream) == kResultOk;
}

void BareVst3Plugin::setControllerState (const juce::MemoryBlock& state)
{
    MemoryStream stream (const_cast<void*> (state.getData()), static_cast<TSize> (state.getSize()));
    // The controller's result is ignored, unlike setState's.
    controller->setComponentState (&stream);
}

std::map<Vst::ParamID, double> BareVst3Plugin::process (const std::map<Vst::ParamID, double>& changesIn)
{
    ParameterChangeList in, out;
    for (const auto& [id, value] : changesIn)
        in.set (id, value);

    // The buffer is cleared each block, and the channel pointers are members so they stay valid
    // while process runs.
    output.clear();
    Vst::AudioBusBuffers bus {};
    bus.numChannels = 2;
    channels[0] = output.getWritePointer (0);
    channels[1] = output.getWritePointer (1);
    bus.channelBuffers32 = channels;

    // Output only: no inputs, events or process context, just parameter changes in and out.
    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = kBlock;
    data.numOutputs = 1;
    data.outputs = &bus;
    data.inputParameterChanges = &in;
    data.outputParameterChanges = &out;
    // Without a processor nothing runs and an empty map comes back.
    if (processor != nullptr)
        processor->process (data);
    return out.values();
}

} // namespace plumora::test
