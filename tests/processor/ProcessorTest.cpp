/*
 * Drives a PlumoraAudioProcessor the way a host would: buses and programs, MIDI through
 * processBlock, parameters reaching the engine, tempo from a play head, tail length, state save
 * and restore, CPU load and the editor. Each test gets a fresh ProcessorFixture. Its constructor
 * loads an Init preset and then calls prepareToPlay, so blocks can be processed at once. The
 * fixture's helpers turn lists of MIDI messages into timed buffers, set parameters in plain units
 * through the host path, read raw values back and save state chunks. Tests then read the results
 * from the engine the processor owns.
 */
#include "processor/PluginProcessor.h"
#include "support/AllocationCounter.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plumora;

namespace
{
// Sample rate and block size passed to prepareToPlay; the buffer below is sized to the same block.
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

class FixedPlayHead : public juce::AudioPlayHead
{
public:
    // Returns whatever position a test stores, including an empty Optional, so the processor's
    // handling of missing or partial play-head data can be driven directly.
    juce::Optional<PositionInfo> position;
    juce::Optional<PositionInfo> getPosition() const override { return position; }
};

struct ProcessorFixture : testing::Test
{
    PlumoraAudioProcessor processor;
    // Two channels to match the stereo output bus; processBlock writes into this buffer on each
    // call.
    juce::AudioBuffer<float> buffer { 2, kBlock };

    // The processor starts as the factory preset "First Light"; these tests
    // are about the processor itself and start from the catalogue defaults
    // (and the engine's own start-up tables).
    ProcessorFixture()
    {
        // Its name "Init" is what getCurrentPresetName reports afterwards, which the program and
        // state tests check.
        PresetDocument defaults;
        defaults.name = "Init";
        defaults.wavetable1 = "factory:analog_stack";
        defaults.wavetable2 = "factory:saw";
        processor.presets().loadPreset (defaults);
        processor.prepareToPlay (kRate, kBlock);
    }

    void process (juce::MidiBuffer midi = {})
    {
        processor.processBlock (buffer, midi);
    }

    void process (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer midi;
        // Events are spaced 50 samples apart in list order. Up to six messages (positions 0 to
        // 250) fit inside one 256-sample block and are handled in that order.
        int position = 0;
        for (const auto& message : messages)
            midi.addEvent (message, position++ * 50);
        process (midi);
    }

    // Voices in pool order; the tests expect the first note in a fresh fixture to take slot 0 and
    // the next note slot 1.
    const Voice& voice (int i) { return processor.engine().voicePool()[i]; }

    void setParameter (const char* id, float plainValue)
    {
        auto* parameter = processor.parameters().getParameter (id);
        // convertTo0to1 maps the plain value into the normalised range, and setValueNotifyingHost
        // takes the same path as an automation or GUI change.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Reads the processor's atomic value for the parameter, in plain units.
    float parameter (const char* id) { return processor.parameters().getRawParameterValue (id)->load(); }

    juce::MemoryBlock saveState()
    {
        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        return chunk;
    }
};
} // namespace

TEST_F (ProcessorFixture, IdentityAndBusesAreThoseOfASynth)
{
    EXPECT_EQ (processor.getName(), "Plumora");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // A synth has no input channels and one stereo output bus; mono and 5.1 output layouts are
    // refused.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");

    auto layout = processor.getBusesLayout();
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::create5point1();
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout));
}

TEST_F (ProcessorFixture, ProgramsAreTheFactoryListAndIndicesOutsideItAreIgnored)
{
    const auto& factory = processor.presets().getFactoryPresets();
    ASSERT_FALSE (factory.empty());
    const int count = static_cast<int> (factory.size());
    EXPECT_EQ (processor.getNumPrograms(), count);
    EXPECT_EQ (processor.getProgramName (0), factory.front().name);
    // Names for indices outside 0 to count-1 come back empty.
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getProgramName (count), "");
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_EQ (processor.getProgramName (processor.getCurrentProgram()), "First Light")
        << "a preset outside the factory list keeps the program the host last saw";

    // One past the end and -1 are both ignored, so the preset name and the cutoff keep their Init
    // values.
    processor.setCurrentProgram (count);
    processor.setCurrentProgram (-1);
    EXPECT_EQ (processor.getCurrentPresetName(), "Init") << "out-of-range programs load nothing";
    EXPECT_EQ (parameter ("filt_cutoff"), parameterSpec (ParamID::filt_cutoff).defaultValue);

    processor.setCurrentProgram (count - 1);
    EXPECT_EQ (processor.getCurrentPresetName(), factory.back().name);
    EXPECT_EQ (processor.getCurrentProgram(), count - 1);
}

