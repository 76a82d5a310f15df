// MIDI learn through processBlock with real MIDI buffers: the path of a
// standalone MIDI device and of a VST3 host's controller parameters (the
// wrapper turns those into the same controller messages). Learning, moving
// with full resolution, forgetting, the controllers that keep their
// meanings, the hand-over to the host parameter, and the audio thread's rules.

#include "processor/MidiLearnSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace plumora;
using namespace plumora::test;

namespace
{
using MidiLearnThroughBlocks = LearningProcessor;
} // namespace

TEST_F (MidiLearnThroughBlocks, TheNextControllerBindsTheWaitingParameterAndTheHostRecordsItsMoves)
{
    const float before = hostValue (ParamID::filt_reso);
    learn().map().startLearning (ParamID::filt_reso);
    EXPECT_EQ (learn().map().waitingParameter(), ParamID::filt_reso);

    play ({ juce::MidiMessage::noteOn (1, 60, 0.8f), cc (21, 127) });
    EXPECT_EQ (controllerFor (ParamID::filt_reso), 21);
    EXPECT_FALSE (learn().map().waitingParameter().has_value()) << "one controller learns, then learning ends";
    EXPECT_FLOAT_EQ (engineValue (ParamID::filt_reso), 1.0f) << "the engine follows at once";
    EXPECT_FLOAT_EQ (hostValue (ParamID::filt_reso), before) << "the audio thread never writes the host parameter";

    play();
    EXPECT_FLOAT_EQ (engineValue (ParamID::filt_reso), 1.0f) << "the next block's parameter push keeps the held value";

    HostParameterWatch watch (hostParameter (ParamID::filt_reso));
    learn().handOverToHost();
    EXPECT_FLOAT_EQ (hostValue (ParamID::filt_reso), 1.0f);
    EXPECT_EQ (watch.gestureStarts, 1);
    EXPECT_EQ (watch.changes, 1);

    // Moving on keeps the touch open; resting ends it after a while.
    play ({ cc (21, 0) });
    EXPECT_FLOAT_EQ (engineValue (ParamID::filt_reso), 0.0f);
    learn().handOverToHost();
    EXPECT_FLOAT_EQ (hostValue (ParamID::filt_reso), 0.0f);
    EXPECT_EQ (watch.gestureStarts, 1);
    for (int tick = 1; tick < MidiLearn::kQuietTicksBeforeRelease; ++tick)
        learn().handOverToHost();
    EXPECT_EQ (watch.gestureEnds, 0) << "released too soon";
    learn().handOverToHost();
    EXPECT_EQ (watch.gestureEnds, 1);
    EXPECT_EQ (watch.changes, 2);

    // Handed over, the host's value (automation, the editor) counts again.
    hostParameter (ParamID::filt_reso).setValueNotifyingHost (0.25f);
    play();
    EXPECT_FLOAT_EQ (engineValue (ParamID::filt_reso), 0.25f);
}

TEST_F (MidiLearnThroughBlocks, AControllerMovesSeveralParametersAParameterFollowsOneAndForgettingFreesIt)
{
    learnFrom (ParamID::filt_reso, 21);
    learnFrom (ParamID::chorus_mix, 21);
    learnFrom (ParamID::reverb_mix, 22);
    play ({ cc (21, 127), cc (22, 0) });
    EXPECT_FLOAT_EQ (engineValue (ParamID::filt_reso), 1.0f);
    EXPECT_FLOAT_EQ (engineValue (ParamID::chorus_mix), 1.0f);
    EXPECT_FLOAT_EQ (engineValue (ParamID::reverb_mix), 0.0f);

    // Learning again moves the parameter to the new controller.
    learnFrom (ParamID::filt_reso, 22, 0);
    play ({ cc (21, 127) });
    EXPECT_FLOAT_EQ (engineValue (ParamID::filt_reso), 0.0f) << "its old controller still moves it";
    EXPECT_FLOAT_EQ (engineValue (ParamID::chorus_mix), 1.0f);

    learn().map().forget (ParamID::chorus_mix);
    play ({ cc (21, 0) });
    EXPECT_FLOAT_EQ (engineValue (ParamID::chorus_mix), 1.0f) << "a forgotten controller still moves it";
    EXPECT_EQ (learn().map().mappings(), (MidiMappings { { ParamID::filt_reso, 22 }, { ParamID::reverb_mix, 22 } }));

    // A learn cancelled before the controller moves binds nothing.
    learn().map().startLearning (ParamID::chorus_mix);
    learn().map().cancelLearning();
    play ({ cc (30, 127) });
    EXPECT_EQ (controllerFor (ParamID::chorus_mix), MidiControllerMap::kNone);
}

