#include "PluginEditor.h"

#include "AdvancedEditorContent.h"
#include "HitTestDiagnostic.h"
#include "PageLayouts.h"
#include "SimpleEditorContent.h"
#include "editor/controls/Accessibility.h"
#include "editor/look/EditorBox.h"
#include "editor/look/Palette.h"
#include "editor/presets/PresetMessages.h"
#include "processor/PluginProcessor.h"
#include "processor/WindowScale.h"

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace plumora;

namespace
{
// Process-wide: the first editor's keyboard takes the keys once, and about
// three seconds after the first editor opened one diagnostic is written.
std::atomic<bool> keyboardFocusPending { true };
std::atomic<int> editorTicks { 0 };
constexpr int kDiagnosticTick = 90;
// The displays' tick: 30 a second while anything can move (a voice sounds,
// the pointer moves or a button is held over the window), 8 a second once
// the window has been still for half a second, so an idle window costs
// almost nothing. The first tick after a change comes within 125 ms.
constexpr int kTimerMilliseconds = 33, kIdleTimerMilliseconds = 125, kTicksBeforeIdle = 15;
// Tooltips go after about five still seconds (a tip shown goes with them)
// and come back with the pointer's next move.
constexpr int kTicksBeforeTipsGo = kTicksBeforeIdle + 36;
} // namespace

PlumoraAudioProcessorEditor::PlumoraAudioProcessorEditor (PlumoraAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      plugin (owner),
      context (owner),
      keyboard (owner.keyboardState(), PlumoraAudioProcessor::kLowestKeysOctave, PlumoraAudioProcessor::kHighestKeysOctave),
      tempoField ([&owner] { return owner.ownTempo(); }, [&owner] (double bpm) { owner.setOwnTempo (bpm); })
{
    setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (frame);

    keyboard.setVelocity (0.8f, true);
    keyboard.setWantsKeyboardFocus (true);
    keyboard.setTitle ("Keyboard");
    keyboard.setExplicitFocusOrder (1); // first: Tab leads from it into the controls
    keyboard.setComputerKeysOctave (plugin.keyboardOctave());
    keyboard.onOctaveChanged = [this] (int octave) { plugin.setKeyboardOctave (octave); };
    frame.addAndMakeVisible (keyboard);

    modeButton.setTooltip ("Switch between S!MPLE and PRO editing modes");
    modeButton.onClick = [this] { toggleEditorMode(); };
    presetBox.setTextWhenNothingSelected ("Preset...");
    presetBox.onChange = [this] { loadChosenPreset(); };
    presetBox.setTitle ("Preset");
    prevButton.setTitle ("Previous preset");
    prevButton.setTooltip ("Previous preset");
    context.presetStepper = [this] (int delta) { stepPreset (delta); };
    prevButton.onClick = [this] { stepPreset (-1); };
    nextButton.setTitle ("Next preset");
    nextButton.setTooltip ("Next preset");
    nextButton.onClick = [this] { stepPreset (+1); };
    browse.setTitle ("Browse presets");
    browse.setTooltip ("Find a preset by typing, by category or scope; star favourites");
    browse.onClick = [this] { showBrowser (! browser->isVisible()); };
    undo.setTitle ("Undo");
    redo.setTitle ("Redo");
    undo.onClick = [this] { plugin.editHistory().undo(); };
    redo.onClick = [this] { plugin.editHistory().redo(); };
    plugin.editHistory().onChange = [safe = juce::Component::SafePointer<PlumoraAudioProcessorEditor> (this)]
    {
        if (safe != nullptr)
            safe->updateUndoButtons();
    };
    updateUndoButtons();
    sizeMenu.onScaleChosen = [this] (float scale) { setWindowScale (scale); };
    sizeMenu.fitsTheScreen = [this] (int percent) { return windowSize::fitsTheScreen (*this, WindowScale::fromPercent (percent)); };
    for (auto* control : std::initializer_list<juce::Component*> { &sizeMenu, &modeButton, &presetBox, &prevButton, &nextButton, &browse, &tuning, &undo, &redo })
        frame.addAndMakeVisible (*control);
    // In a host the host's tempo rules; the standalone app has only this.
    frame.addChildComponent (tempoField);
    tempoField.setVisible (plugin.keepsItsOwnTempo());

    // Made before the window follows the manager, so on a new list the
    // browser has its rows again when the menu asks for them.
    browser = std::make_unique<PresetBrowser> (context);
    keepKeysInPanel (*browser);
    browser->onClose = [this] { showBrowser (false); };
    browser->onListChanged = [this] { menuOutOfDate = true; };
    frame.addChildComponent (*browser);

    plugin.presets().addListener (this);
    // While the window is open, presets other programs or instances add to
    // the folder show up in its menus.
    plugin.presets().watchUserFolder (true);
    addMouseListener (&keysOnPress, true);
    showNotice = [this] (const juce::String& title, const juce::String& text) { showWarningOver (*this, title, text); };
    // The project's size, or the user's last one (before the page is made:
    // whether it may cache pictures depends on it).
    userScale = WindowScale::usable (plugin.windowScale());
    projectScaleSeen = plugin.projectWindowScale();
    refreshPresetList();
    setEditorMode (plugin.uiMode());
    setConstrainer (&sizeLimits);
    setResizable (true, true);
    // The grip is for the pointer: a press on it leaves the keys with the
    // keyboard, and screen readers and the keys have the size menu.
    resizableCorner->setMouseClickGrabsKeyboardFocus (false);
    resizableCorner->setAccessible (false);
    setWindowScale (userScale);
    startTimer (kTimerMilliseconds);
}

PlumoraAudioProcessorEditor::~PlumoraAudioProcessorEditor()
{
    // A dialog or message box still open goes with the window (it has the
    // window's look, which goes now).
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* window = modal.getModalComponent (i); window != nullptr && &window->getLookAndFeel() == &lookAndFeel)
        {
            window->setLookAndFeel (nullptr);
            window->exitModalState (0);
        }
    plugin.editHistory().onChange = nullptr;
    if (sizeToRemember)
        rememberUsersSize();
    plugin.presets().watchUserFolder (false);
    plugin.presets().removeListener (this);
    removeMouseListener (&keysOnPress);
    stopTimer();
    content.reset();
    // What the page's controls left open (each ends its own as it goes):
    // a lost release must not leave undo refused once the window is gone.
    context.endEveryEdit();
    setLookAndFeel (nullptr);
}

