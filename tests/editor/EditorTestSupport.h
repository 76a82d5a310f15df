#pragma once

// Shared by the editor tests: a processor with its editor built headless,
// and synthesised mouse events.

#include "editor/shell/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <memory>

namespace juce
{
// JUCE's own step of its message loop (the tests may not run the loop).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace plumora::test
{

// Where the editor tests save their pictures of the pages: the build's test
// folder, or the folder PLUMORA_PICTURES names (scripts/screenshots.sh
// points it at the README's pictures). Returns the file written, or an
// invalid file when it could not be written.
inline juce::File savePicture (const juce::Image& picture, const juce::String& name)
{
    const auto folder = juce::File (juce::SystemStats::getEnvironmentVariable ("PLUMORA_PICTURES", PLUMORA_TEST_PICTURES));
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! folder.isDirectory() || ! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (picture, out))
        return {};
    return file;
}

// The share of pixels two pictures of the same size show clearly differently.
inline double shareDifferent (const juce::Image& a, const juce::Image& b)
{
    int different = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            different += std::abs (p.getRed() - q.getRed()) > 8 || std::abs (p.getGreen() - q.getGreen()) > 8
                                 || std::abs (p.getBlue() - q.getBlue()) > 8
                             ? 1
                             : 0;
        }
    return static_cast<double> (different) / (a.getWidth() * a.getHeight());
}

// Delivers what waits on the message thread: asynchronous button clicks,
// messages posted from other threads.
inline void deliverPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

// Delivers messages as they come until done says so (for what another
// thread posts), or 20 s passed: far longer than anything takes with both
// cores busy, and only a failing test waits that long. True when done.
inline bool deliverMessagesUntil (const std::function<bool()>& done)
{
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    while (! done() && juce::Time::getMillisecondCounter() < end)
    {
        juce::Thread::sleep (5);
        deliverPendingMessages();
    }
    return done();
}

struct EditorFixture
{
    PlumoraAudioProcessor processor;
    std::unique_ptr<PlumoraAudioProcessorEditor> editor;

    explicit EditorFixture (int uiMode = 0)
    {
        processor.setUiMode (uiMode);
        processor.prepareToPlay (48000.0, 512);
        editor.reset (static_cast<PlumoraAudioProcessorEditor*> (processor.createEditor()));
    }

    ~EditorFixture()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
};

// A mouse event on component at position, as if the button went down at
// downPosition.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods,
                                    juce::Point<float> downPosition, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, downPosition, now, clicks, dragged);
}

} // namespace plumora::test
