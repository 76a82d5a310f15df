/*
 * Shows and edits a tempo stored elsewhere, reading and writing it only through the two functions
 * it is given. The field itself keeps just the value last drawn and the tempo at the last press.
 * Every edit (drag, wheel or typed text) goes through setTempo, which rounds, limits, writes and
 * repaints if the value read back differs from what is shown. A drag counts from the tempo
 * recorded at its press.
 */
#include "TempoField.h"

#include "editor/look/Palette.h"
#include "editor/look/PlumoraLookAndFeel.h"

#include <cmath>
#include <cstdlib>

namespace plumora
{

TempoField::TempoField (std::function<double()> readTempo, std::function<void (double)> writeTempo)
    : read (std::move (readTempo)), write (std::move (writeTempo))
{
    setTitle ("Tempo");
    setTooltip ("The tempo the arpeggiator and the synced delay follow here, with no host to give one: "
                "drag up or down, or double-click to type (20 - 300 BPM)");
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    shown = tempo();
}

void TempoField::setTempo (double bpm)
{
    if (! std::isfinite (bpm))
        return;
    // Rounds to a tenth before limiting: 123.456 becomes 123.5, and 400 becomes 300.
    write (juce::jlimit (slowest, fastest, std::round (bpm * 10.0) / 10.0));
    refresh();
}

std::optional<double> TempoField::tempoFromText (const juce::String& text)
{
    auto trimmed = text.trim();
    if (trimmed.endsWithIgnoreCase ("bpm"))
        trimmed = trimmed.dropLastCharacters (3).trim();
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);
    // strtod must consume the whole text, so "12x" leaves end on 'x' and is refused; empty text is
    // refused too.
    if (utf8.empty() || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return juce::jlimit (slowest, fastest, value);
}

void TempoField::refresh()
{
    if (const double now = tempo(); now != shown)
    {
        shown = now;
        repaint();
    }
}

void TempoField::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (palette::control);
    g.fillRoundedRectangle (bounds, 3.0f);
    g.setColour (palette::line);
    g.drawRoundedRectangle (bounds, 3.0f, 1.0f);
    g.setColour (palette::text);
    g.setFont (palette::font (13.0f));
    const double bpm = tempo();
    // A value within 0.05 of a whole number draws without decimals: 120.04 shows "120 BPM", while
    // 120.3 shows "120.3 BPM".
    const auto number = std::abs (bpm - std::round (bpm)) < 0.05 ? juce::String (juce::roundToInt (bpm)) : juce::String (bpm, 1);
    g.drawText (number + " BPM", getLocalBounds(), juce::Justification::centred, false);
    if (hasKeyboardFocus (false))
        PlumoraLookAndFeel::drawFocusOutline (g, getLocalBounds().toFloat());
}

void TempoField::mouseDown (const juce::MouseEvent&) { atPress = tempo(); }

void TempoField::mouseDrag (const juce::MouseEvent& e)
{
    const double perPixel = e.mods.isShiftDown() ? 0.1 : 0.5;
    // Dragging up gives a negative Y distance and so raises the tempo: 20 pixels up at 0.5 per
    // pixel adds 10 to the tempo at the press.
    setTempo (atPress - perPixel * e.getDistanceFromDragStartY());
}

void TempoField::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY != 0.0f)
        setTempo (std::round (tempo()) + (wheel.deltaY > 0.0f ? 1.0 : -1.0));
}

void TempoField::mouseDoubleClick (const juce::MouseEvent&)
{
    typing.open (*this, getLocalBounds(), juce::String (tempo(), 1), [this] (const juce::String& typed)
    {
        if (const auto bpm = tempoFromText (typed))
            setTempo (*bpm);
    });
}

} // namespace plumora
