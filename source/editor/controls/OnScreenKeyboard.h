#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

namespace plumora
{

// The window's keyboard along the bottom. Keys are named with middle C as
// "C4" (MIDI 60, the octave A4 = 440 Hz lies in). The computer's keys play
// it ("a" the octave's C, "w" C#, up to ";"), "z" and "x" move them an octave
// down and up, and the keys they play are marked under the keys.
class OnScreenKeyboard : public juce::MidiKeyboardComponent,
                         public juce::TooltipClient
{
public:
    OnScreenKeyboard (juce::MidiKeyboardState& state, int lowestOctave, int highestOctave);

    // The octave whose C the computer's "a" plays (4: MIDI 60); limited to
    // what keeps every computer key on a MIDI note. onOctaveChanged hears
    // the octave "z" or "x" chose.
    int computerKeysOctave() const noexcept { return octave; }
    void setComputerKeysOctave (int newOctave);
    int computerKeysFirstNote() const noexcept { return 12 * (octave + 1); }
    static constexpr int computerKeyCount = 17;
    std::function<void (int)> onOctaveChanged;

    // The framework's keyboard redraws the keys MIDI plays from a 20 Hz
    // timer of its own; an idle window stops it (a note brings the window
    // back to life, and the timer with it, within a tick).
    void setLivelyRedraws (bool lively);

    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    juce::String getTooltip() override;

private:
    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour line,
                        juce::Colour text) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour fill) override;
    void markComputerKey (int note, juce::Graphics&, juce::Rectangle<float> area) const;
    void mapComputerKeys();

    const int lowest, highest;
    int octave = 4;
    bool redrawing = true;
};

} // namespace plumora
