#include "OnScreenKeyboard.h"

#include "editor/look/Palette.h"

namespace plumora
{
namespace
{
// The computer's keys, from the octave's C up: the home row for the white
// keys, the row above for the black ones, as JUCE lays them out.
constexpr const char* kComputerKeys = "awsedftgyhujkolp;";
} // namespace

OnScreenKeyboard::OnScreenKeyboard (juce::MidiKeyboardState& state, int lowestOctave, int highestOctave)
    : juce::MidiKeyboardComponent (state, horizontalKeyboard), lowest (lowestOctave), highest (highestOctave)
{
    setOctaveForMiddleC (4);
    setComputerKeysOctave (4);
}

void OnScreenKeyboard::mapComputerKeys()
{
    // Clearing the keys first lets go of the notes they hold: a key let go
    // after the octave moved would otherwise end a note it never started.
    clearKeyMappings();
    for (int i = 0; i < computerKeyCount; ++i)
        setKeyPressForNote (juce::KeyPress (kComputerKeys[i], 0, 0), i);
    setKeyPressBaseOctave (octave + 1);
}

void OnScreenKeyboard::setComputerKeysOctave (int newOctave)
{
    octave = juce::jlimit (lowest, highest, newOctave);
    mapComputerKeys();
    repaint();
}

void OnScreenKeyboard::setLivelyRedraws (bool lively)
{
    if (lively == redrawing)
        return;
    redrawing = lively;
    // The timer is a private base of the framework's keyboard; a C-style
    // cast is the one way to it. Stopped, it only leaves redraws for later.
    auto& redraws = *(juce::Timer*) (juce::MidiKeyboardComponent*) this;
    if (lively)
        redraws.startTimerHz (20);
    else
        redraws.stopTimer();
}

bool OnScreenKeyboard::keyPressed (const juce::KeyPress& key)
{
    const auto c = juce::CharacterFunctions::toLowerCase (key.getTextCharacter());
    if ((c == 'z' || c == 'x') && ! key.getModifiers().isCommandDown() && ! key.getModifiers().isAltDown())
    {
        const int before = octave;
        setComputerKeysOctave (octave + (c == 'z' ? -1 : 1));
        if (octave != before && onOctaveChanged)
            onOctaveChanged (octave);
        return true;
    }
    return juce::MidiKeyboardComponent::keyPressed (key);
}

// A computer key played: its key is drawn down at once, idle or not.
bool OnScreenKeyboard::keyStateChanged (bool isKeyDown)
{
    setLivelyRedraws (true);
    return juce::MidiKeyboardComponent::keyStateChanged (isKeyDown);
}

juce::String OnScreenKeyboard::getTooltip()
{
    const int first = computerKeysFirstNote();
    return "The computer's keys A to ; play " + juce::MidiMessage::getMidiNoteName (first, true, true, 4) + " to "
           + juce::MidiMessage::getMidiNoteName (first + computerKeyCount - 1, true, true, 4) + "; Z and X move them an octave down and up";
}

void OnScreenKeyboard::markComputerKey (int note, juce::Graphics& g, juce::Rectangle<float> area) const
{
    const int first = computerKeysFirstNote();
    if (note < first || note >= first + computerKeyCount)
        return;
    g.setColour (palette::accent);
    g.fillRect (area.removeFromBottom (3.0f).reduced (1.0f, 0.0f));
}

void OnScreenKeyboard::drawWhiteNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour line,
                                      juce::Colour text)
{
    juce::MidiKeyboardComponent::drawWhiteNote (note, g, area, isDown, isOver, line, text);
    markComputerKey (note, g, area);
}

void OnScreenKeyboard::drawBlackNote (int note, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver, juce::Colour fill)
{
    juce::MidiKeyboardComponent::drawBlackNote (note, g, area, isDown, isOver, fill);
    markComputerKey (note, g, area);
}

} // namespace plumora