float PlumoraAudioProcessorEditor::usableScale (float requested) noexcept
{
    constexpr float smallest = 0.5f, largest = 3.0f;
    return std::isfinite (requested) && requested > 0.0f ? juce::jlimit (smallest, largest, requested) : 1.0f;
}

void PlumoraAudioProcessorEditor::setScaleFactor (float newScale)
{
    const float scale = usableScale (newScale);
    juce::AudioProcessorEditor::setScaleFactor (scale);
    if (content != nullptr)
        content->cacheLayers (isWholeScale());
}

bool PlumoraAudioProcessorEditor::isWholeScale() const noexcept
{
    const float scale = getTransform().mat00 * userScale;
    return std::abs (scale - std::round (scale)) < 1.0e-3f;
}

// Hosts that let no one drag their window's edge still follow the editor's
// own size (the plug-in asks its host to resize the window).
void PlumoraAudioProcessorEditor::setWindowScale (float scale)
{
    const auto size = windowSize::at (scale);
    setSize (size.x, size.y);
}

void PlumoraAudioProcessorEditor::rememberUsersSize()
{
    sizeToRemember = false;
    WindowScale::writeUserDefault (WindowScale::userSettingsFile(), userScale);
}

void PlumoraAudioProcessorEditor::setEditorMode (int mode)
{
    content.reset();
    if (mode == 0)
        content = std::make_unique<AdvancedEditorContent> (context);
    else if (mode == 1)
        content = std::make_unique<SimpleEditorContent> (context);
    if (content != nullptr)
    {
        frame.addAndMakeVisible (*content);
        content->cacheLayers (isWholeScale());
    }
    if (browser != nullptr)
        browser->toFront (false); // the panel stays over the new page
    letKeyboardReachControls (*this);
    modeButton.setButtonText (mode == 1 ? "PRO" : "S!MPLE");
    refreshPresetList();
    resized();
}

void PlumoraAudioProcessorEditor::toggleEditorMode()
{
    const int mode = 1 - plugin.uiMode();
    plugin.setUiMode (mode);
    setEditorMode (mode);
}

void PlumoraAudioProcessorEditor::updateUndoButtons()
{
    const auto& history = plugin.editHistory();
    undo.setEnabled (history.canUndo());
    redo.setEnabled (history.canRedo());
    undo.setTooltip (history.canUndo() ? "Undo " + history.nextUndoName() : juce::String ("Nothing to undo"));
    redo.setTooltip (history.canRedo() ? "Redo " + history.nextRedoName() : juce::String ("Nothing to redo"));
    undo.setDescription (undo.getTooltip());
    redo.setDescription (redo.getTooltip());
}

bool PlumoraAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
        return content != nullptr && content->escapePressed();
    const auto mods = key.getModifiers();
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;
    const auto letter = juce::CharacterFunctions::toUpperCase (static_cast<juce::juce_wchar> (key.getKeyCode()));
    if (letter == 'Z' && ! mods.isShiftDown())
        plugin.editHistory().undo();
    else if (letter == 'Z' || letter == 'Y')
        plugin.editHistory().redo();
    else
        return false;
    return true;
}

