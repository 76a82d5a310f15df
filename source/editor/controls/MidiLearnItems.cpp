/*
 * Adds the MIDI learn items to a control's menu and follows the control's wait for a controller.
 * The wait itself lives in EditorContext, which isWaiting asks. During the wait this object
 * listens for keys on the top-level window and runs a 40 ms repaint timer. startWaiting and
 * stopWaiting add and remove these. Each cancel path here calls stopWaiting after cancelling in
 * the context, and the timer ends waits that finish elsewhere.
 */
#include "MidiLearnItems.h"

#include "editor/look/Palette.h"

#include <cmath>

namespace plumora
{
namespace
{
// 40 ms ticks give 25 repaints a second for a pulse lasting 1000 ms.
constexpr int kPulseTimerMilliseconds = 40;
constexpr double kPulsePeriodMilliseconds = 1000.0;
} // namespace

MidiLearnItems::MidiLearnItems (EditorContext& editorContext, juce::Component& owner, ParamID parameter)
    : context (editorContext), control (owner), shown (parameter)
{
    // The default message box sits over the editor when there is one, otherwise over the top-level
    // window.
    showProblem = [this] (const juce::String& title, const juce::String& text)
    {
        auto* window = control.findParentComponentOfClass<juce::AudioProcessorEditor>();
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text, "OK",
                                                window != nullptr ? window : control.getTopLevelComponent());
    };
}

// A control that goes (its window closed, the page switched) takes its
// waiting with it: a learn nobody sees would bind the next controller moved.
MidiLearnItems::~MidiLearnItems()
{
    if (isWaiting())
        context.cancelMidiLearn();
    stopTimer();
    // The listener is removed by hand; the SafePointer only clears itself when the window is
    // deleted.
    if (listenedWindow != nullptr)
        listenedWindow->removeKeyListener (this);
}

void MidiLearnItems::setParameter (ParamID parameter)
{
    // Showing the same parameter again keeps the wait running.
    if (parameter == shown)
        return;
    if (isWaiting())
        context.cancelMidiLearn();
    // Runs even when the context is no longer waiting, so a leftover timer or key listener is
    // stopped.
    stopWaiting();
    shown = parameter;
}

void MidiLearnItems::addTo (juce::PopupMenu& menu) const
{
    menu.addItem (learnItem, isWaiting() ? "Cancel MIDI Learn" : "MIDI Learn");
    // Offered only when the context reports a controller (0 or above).
    if (const int controller = context.midiController (shown); controller >= 0)
        menu.addItem (forgetItem, "Forget MIDI CC " + juce::String (controller));
    menu.addItem (saveDefaultItem, "Save MIDI Mappings as Default");
}

bool MidiLearnItems::handleChoice (int itemId)
{
    switch (itemId)
    {
        case learnItem:
            // The same item toggles between starting and cancelling.
            if (isWaiting())
            {
                context.cancelMidiLearn();
                stopWaiting();
            }
            else
            {
                context.startMidiLearn (shown);
                startWaiting();
            }
            return true;

        case forgetItem:
            context.forgetMidiController (shown);
            return true;

        case saveDefaultItem:
            // A failure is reported only when a showProblem handler is set.
            if (const auto saved = context.saveMidiMappingsAsDefault(); saved.failed() && showProblem)
                showProblem ("MIDI mappings not saved", saved.getErrorMessage());
            return true;

        default:
            return false;
    }
}

bool MidiLearnItems::cancelOnPress()
{
    if (! isWaiting())
        return false;
    context.cancelMidiLearn();
    stopWaiting();
    return true;
}

float MidiLearnItems::waitingAlpha() const noexcept
{
    // Phase runs 0 to 1 each second; the cosine makes wave 1 at phase 0 and 0 at phase 0.5, so the
    // ring is brightest as each second starts and dimmest halfway through.
    const double phase = std::fmod (juce::Time::getMillisecondCounterHiRes(), kPulsePeriodMilliseconds) / kPulsePeriodMilliseconds;
    const float wave = 0.5f + 0.5f * static_cast<float> (std::cos (phase * juce::MathConstants<double>::twoPi));
    return juce::jmap (wave, palette::midiLearnDimAlpha, palette::midiLearnBrightAlpha);
}

juce::String MidiLearnItems::controllerText() const
{
    const int controller = context.midiController (shown);
    return controller >= 0 ? "MIDI CC " + juce::String (controller) : juce::String();
}

bool MidiLearnItems::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Other keys, or Escape with no wait, return false so the key goes on to other listeners.
    if (key != juce::KeyPress (juce::KeyPress::escapeKey) || ! isWaiting())
        return false;
    context.cancelMidiLearn();
    stopWaiting();
    return true;
}

void MidiLearnItems::startWaiting()
{
    // Registered only once, so repeated starts do not add the listener twice.
    if (listenedWindow == nullptr)
    {
        listenedWindow = control.getTopLevelComponent();
        listenedWindow->addKeyListener (this);
    }
    startTimer (kPulseTimerMilliseconds);
    control.repaint();
}

void MidiLearnItems::stopWaiting()
{
    stopTimer();
    if (listenedWindow != nullptr)
        listenedWindow->removeKeyListener (this);
    // Cleared so the next wait registers with the window again.
    listenedWindow = nullptr;
    control.repaint();
}

// The learn completes on the audio thread (or another control takes the
// waiting over): the pulse ends at the next tick.
void MidiLearnItems::timerCallback()
{
    // A wait that ended in the context stops its own timer and listener here.
    if (isWaiting())
        control.repaint();
    else
        stopWaiting();
}

} // namespace plumora
