// A host saves and restores the project from a thread of its own while the
// editor edits on the message thread and the audio thread plays: built with
// ThreadSanitizer (scripts/test-tsan.sh) this shows the instance's state is
// safe to save and restore from any thread but the audio thread; in a normal
// build it checks that every chunk saved meanwhile restores.

#include "dsp/FactoryWavetables.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace plumora;

namespace
{
juce::MemoryBlock stateOf (PlumoraAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}
} // namespace

TEST (StateThreads, AHostSavesAndRestoresFromItsOwnThreadWhileTheEditorEdits)
{
    PlumoraAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    const TuningFiles nineteen { "19-EDO\n1\n63.157895\n", "19edo.scl", "", "" };
    ASSERT_EQ (processor.tuning().apply (nineteen), "");
    const auto tuned = stateOf (processor);
    processor.tuning().reset();
    const auto plain = stateOf (processor);
    const auto saw = makeFactoryWavetable ("factory:saw"), vocal = makeFactoryWavetable ("factory:vocal");

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, restores { 0 }, unreadable { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int block = 0; running.load(); ++block)
        {
            juce::MidiBuffer midi;
            midi.addEvent (block % 4 == 0 ? juce::MidiMessage::noteOn (1, 48 + block % 24, 0.8f)
                                          : juce::MidiMessage::noteOff (1, 48 + (block - 2) % 24),
                           0);
            processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    std::thread host ([&]
    {
        for (int round = 0; running.load(); ++round)
        {
            const auto saved = stateOf (processor);
            if (juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize())) == nullptr)
                unreadable.fetch_add (1);
            const auto& restore = round % 3 == 0 ? saved : (round % 3 == 1 ? tuned : plain);
            processor.setStateInformation (restore.getData(), static_cast<int> (restore.getSize()));
            restores.fetch_add (1);
        }
    });

    // The editor's side: tuning, tables, routings, the pages' choices and
    // the names it shows, while the host works.
    auto& history = processor.editHistory();
    for (int edit = 0; edit < 400 || restores.load() < 50 || blocks.load() < 100; ++edit)
    {
        switch (edit % 6)
        {
            case 0: processor.tuning().apply (edit % 12 == 0 ? nineteen : TuningFiles {}); break;
            case 1: processor.engine().setWavetable (1, edit % 12 == 1 ? saw : vocal, edit % 12 == 1 ? "factory:saw" : "factory:vocal"); break;
            case 2: processor.engine().modMatrix().addRouting (ModSourceID::lfo1, index (ParamID::filt_cutoff), 0.3f, ModScope::global, false); break;
            case 3: processor.engine().modMatrix().replaceRoutings ({}); break;
            case 4:
                processor.pageChoices().setMorphPosition (static_cast<float> (edit % 10) / 10.0f);
                processor.pageChoices().keepShown (std::make_shared<SimplePageChoices> (SimpleMeta {}, nullptr));
                break;
            default:
                history.beginEdit ("Edit");
                history.endEdit();
                EXPECT_FALSE (processor.tuning().displayName().empty());
                EXPECT_FALSE (processor.getCurrentPresetName().isEmpty());
                history.catchUpWithHost();
                break;
        }
        std::this_thread::yield();
    }
    running = false;
    host.join();
    audio.join();
    EXPECT_EQ (unreadable.load(), 0);

    // What the instance holds at the end saves and restores as a whole.
    PlumoraAudioProcessor reopened;
    const auto last = stateOf (processor);
    reopened.setStateInformation (last.getData(), static_cast<int> (last.getSize()));
    EXPECT_EQ (reopened.tuning().files(), processor.tuning().files());
    EXPECT_EQ (reopened.engine().wavetableId (1), processor.engine().wavetableId (1));
}