TEST_F (ProcessorFixture, NoteOnAndOffReachTheEngineWithVelocityScaled)
{
    // Velocity 127 gives 1.0 and velocity 64 gives 64/127, about 0.504. The second note keeps its
    // channel, 3.
    process ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), juce::MidiMessage::noteOn (3, 64, (juce::uint8) 64) });
    EXPECT_EQ (voice (0).note(), 60);
    EXPECT_FLOAT_EQ (voice (0).velocity(), 1.0f);
    EXPECT_EQ (voice (1).note(), 64);
    EXPECT_EQ (voice (1).channel(), 3);
    EXPECT_FLOAT_EQ (voice (1).velocity(), 64.0f / 127.0f);

    // Note on with velocity 0 is a note off; a note off's own velocity does not matter.
    process ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0), juce::MidiMessage::noteOff (3, 64, (juce::uint8) 99) });
    EXPECT_EQ (voice (0).state(), Voice::Release);
    EXPECT_EQ (voice (1).state(), Voice::Release);
}

TEST_F (ProcessorFixture, PitchWheelCentreAndExtremes)
{
    const auto bendAfter = [this] (int wheel)
    {
        // Each call sends one pitch-wheel message through a block and reads the engine's bend.
        process ({ juce::MidiMessage::pitchWheel (1, wheel) });
        return processor.engine().globalSources().pitchBend;
    };

    // The 14-bit wheel maps as (wheel - 8192) / 8192. 0x2000 gives 0, 0 gives -1, and 0x3fff
    // (16383) gives 8191/8192, just short of +1.
    EXPECT_EQ (bendAfter (0x2000), 0.0f);
    EXPECT_EQ (bendAfter (0), -1.0f);
    EXPECT_EQ (bendAfter (0x3fff), 8191.0f / 8192.0f);
}

TEST_F (ProcessorFixture, ControllersAndPressureAreScaledToUnitRange)
{
    process ({ juce::MidiMessage::noteOn (1, 60, 0.5f) });
    // Controller 1 at 127 gives a mod wheel of 1.0, here on channel 2. Channel pressure 64 gives
    // 64/127. Polyphonic aftertouch for note 60 reaches the voice holding it, even though it is
    // sent on channel 9 and the note was played on channel 1.
    process ({ juce::MidiMessage::controllerEvent (2, 1, 127),
               juce::MidiMessage::channelPressureChange (1, 64),
               juce::MidiMessage::aftertouchChange (9, 60, 127),
               juce::MidiMessage::programChange (1, 5) });

    const auto sources = processor.engine().globalSources();
    EXPECT_EQ (sources.modWheel, 1.0f);
    EXPECT_FLOAT_EQ (sources.channelPressure, 64.0f / 127.0f);
    EXPECT_EQ (voice (0).expression.polyPressure, 1.0f);
}

TEST_F (ProcessorFixture, MalformedMidiBytesAreIgnored)
{
    juce::MidiBuffer midi;
    // A note-on missing its velocity, data bytes with no status byte, and the sysex bytes; none of
    // them may start a voice.
    const juce::uint8 truncatedNoteOn[] = { 0x90, 60 };
    const juce::uint8 dataWithoutStatus[] = { 0x3c, 0x40, 0x40 };
    const juce::uint8 sysex[] = { 0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7 };
    midi.addEvent (truncatedNoteOn, 2, 0);
    midi.addEvent (dataWithoutStatus, 3, 1);
    midi.addEvent (sysex, 6, 2);
    process (midi);

    EXPECT_EQ (processor.engine().activeVoiceCount(), 0);
}

TEST_F (ProcessorFixture, ParametersArePushedIntoTheEngineEveryBlock)
{
    // These are set through the host path only, so the engine sees them after the next
    // processBlock.
    setParameter ("filt_cutoff", 1234.0f);
    setParameter ("voice_mode", 1.0f);
    process();
    EXPECT_NEAR (processor.engine().parameterValue (ParamID::filt_cutoff), 1234.0f, 0.01f);
    EXPECT_EQ (processor.engine().parameterValue (ParamID::voice_mode), 1.0f);

    // A target set directly on the engine is overwritten by the next push.
    processor.engine().setParameter (ParamID::filt_cutoff, 300.0f);
    // The per-block push replaces the engine's 300 with the parameter's 1234.
    process();
    EXPECT_NEAR (processor.engine().parameterValue (ParamID::filt_cutoff), 1234.0f, 0.01f);
}