// Pitch bend, the mod wheel (with its fine half, CC 33) and sustain keep
// their meanings: moving them while a parameter waits learns nothing, and
// they cannot be mapped any other way. Channel mode messages neither.
TEST_F (MidiLearnThroughBlocks, TheFixedControllersAreNeverLearnedAndKeepTheirMeanings)
{
    const std::vector<std::pair<const char*, juce::MidiMessage>> refused {
        { "pitch bend", juce::MidiMessage::pitchWheel (1, 12000) },
        { "mod wheel", cc (1, 100) },
        { "mod wheel, fine half", cc (33, 50) },
        { "sustain", cc (64, 127) },
        { "all notes off", cc (123, 0) },
        { "reset all controllers", cc (121, 0) },
        { "channel pressure", juce::MidiMessage::channelPressureChange (1, 90) },
        { "program change", juce::MidiMessage::programChange (1, 5) },
    };
    learn().map().startLearning (ParamID::filt_reso);
    for (const auto& [name, message] : refused)
    {
        play ({ message });
        EXPECT_EQ (learn().map().waitingParameter(), ParamID::filt_reso) << name << " ended the learn";
        EXPECT_EQ (controllerFor (ParamID::filt_reso), MidiControllerMap::kNone) << name << " was learned";
    }
    for (const int fixed : { 1, 33, 64, 120, 127, 128, -1 })
    {
        learn().map().assign (ParamID::chorus_mix, fixed);
        EXPECT_EQ (controllerFor (ParamID::chorus_mix), MidiControllerMap::kNone) << "controller " << fixed;
    }

    // They still do their own work: the wheel moves the engine's mod wheel
    // source, the pedal holds a released note.
    play ({ cc (1, 127), juce::MidiMessage::noteOn (1, 60, 0.9f), cc (64, 127) });
    play ({ juce::MidiMessage::noteOff (1, 60) });
    EXPECT_EQ (processor.engine().activeVoiceCount(), 1) << "sustain stopped holding the note";

    play ({ cc (74, 64) });
    EXPECT_EQ (controllerFor (ParamID::filt_reso), 74) << "the first learnable controller binds";
}

// Controllers 0 ... 31 send their coarse half; a 14-bit controller then
// sends its fine half on 32 ... 63. Coarse alone: 128 steps over the whole
// travel. Once a fine half came: 16384.
TEST_F (MidiLearnThroughBlocks, FourteenBitPairsMoveWithFullResolutionAndCoarseOnlyControllersReachBothEnds)
{
    learnFrom (ParamID::filt_reso, 7);
    learnFrom (ParamID::chorus_mix, 70);

    struct Case
    {
        const char* what;
        std::initializer_list<juce::MidiMessage> messages;
        ParamID parameter;
        double expected;
    };
    const Case cases[] = {
        { "coarse only, top", { cc (7, 127) }, ParamID::filt_reso, 1.0 },
        { "coarse only, middle", { cc (7, 64) }, ParamID::filt_reso, 64.0 / 127.0 },
        { "a pair", { cc (7, 100), cc (39, 37) }, ParamID::filt_reso, (100 * 128 + 37) / 16383.0 },
        { "a pair, top", { cc (7, 127), cc (39, 127) }, ParamID::filt_reso, 1.0 },
        { "a pair, bottom", { cc (7, 0), cc (39, 0) }, ParamID::filt_reso, 0.0 },
        { "the fine half alone refines the last coarse half", { cc (39, 1) }, ParamID::filt_reso, 1 / 16383.0 },
        { "a new coarse half starts its fine half at 0", { cc (7, 64) }, ParamID::filt_reso, 64 * 128 / 16383.0 },
        { "a 7-bit controller above 63, top", { cc (70, 127) }, ParamID::chorus_mix, 1.0 },
        { "a 7-bit controller above 63, one step", { cc (70, 1) }, ParamID::chorus_mix, 1.0 / 127.0 },
        { "any channel", { cc (70, 127, 16) }, ParamID::chorus_mix, 1.0 },
    };
    for (const auto& c : cases)
    {
        play (c.messages);
        EXPECT_NEAR (engineValue (c.parameter), c.expected, 1.0e-6) << c.what;
        learn().handOverToHost();
        EXPECT_NEAR (hostValue (c.parameter), c.expected, 1.0e-6) << c.what << ": the host parameter";
    }
    EXPECT_FLOAT_EQ (engineValue (ParamID::chorus_mix), 1.0f) << "controller 39 moves only its pair's parameters";

    // Learning a controller anew starts it coarse again: a 7-bit device on
    // the same number reaches its top.
    learnFrom (ParamID::filt_reso, 7, 127);
    EXPECT_FLOAT_EQ (engineValue (ParamID::filt_reso), 1.0f);
}

