/*
 * Gives each renderer test a freshly named temporary folder holding a preset, deleted again when
 * the test ends. Tests call run to execute the render command in process, capturing its exit
 * status and both output streams as strings. writeMidi creates MIDI inputs in that folder, and
 * readWav reads the written WAV back.
 */
#pragma once

// What the renderer's tests share: a temporary folder with a preset, the
// command run in process, MIDI files written and WAVs read back.

#include "RenderCommand.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <gtest/gtest.h>

#include <sstream>

namespace plumora::test
{

struct Command
{
    // The value runRenderCommand returns.
    int status;
    std::string out, err;
};

struct RendererFixture : testing::Test
{
    // The name is one not yet used in the temporary directory, so fixtures there do not share a
    // folder.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("plumora-render", "", false);
    juce::File preset = folder.getChildFile ("test.pmpreset");

    RendererFixture()
    {
        folder.createDirectory();
        // Release checks in the renderer tests count on the 0.1 s amp_release set here.
        preset.replaceWithText (R"({"name": "Render Test", "scope": "complete", "parameters": {"osc1_unison": 2, "amp_release": 0.1, "reverb_bypass": 1, "delay_bypass": 1}})");
    }
    ~RendererFixture() override { folder.deleteRecursively(); }

    Command run (juce::StringArray arguments)
    {
        std::ostringstream out, err;
        const int status = render::runRenderCommand (arguments, out, err, false);
        return { status, out.str(), err.str() };
    }

    juce::String path (const char* name) { return folder.getChildFile (name).getFullPathName(); }

    // One track as a MIDI file (960 ticks a quarter note) in the folder.
    juce::File writeMidi (const juce::MidiMessageSequence& track, const char* name)
    {
        juce::MidiFile midi;
        midi.setTicksPerQuarterNote (960);
        midi.addTrack (track);
        const auto file = folder.getChildFile (name);
        juce::FileOutputStream stream (file);
        // A failed write is recorded as a test failure without stopping the test.
        EXPECT_TRUE (midi.writeTo (stream, 1));
        return file;
    }

    static std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        // The reader takes ownership of the released stream and deletes it.
        return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
    }

    static juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        auto reader = openWav (file);
        // Always two channels, as long as the file.
        juce::AudioBuffer<float> audio (2, static_cast<int> (reader->lengthInSamples));
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }
};

} // namespace plumora::test