// A host (or the renderer) may ask for the tail right after a sound changed,
// before any block has passed it to the engine: it is the new sound's.
TEST_F (ProcessorFixture, TheTailIsTheCurrentSoundsBeforeAnyBlock)
{
    setParameter ("reverb_bypass", 0.0f);
    setParameter ("reverb_mix", 0.3f);
    setParameter ("reverb_size", 1.0f);
    EXPECT_NEAR (processor.getTailLengthSeconds(), 6.0, 1e-3); // 5.5 s a unit of size, plus 0.5

    // With both delay and reverb bypassed, the expected tail equals the 2 s amp release.
    setParameter ("reverb_bypass", 1.0f);
    setParameter ("delay_bypass", 1.0f);
    setParameter ("amp_release", 2.0f);
    EXPECT_NEAR (processor.getTailLengthSeconds(), 2.0, 1e-3);
}

TEST_F (ProcessorFixture, HostTempoFollowsThePlayHeadAndIgnoresUnusableValues)
{
    FixedPlayHead playHead;
    // Tempo is read through this play head during each block. The pointer is cleared at the end of
    // the test, before playHead goes out of scope.
    processor.setPlayHead (&playHead);

    juce::AudioPlayHead::PositionInfo info;
    info.setBpm (93.0);
    playHead.position = info;
    process();
    EXPECT_EQ (processor.engine().tempo(), 93.0);

    // Zero, negative and NaN tempos are each skipped, so the last usable 93 bpm stays.
    for (const double unusable : { 0.0, -20.0, std::nan ("") })
    {
        info.setBpm (unusable);
        playHead.position = info;
        process();
        EXPECT_EQ (processor.engine().tempo(), 93.0) << unusable;
    }

    // A position that carries no tempo changes nothing.
    playHead.position = juce::AudioPlayHead::PositionInfo();
    process();
    EXPECT_EQ (processor.engine().tempo(), 93.0);

    // No position at all changes nothing.
    info.setBpm (140.0);
    playHead.position = info;
    process();
    // An empty Optional: the 140 bpm read in the block before remains.
    playHead.position = {};
    process();
    EXPECT_EQ (processor.engine().tempo(), 140.0);

    processor.setPlayHead (nullptr);
}

TEST_F (ProcessorFixture, OnScreenKeyboardNotesArePlayed)
{
    // Notes pressed on the keyboard state are played on the next block. Velocity 0.8 becomes a
    // 7-bit value: round(101.6) = 102, so 102/127.
    processor.keyboardState().noteOn (1, 72, 0.8f);
    process();
    EXPECT_EQ (voice (0).note(), 72);
    EXPECT_FLOAT_EQ (voice (0).velocity(), std::round (0.8f * 127.0f) / 127.0f);
}

TEST_F (ProcessorFixture, ANoteSoundsAtItsPitchAndStopsAfterItsRelease)
{
    // One unison voice and no drift give a single steady pitch, so the spectrum measure finds 440
    // Hz for note 69.
    setParameter ("osc1_unison", 1.0f);
    setParameter ("osc1_drift_amt", 0.0f);
    for (const char* effect : { "chorus_bypass", "delay_bypass", "reverb_bypass" })
        setParameter (effect, 1.0f); // no effect tails after the note
    process ({ juce::MidiMessage::noteOn (1, 69, 1.0f) });
    std::vector<float> left;
    // 128 blocks of 256 samples is 32768 samples, about 0.68 s at 48 kHz, collected from the left
    // channel.
    for (int block = 0; block < 128; ++block)
    {
        process();
        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + kBlock);
    }
    EXPECT_NEAR (test::dominantFrequency (left, kRate), 440.0, 1.0);
    EXPECT_GT (test::rms (left), 0.01);

    process ({ juce::MidiMessage::noteOff (1, 69) });
    for (int block = 0; block < 400; ++block) // release 0.5 s ends within about a second
        process();
    // After the release the block is exactly silent and no voice is still active.
    EXPECT_EQ (buffer.getMagnitude (0, 0, kBlock), 0.0f);
    EXPECT_EQ (processor.engine().activeVoiceCount(), 0);
}