// Only the pixel the host's rounding may leave beside the frame.
void PlumoraAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
}

void PlumoraAudioProcessorEditor::resized()
{
    // The window's size says the user's: whoever changed it (the corner, the
    // menu, a host's own window edge). Before the first size there is none.
    if (const float fitted = windowSize::fitting (getWidth(), getHeight()); ! getLocalBounds().isEmpty() && fitted != userScale)
    {
        userScale = fitted;
        plugin.setWindowScale (fitted);
        projectScaleSeen = fitted;
        sizeToRemember = sizeToRemember || ! followingProject;
        if (content != nullptr)
            content->cacheLayers (isWholeScale());
        // Painted again once the host has resized its window: a repaint now
        // would be cut to the window's old size, and on Linux JUCE's VST3
        // wrapper leaves what the window gained unpainted (black).
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (this)]
        {
            if (safe != nullptr)
                safe->repaint();
        });
    }
    frame.setBounds (0, 0, palette::windowWidth, palette::windowHeight);
    frame.setTransform (juce::AffineTransform::scale (userScale));
    publishUserScale (*this, userScale); // the boxes it opens take it
    sizeMenu.show (userScale);

    const auto layout = layoutEditor (palette::windowWidth, palette::windowHeight);
    sizeMenu.setBounds (layout.sizeMenu);
    keyboard.setBounds (layout.keyboard);
    modeButton.setBounds (layout.modeButton);
    prevButton.setBounds (layout.previousButton);
    presetBox.setBounds (layout.presetBox);
    nextButton.setBounds (layout.nextButton);
    browse.setBounds (layout.browseButton);
    tuning.setBounds (layout.tuningButton);
    tempoField.setBounds (layout.tempoField);
    undo.setBounds (layout.undoButton);
    redo.setBounds (layout.redoButton);
    browser->setBounds (layout.browser);
    if (content != nullptr)
        content->setBounds (layout.page);
}

void PlumoraAudioProcessorEditor::timerCallback()
{
    const int ticks = ++editorTicks;
    tuning.refresh();
    presetBox.setEdited (context.history().soundEdited());
    if (plugin.keyboardOctave() != keyboard.computerKeysOctave()) // a project restored while open
        keyboard.setComputerKeysOctave (plugin.keyboardOctave());
    if (tempoField.isVisible())
        tempoField.refresh();
    if (const auto notice = context.takeMidiMappingNotice(); notice.isNotEmpty() && showNotice)
        showNotice ("MIDI mappings", notice);
    if (const auto notice = context.takeWavetableNotice(); notice.isNotEmpty() && showNotice)
        showNotice ("Wavetables", notice);
    if (const auto notice = context.takeLoadNotice(); notice.isNotEmpty() && showNotice)
        showNotice ("Loading the sound", notice);
    if (const auto notice = context.presets().takeLoadFailure(); notice.isNotEmpty() && showNotice)
        showNotice ("Preset not loaded", notice);
    // The first editor's keyboard takes the keys once it shows (the first
    // ticks may come before the window is on the screen), unless the user
    // already gave them to something else (the browser's search field,
    // opened before the window had the keys).
    if (keyboardFocusPending.load() && keyboard.isShowing())
    {
        // Not from a box or another window of the app that has them now.
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();
        if (! hasKeyboardFocus (true) && (focused == nullptr || focused == this || focused->isParentOf (this)))
            keyboard.grabKeyboardFocus();
        if (hasKeyboardFocus (true) || ticks > kDiagnosticTick)
            keyboardFocusPending = false;
    }
    // The keys sat on the window around the editor (or the editor itself),
    // where nothing uses them: without a window manager the framework hands
    // them to the top-level window once the system's focus arrives, after
    // the keyboard's first grab, and the computer's keys played nothing
    // until a click. They go to the keyboard.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent();
        focused != nullptr && (focused == this || focused->isParentOf (this)) && keyboard.isShowing())
        keyboard.grabKeyboardFocus();
    if (ticks == kDiagnosticTick && content != nullptr)
        runHitTestDiagnostic (frame, *content, hitTestDiagnosticFile());

    // The user's size goes to the settings file once the pointer is let go
    // (a dragged corner sizes the window many times a second).
    if (sizeToRemember && ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        rememberUsersSize();
    // A project restored while the window is open brings its size (once:
    // a host that keeps its window's size keeps it).
    if (const float project = plugin.projectWindowScale(); project != projectScaleSeen)
    {
        projectScaleSeen = project;
        if (project > 0.0f && project != userScale)
        {
            const juce::ScopedValueSetter<bool> following (followingProject, true);
            setWindowScale (project);
        }
    }

    // The browser's list changed since the menu was filled (a word typed):
    // once per tick, not once per key.
    if (menuOutOfDate)
        refreshPresetList();

    const auto pointer = juce::Desktop::getInstance().getMainMouseSource();
    const bool active = context.activeVoiceCount() > 0 || pointer.isDragging() || pointerMovedSinceTick
                        || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    pointerMovedSinceTick = false;
    stillTicks = active ? 0 : stillTicks + 1;
    if (stillTicks == kTicksBeforeTipsGo)
        tooltips.reset();
    // The keyboard redraws keys that MIDI plays on a timer of its own: it
    // runs while the window is lively (a voice sounding brings that).
    keyboard.setLivelyRedraws (stillTicks < kTicksBeforeIdle);
    // (Not before the diagnostic's tick, about three seconds after opening.)
    const bool idle = stillTicks >= kTicksBeforeIdle && ticks > kDiagnosticTick;
    const int interval = idle ? kIdleTimerMilliseconds : kTimerMilliseconds;
    if (getTimerInterval() != interval)
        startTimer (interval);

    // Idle, with no audio running and the sound as it was, nothing on the
    // page can move: the displays are not even asked.
    const auto blocks = context.blocksPlayed();
    const bool audioRan = blocks != lastBlocks;
    lastBlocks = blocks;
    if (idle && ! audioRan && ! soundChangedSinceLastLook() && content != nullptr)
        return;

    if (content != nullptr)
        content->tick();
}

