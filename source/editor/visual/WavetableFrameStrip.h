#pragma once

#include "editor/shell/EditorContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

namespace plumora
{

// The shown oscillator's wavetable as a stack of its frames, with the
// current position, the unison spread and a preview of the current frame;
// a click or drag on the stack sets the position. A WAV file dropped on it
// becomes the oscillator's table (onFileDropped); while one is being read
// the strip says so.
class WavetableFrameStrip : public juce::Component,
                            public juce::FileDragAndDropTarget
{
public:
    explicit WavetableFrameStrip (EditorContext& context);

    // 0 shows oscillator 1, 1 oscillator 2.
    void showOscillator (int oscillator);
    int shownOscillator() const noexcept { return slot; }

    struct Display
    {
        float position = 0.0f;
        int unison = 1;
        float detune = 0.0f, drift = 0.0f, level = 1.0f, pan = 0.0f;
        bool importing = false; // a file is being read into the shown oscillator's table
        bool operator== (const Display& o) const noexcept
        {
            return position == o.position && unison == o.unison && detune == o.detune && drift == o.drift && level == o.level && pan == o.pan
                   && importing == o.importing;
        }
    };
    // What the engine plays now; the strip repaints when it changed or the
    // engine was handed another table (whose frames it then draws anew).
    void show (const Display& display);
    const Display& display() const noexcept { return shown; }

    // The frame paths, built from the table the strip holds.
    void rebuildFrames();
    std::size_t frameCount() const noexcept { return frames.size(); }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // A drop the strip takes: exactly one file whose name ends in .wav (or
    // .wave); it goes to onFileDropped.
    static bool takesDrop (const juce::StringArray& files);
    std::function<void (const juce::File&)> onFileDropped;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int, int) override;
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;

private:
    struct Bands
    {
        float inner, height, preview; // inner width c, inner height d, preview band p
    };
    Bands bands() const noexcept;
    void setPositionFrom (float y);
    ParamID positionParameter() const noexcept;

    EditorContext& context;
    int slot = 0;
    Display shown;
    SharedWavetable table; // held while drawn: a replaced table stays whole
    std::vector<juce::Path> frames;
    // A drag's touch of the position, ended by the release or when this goes.
    std::optional<EditorContext::ParameterGesture> dragGesture;
    bool fileOver = false; // a droppable file hovers over the strip
};

} // namespace plumora