TEST_F (ProcessorFixture, BlocksLongerThanPreparedAreRenderedSafely)
{
    // Five prepared blocks plus 3 samples. The 3-sample remainder must carry sound, every sample
    // must be finite, and the note must still be held afterwards.
    juce::AudioBuffer<float> longBuffer (2, kBlock * 5 + 3);
    longBuffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    processor.processBlock (longBuffer, midi);
    EXPECT_GT (longBuffer.getMagnitude (0, kBlock * 5, 3), 0.0f) << "the last piece is rendered too";
    for (int i = 0; i < longBuffer.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (longBuffer.getSample (0, i)));
    EXPECT_EQ (processor.engine().activeVoiceCount(), 1);
}

TEST_F (ProcessorFixture, ProcessBlockDoesNotAllocate)
{
    process ({ juce::MidiMessage::noteOn (1, 40, 1.0f) }); // warm-up
    juce::MidiBuffer midi;
    // Forty note-ons spread over all 16 channels, then their note-offs, a controller 64 at 127 and
    // a pitch bend; the same buffer is replayed for 20 blocks.
    for (int note = 0; note < 40; ++note)
        midi.addEvent (juce::MidiMessage::noteOn (1 + note % 16, 40 + note, 0.7f), note);
    for (int note = 0; note < 40; ++note)
        midi.addEvent (juce::MidiMessage::noteOff (1 + note % 16, 40 + note), 100 + note);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 200);
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 100), 201);

    // Counts heap allocations made while this object lives; the warm-up block above runs before
    // counting starts.
    test::ScopedAllocationCounter allocations;
    for (int block = 0; block < 20; ++block)
        processor.processBlock (buffer, midi);
    EXPECT_EQ (allocations.count(), 0u);
}

TEST_F (ProcessorFixture, StateRoundTripRestoresParametersModeAndPresetName)
{
    setParameter ("filt_cutoff", 777.0f);
    setParameter ("arp_pattern", 5.0f);
    processor.setUiMode (1);
    // A name beyond plain ASCII, up to a character past 16 bits, as users type them.
    const auto name = juce::String::fromUTF8 ("My Sound \xc3\xa9 \xf0\x9f\x8e\xb9");
    processor.setCurrentPresetName (name);
    const auto chunk = saveState();

    // The chunk is XML inside JUCE's binary wrapper. Its root is PARAMETERS, with uiMode and
    // presetName as attributes and one PARAM child per catalogue row.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PARAMETERS"));
    EXPECT_EQ (xml->getIntAttribute ("uiMode"), 1);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), name);
    int parameterElements = 0;
    for (const auto* child : xml->getChildIterator())
        parameterElements += child->hasTagName ("PARAM") ? 1 : 0;
    EXPECT_EQ (parameterElements, kNumParameters);

    // A fresh processor that was never prepared restores all three: parameters, UI mode and the
    // non-ASCII name.
    PlumoraAudioProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_NEAR (restored.parameters().getRawParameterValue ("filt_cutoff")->load(), 777.0f, 0.01f);
    EXPECT_EQ (restored.parameters().getRawParameterValue ("arp_pattern")->load(), 5.0f);
    EXPECT_EQ (restored.uiMode(), 1);
    EXPECT_EQ (restored.getCurrentPresetName(), name);
}

TEST_F (ProcessorFixture, StateSavedUnderInitOrWithoutANameStillRestoresTheSound)
{
    // A sound made from the initial patch is the user's work too: it must come back.
    for (const char* name : { "Init", "" })
    {
        // For both names, restoring over a processor named "Other" brings back the resonance and
        // reports the name as "Init".
        setParameter ("filt_reso", 0.6f);
        processor.setCurrentPresetName (name);
        const auto chunk = saveState();

        PlumoraAudioProcessor restored;
        restored.setCurrentPresetName ("Other");
        restored.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_NEAR (restored.parameters().getRawParameterValue ("filt_reso")->load(), 0.6f, 1e-6f) << name;
        EXPECT_EQ (restored.getCurrentPresetName(), "Init") << name;
    }
}

