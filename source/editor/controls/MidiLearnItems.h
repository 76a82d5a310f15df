#pragma once

#include "editor/shell/EditorContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plumora
{

// The MIDI learn part of a control's right-click menu, and the control's
// waiting for a controller: "MIDI Learn" ("Cancel MIDI Learn" while it
// waits), "Forget MIDI CC n" when a controller moves its parameter, and
// "Save MIDI Mappings as Default". While the parameter waits, the control
// repaints to pulse, and Escape anywhere in the window or a click on the
// control cancels. The plug-in keeps the mappings; this only asks it.
class MidiLearnItems : private juce::Timer,
                       public juce::KeyListener
{
public:
    static constexpr int learnItem = 2, forgetItem = 3, saveDefaultItem = 4;

    MidiLearnItems (EditorContext& context, juce::Component& control, ParamID parameter);
    ~MidiLearnItems() override;

    // A control that shows another parameter (an oscillator's other slot)
    // stops waiting for the one it showed.
    void setParameter (ParamID parameter);
    ParamID parameter() const noexcept { return shown; }

    void addTo (juce::PopupMenu& menu) const;
    // True when the item was one of these (and has been acted on).
    bool handleChoice (int itemId);

    bool isWaiting() const noexcept { return context.isWaitingForMidi (shown); }
    // A press on the control while it waits cancels and is used up.
    bool cancelOnPress();
    // How strongly the waiting ring shows now (it pulses once a second).
    float waitingAlpha() const noexcept;
    // "MIDI CC 74" for the tooltip, empty when no controller is mapped.
    juce::String controllerText() const;

    // Tells the user the default could not be saved; a message box unless
    // replaced (tests answer it).
    std::function<void (const juce::String& title, const juce::String& text)> showProblem;

    // Escape while waiting cancels (heard from the window, whichever control
    // has the keys).
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

private:
    void timerCallback() override;
    void startWaiting();
    void stopWaiting();

    EditorContext& context;
    juce::Component& control;
    ParamID shown;
    juce::Component::SafePointer<juce::Component> listenedWindow;
};

} // namespace plumora
