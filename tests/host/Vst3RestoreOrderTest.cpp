// A project reopened by a host that restores the plug-in its own way: the
// calls go straight to the plug-in's VST3 interfaces, in the host's order,
// with none of the calls JUCE's hosting would add.

#include "host/BareVst3Host.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plumora::test;
using Steinberg::Vst::ParamID;

namespace
{
constexpr double kEditedCutoff = 0.3125;

Vst3Module& module()
{
    static Vst3Module loaded (juce::File (PLUMORA_VST3_BUNDLE));
    return loaded;
}

struct RestoreOrder : testing::Test
{
    void SetUp() override
    {
        ASSERT_NE (module().factory(), nullptr) << module().error();
    }

    // The state of a project where "Bloom Lead" was chosen from the host's
    // program list and the filter cutoff then turned. The host sends an edit
    // to both sides: the controller, and the processor in the next block.
    static juce::MemoryBlock editedBloomLead()
    {
        BareVst3Plugin plugin (module());
        EXPECT_TRUE (plugin.isValid());
        auto& controller = plugin.getController();
        const auto program = plugin.programParameterId();
        const auto cutoff = plugin.parameterId ("Filter Cutoff");
        controller.setParamNormalized (program, plugin.programValue ("Bloom Lead"));
        plugin.process();
        EXPECT_GT (std::abs (controller.getParamNormalized (cutoff) - kEditedCutoff), 0.05) << "the program's own cutoff must differ from the edit";
        controller.setParamNormalized (cutoff, kEditedCutoff);
        plugin.process ({ { cutoff, kEditedCutoff } });
        return plugin.getState();
    }

    // What the processor holds after restoring this state, as a host that
    // follows setState with setComponentState sees it.
    static std::map<ParamID, double> restoredValues (const juce::MemoryBlock& state)
    {
        BareVst3Plugin plugin (module());
        EXPECT_TRUE (plugin.setState (state));
        plugin.setControllerState (state); // JUCE's controller takes the processor's values here, and answers "not implemented"
        std::map<ParamID, double> values;
        for (const auto id : plugin.parameterIds())
            values[id] = plugin.getController().getParamNormalized (id);
        return values;
    }

    static void expectControllerHolds (BareVst3Plugin& plugin, const std::map<ParamID, double>& expected, const char* when)
    {
        int differing = 0;
        for (const auto& [id, value] : expected)
            if (std::abs (plugin.getController().getParamNormalized (id) - value) > 1e-6)
                ++differing;
        EXPECT_EQ (differing, 0) << when << ": parameters whose controller value is not the processor's";
    }

    static bool askedToRereadValues (const RecordingComponentHandler& handler)
    {
        for (const auto flags : handler.restarts)
            if ((flags & Steinberg::Vst::kParamValuesChanged) != 0)
                return true;
        return false;
    }
};
} // namespace

// Ardour reopening a session whose factory program was edited: (1) the
// program parameter set on the controller, (2) the component's setState,
// (3) on the plug-in's restart request the host copies the controller's
// values, (4) and later writes them back to the controller and, in the next
// block, to the processor. The edit must survive all four.
TEST_F (RestoreOrder, ArdoursReopeningKeepsAnEditedProgram)
{
    const auto chunk = editedBloomLead();
    const auto expected = restoredValues (chunk);

    BareVst3Plugin plugin (module());
    ASSERT_TRUE (plugin.isValid());
    auto& controller = plugin.getController();
    const auto cutoff = plugin.parameterId ("Filter Cutoff");
    plugin.process();

    controller.setParamNormalized (plugin.programParameterId(), plugin.programValue ("Bloom Lead"));  // 1
    plugin.handler().restarts.clear();
    ASSERT_TRUE (plugin.setState (chunk));                                                              // 2

    EXPECT_TRUE (askedToRereadValues (plugin.handler())) << "the host is not told the values changed";
    std::map<ParamID, double> shadow;                                                                   // 3
    for (const auto id : plugin.parameterIds())
        shadow[id] = controller.getParamNormalized (id);
    EXPECT_NEAR (shadow[cutoff], kEditedCutoff, 1e-6);
    expectControllerHolds (plugin, expected, "after setState");

    for (const auto& [id, value] : shadow)                                                              // 4
        controller.setParamNormalized (id, value);
    const auto sentOut = plugin.process (shadow);
    if (const auto out = sentOut.find (cutoff); out != sentOut.end())
        EXPECT_NEAR (out->second, kEditedCutoff, 1e-6) << "the plug-in sent the host a stale cutoff";

    EXPECT_NEAR (controller.getParamNormalized (cutoff), kEditedCutoff, 1e-6);
    EXPECT_TRUE (plugin.getState() == chunk) << "the reopened project is not the saved one";
}

// Other hosts call the same things in other orders, with or without blocks
// between them: whatever the order, the controller ends with the restored
// values and the plug-in's state is the saved one.
TEST_F (RestoreOrder, EveryOrderOfProgramAndStateEndsWithTheSavedSound)
{
    const auto chunk = editedBloomLead();
    const auto expected = restoredValues (chunk);

    using Step = std::function<void (BareVst3Plugin&)>;
    const Step program = [] (BareVst3Plugin& plugin)
    {
        plugin.getController().setParamNormalized (plugin.programParameterId(), plugin.programValue ("Bloom Lead"));
    };
    const Step state = [&chunk] (BareVst3Plugin& plugin) { EXPECT_TRUE (plugin.setState (chunk)); };
    const Step block = [] (BareVst3Plugin& plugin) { plugin.process(); };
    const Step otherProgram = [] (BareVst3Plugin& plugin)
    {
        plugin.getController().setParamNormalized (plugin.programParameterId(), plugin.programValue ("Glass Pluck"));
    };

    const std::vector<std::pair<const char*, std::vector<Step>>> orders {
        { "state only", { state } },
        { "program, block, state", { program, block, state } },
        { "state, program", { state, program } },
        { "program, state, program", { program, state, program } },
        { "another program, state", { otherProgram, state } },
        { "state, block, state", { state, block, state } },
    };
    for (const auto& [name, steps] : orders)
    {
        BareVst3Plugin plugin (module());
        ASSERT_TRUE (plugin.isValid());
        plugin.process();
        for (const auto& step : steps)
            step (plugin);
        const auto sentOut = plugin.process();
        expectControllerHolds (plugin, expected, name);
        for (const auto& [id, value] : sentOut)
            if (expected.count (id) > 0)
                EXPECT_NEAR (value, expected.at (id), 1e-6) << name << ": a stale value went out to the host, id " << id;
        EXPECT_TRUE (plugin.getState() == chunk) << name << ": the state is not the saved one";
    }
}