TEST_F (ProcessorFixture, UnusableStateChunksChangeNothing)
{
    setParameter ("filt_cutoff", 900.0f);
    processor.setUiMode (1);
    processor.setCurrentPresetName ("Kept");
    const auto before = saveState();

    // Four chunks that must be refused: an XML root with the wrong tag, the first half of a good
    // chunk, 4096 arbitrary bytes, and XML text without the binary wrapper.
    juce::MemoryBlock wrongRoot;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("SOMETHING"), wrongRoot);

    juce::MemoryBlock truncated (before);
    truncated.setSize (before.getSize() / 2);

    juce::MemoryBlock garbage;
    for (int i = 0; i < 4096; ++i)
        garbage.append (&i, 1);

    juce::MemoryBlock plainXmlText;
    plainXmlText.append ("<PARAMETERS presetName=\"x\"/>", 28);

    for (const auto* chunk : { &wrongRoot, &truncated, &garbage, &plainXmlText })
    {
        processor.setStateInformation (chunk->getData(), (int) chunk->getSize());
        // Comparing whole saved chunks shows that parameters, mode and name all stayed as they
        // were.
        EXPECT_EQ (saveState(), before);
    }
    // A null pointer with size zero, and a negative size, are ignored as well.
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (before.getData(), -4);
    EXPECT_EQ (saveState(), before);
}

TEST_F (ProcessorFixture, BadValuesInsideAChunkKeepTheCurrentValues)
{
    setParameter ("filt_cutoff", 900.0f);
    setParameter ("filt_reso", 0.25f);

    // A hand-made chunk holding a text value and a NaN value for two parameters, an out-of-range
    // drive value and an unknown id.
    juce::XmlElement xml ("PARAMETERS");
    xml.setAttribute ("presetName", "Edited");
    auto* cutoff = xml.createNewChildElement ("PARAM");
    cutoff->setAttribute ("id", "filt_cutoff");
    cutoff->setAttribute ("value", "not a number");
    auto* reso = xml.createNewChildElement ("PARAM");
    reso->setAttribute ("id", "filt_reso");
    reso->setAttribute ("value", "nan");
    auto* drive = xml.createNewChildElement ("PARAM");
    drive->setAttribute ("id", "filt_drive");
    drive->setAttribute ("value", 5.0); // out of range: clamped by the parameter
    auto* unknown = xml.createNewChildElement ("PARAM");
    unknown->setAttribute ("id", "no_such_parameter");
    unknown->setAttribute ("value", 1.0);

    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (xml, chunk);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_NEAR (parameter ("filt_cutoff"), 900.0f, 0.01f);
    EXPECT_NEAR (parameter ("filt_reso"), 0.25f, 1e-6f);
    // 5.0 for filt_drive comes out as 1.0, the top of its range, and the engine gets the same
    // value on the next block.
    EXPECT_EQ (parameter ("filt_drive"), 1.0f);
    // The rest of the chunk still applies, so its preset name is taken.
    EXPECT_EQ (processor.getCurrentPresetName(), "Edited");
    process();
    EXPECT_EQ (processor.engine().parameterValue (ParamID::filt_drive), 1.0f);
}

TEST_F (ProcessorFixture, TailLengthFollowsTheEngineAndNeverExceedsFifteenSeconds)
{
    setParameter ("reverb_bypass", 1.0f);
    setParameter ("delay_feedback", 0.5f);
    process();
    // With reverb bypassed the tail comes from the delay. Repeats fall by the feedback each time,
    // so reaching -60 dB takes -3/log10(feedback) repeats. At feedback 0.5 that is about 9.97
    // repeats, times 0.4 gives about 3.99 s.
    EXPECT_NEAR (processor.getTailLengthSeconds(), -3.0 / std::log10 (0.5) * 0.4, 1e-4);

    setParameter ("delay_feedback", 0.95f);
    setParameter ("delay_time_l", 2.0f);
    process();
    // A feedback of 0.95 with a 2 s delay time gives a far longer tail, which is capped at 15
    // seconds.
    EXPECT_EQ (processor.getTailLengthSeconds(), 15.0);
}

TEST_F (ProcessorFixture, CpuLoadIsMeasuredPerBlock)
{
    // Zero before any block has been timed. After one block with a sounding note it is positive
    // and finite.
    EXPECT_EQ (processor.cpuLoadPercent(), 0.0f);
    process ({ juce::MidiMessage::noteOn (1, 60, 1.0f) });
    EXPECT_GT (processor.cpuLoadPercent(), 0.0f);
    EXPECT_TRUE (std::isfinite (processor.cpuLoadPercent()));
}

TEST_F (ProcessorFixture, GenericEditorOpensHeadless)
{
    // createEditorIfNeeded hands back the processor's editor. editorBeingDeleted is called before
    // the unique_ptr deletes it, so the processor drops its reference first.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_GT (editor->getWidth(), 0);
    processor.editorBeingDeleted (editor.get());
}