void PlumoraAudioProcessorEditor::pointerMoved (juce::Point<int> at, bool always)
{
    if (at == lastPointer && ! always)
        return;
    lastPointer = at;
    pointerMovedSinceTick = true;
    if (tooltips == nullptr)
        tooltips = std::make_unique<juce::TooltipWindow> (&frame);
    if (getTimerInterval() != kTimerMilliseconds) // lively at once, not at the next idle tick
    {
        stillTicks = 0;
        keyboard.setLivelyRedraws (true);
        startTimer (kTimerMilliseconds);
    }
}

bool PlumoraAudioProcessorEditor::isIdling() const noexcept { return getTimerInterval() == kIdleTimerMilliseconds; }

// A press on a control hands the keys back to the on-screen keyboard, also
// when Tab had left them on a control: clicks take no focus, so the keys
// would stay with that control (a menu) and play nothing. Text fields and the
// browser keep the keys they hold, and a press in them keeps its own way.
void PlumoraAudioProcessorEditor::KeysOnPress::mouseDown (const juce::MouseEvent& e)
{
    auto& keys = editor.keyboard;
    if (! keys.isShowing() || keys.hasKeyboardFocus (false))
        return;
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const bool focusInWindow = focused != nullptr && editor.isParentOf (focused);
    if (focusInWindow && (pressKeepsKeysWhereTheyAre (*focused) || (e.originalComponent != nullptr && pressKeepsKeysWhereTheyAre (*e.originalComponent))))
        return;
    keys.grabKeyboardFocus();
}

// Everything a display shows beyond the sound's values and routings: the
// tables (and an import on its way), the quality, the tuning, the preset's
// name, the S!MPLE choices, the morph and the undo steps.
PlumoraAudioProcessorEditor::ShownState PlumoraAudioProcessorEditor::shownStateNow() const
{
    ShownState now;
    for (int slot = 0; slot < 2; ++slot)
    {
        now.tables[static_cast<std::size_t> (slot)] = context.wavetable (slot).get();
        now.importing[static_cast<std::size_t> (slot)] = context.isImportingWavetable (slot);
    }
    now.quality = context.quality();
    now.tuningChanges = context.tuningChanges();
    now.simpleChanges = context.pageChoices().simpleChanges();
    now.morph = context.pageChoices().morph();
    now.presetName = plugin.getCurrentPresetName();
    now.undoCount = context.history().undoCount();
    now.canUndo = context.history().canUndo();
    now.canRedo = context.history().canRedo();
    return now;
}

bool PlumoraAudioProcessorEditor::soundChangedSinceLastLook()
{
    auto shown = shownStateNow();
    bool changed = ! (shown == lastShown);
    if (changed)
        lastShown = std::move (shown);
    for (int row = 0; row < plumora::kNumParameters; ++row)
    {
        const float value = context.parameterValue (static_cast<plumora::ParamID> (row));
        auto& last = lastValues[static_cast<std::size_t> (row)];
        changed = changed || value != last;
        last = value;
    }
    const auto& routings = context.routings();
    changed = changed || routings != lastRoutings;
    if (changed)
        lastRoutings = routings;
    return changed;
}