// A controller travels as the parameter's knob turns: logarithmically over
// a cutoff's decades, in steps for a stepped parameter.
TEST_F (MidiLearnThroughBlocks, ControllersTravelAsTheKnobsTurn)
{
    learnFrom (ParamID::filt_cutoff, 74);
    learnFrom (ParamID::filt_type, 75);
    play ({ cc (74, 64), cc (75, 60) });
    EXPECT_NEAR (engineValue (ParamID::filt_cutoff), 20.0 * std::pow (1000.0, 64.0 / 127.0), 0.01);
    EXPECT_FLOAT_EQ (engineValue (ParamID::filt_type), 4.0f) << "60/127 of 0 ... 8, to the nearest step";
    play ({ cc (74, 127), cc (75, 127) });
    EXPECT_FLOAT_EQ (engineValue (ParamID::filt_cutoff), 20000.0f);
    EXPECT_FLOAT_EQ (engineValue (ParamID::filt_type), 8.0f);
    learn().handOverToHost();
    EXPECT_FLOAT_EQ (hostValue (ParamID::filt_cutoff), 20000.0f);
    EXPECT_FLOAT_EQ (hostValue (ParamID::filt_type), 8.0f);
}

// Measured: with learned controllers (one a 14-bit pair) sweeping in every
// block and notes playing, processBlock allocates nothing and takes no lock
// beyond the on-screen keyboard's one per block. The message thread hands
// over between blocks, outside the count.
TEST_F (MidiLearnThroughBlocks, LearnedControllersNeitherAllocateNorLockOnTheAudioThread)
{
    learnFrom (ParamID::filt_cutoff, 12);
    learnFrom (ParamID::filt_reso, 12);
    learnFrom (ParamID::reverb_mix, 80);
    play ({ juce::MidiMessage::noteOn (1, 48, 0.8f), juce::MidiMessage::noteOn (1, 55, 0.8f) });

    std::size_t allocations = 0, locks = 0;
    constexpr int kBlocks = 200;
    for (int block = 0; block < kBlocks; ++block)
    {
        juce::MidiBuffer midi;
        for (int step = 0; step < 16; ++step)
        {
            const int position = step * 16;
            const int sweep = (block * 16 + step) % 16384;
            midi.addEvent (cc (12, sweep >> 7), position);
            midi.addEvent (cc (44, sweep & 0x7f), position);
            midi.addEvent (cc (80, (block + step) % 128), position + 1);
        }
        if (block % 50 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60 + block / 50, 0.7f), 3);
        {
            ScopedAllocationCounter counted;
            ScopedLockCounter lockCount;
            processor.processBlock (buffer, midi);
            allocations += counted.count();
            locks += lockCount.count();
        }
        if (block % 4 == 3)
            learn().handOverToHost();
    }
    EXPECT_EQ (allocations, 0u);
    if (ScopedLockCounter::isAvailable())
    {
        EXPECT_LE (locks, static_cast<std::size_t> (kBlocks)) << "only the on-screen keyboard's lock, once per block";
    }
    EXPECT_GT (buffer.getMagnitude (0, kBlock), 0.0f);
    for (int i = 0; i < kBlock; ++i)
        ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
}
