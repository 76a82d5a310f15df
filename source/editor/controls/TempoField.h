#pragma once

#include "InlineTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plumora
{

// The tempo where no host gives one (the standalone app), in the top bar:
// "120 BPM". A vertical drag moves it a beat per minute every two pixels
// (Shift: finer), a double-click types it, the wheel steps it; 20 ... 300.
class TempoField : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    TempoField (std::function<double()> read, std::function<void (double)> write);

    static constexpr double slowest = 20.0, fastest = 300.0;
    double tempo() const { return read(); }
    void setTempo (double bpm);
    // A typed tempo: a number (a trailing "bpm" allowed) limited to the
    // range; nothing for other text.
    static std::optional<double> tempoFromText (const juce::String& text);
    juce::TextEditor* typingBox() const noexcept { return typing.get(); }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    // Drawn again when the instance's tempo changed elsewhere (a project restored).
    void refresh();

private:
    std::function<double()> read;
    std::function<void (double)> write;
    double atPress = 0.0, shown = 0.0;
    InlineTextEditor typing;
};

} // namespace plumora
