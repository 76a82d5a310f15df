#pragma once

#include "EditorContent.h"
#include "EditorContext.h"
#include "WindowFrame.h"
#include "WindowSize.h"
#include "editor/controls/Accessibility.h"
#include "editor/controls/OnScreenKeyboard.h"
#include "editor/controls/TempoField.h"
#include "editor/controls/TuningButton.h"
#include "editor/look/PlumoraLookAndFeel.h"
#include "editor/presets/PresetBrowser.h"
#include "editor/presets/PresetNameBox.h"
#include "presets/PresetManager.h"
#include "processor/InstanceChoices.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <functional>
#include <memory>

class PlumoraAudioProcessor;

// The plug-in window: a top bar (size menu, title, preset browser, mode
// switch), the PRO or S!MPLE page, and the on-screen keyboard. One 33 ms
// timer drives every live display of the page.
//
// The window can be sized: by its corner (the layout's proportions kept) or
// from the size menu. Everything in it lies in a frame laid out at 1200 x 860
// logical pixels and scaled by the user's size; the host's display scale
// scales the editor itself, so the two multiply.
class PlumoraAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    private juce::Timer,
                                    private plumora::PresetManager::Listener
{
public:
    explicit PlumoraAudioProcessorEditor (PlumoraAudioProcessor&);
    ~PlumoraAudioProcessorEditor() override;

    // 0 shows the PRO page, 1 the S!MPLE page; anything else no page.
    void setEditorMode (int mode);
    void toggleEditorMode();
    void refreshPresetList();
    // Selects and loads the previous (-1) or next (+1) preset of the menu,
    // wrapping at its ends.
    void stepPreset (int delta);

    // The menu index stepping moves to from selected (-1: none) in a menu
    // of count items; -1 when the menu is empty.
    static int steppedIndex (int count, int selected, int delta) noexcept;

    plumora::EditorContent* page() const noexcept { return content.get(); }
    plumora::PresetNameBox& presetMenu() noexcept { return presetBox; }
    juce::TextButton& modeSwitch() noexcept { return modeButton; }
    juce::TextButton& previousPresetButton() noexcept { return prevButton; }
    juce::TextButton& nextPresetButton() noexcept { return nextButton; }
    // "Browse": the preset browser over the page. While its list is narrowed
    // (a word typed, a menu, favourites only) the top bar's menu and arrows
    // walk that list.
    juce::TextButton& browseButton() noexcept { return browse; }
    plumora::PresetBrowser& presetBrowser() noexcept { return *browser; }
    void showBrowser (bool shouldShow);
    // "Undo" and "Redo" (Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y): the processor's
    // history of the user's edits, named in the tooltips.
    juce::TextButton& undoButton() noexcept { return undo; }
    juce::TextButton& redoButton() noexcept { return redo; }
    plumora::TuningButton& tuningButton() noexcept { return tuning; }
    // The tempo, shown only where no host gives one (the standalone app).
    plumora::TempoField& tempoControl() noexcept { return tempoField; }
    bool keyPressed (const juce::KeyPress&) override;
    plumora::OnScreenKeyboard& onScreenKeyboard() noexcept { return keyboard; }

    // The host's display scale, limited to what a screen can show: a scale of
    // 0 (or not a number) would leave no window, one of 10 a window of
    // 12000 pixels.
    void setScaleFactor (float newScale) override;
    static float usableScale (float requested) noexcept;
    // Whether the window's pixels fall on whole screen pixels: the host's
    // scale times the user's size is a whole number.
    bool isWholeScale() const noexcept;

    // The user's size (1 shows the layout at 1200 x 860), and the window
    // resized to show it, as the size menu does.
    float windowScale() const noexcept { return userScale; }
    void setWindowScale (float scale);
    plumora::WindowSizeMenu& windowSizeMenu() noexcept { return sizeMenu; }
    juce::Component& windowFrame() noexcept { return frame; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;
    // Whether the displays' tick has slowed to its idle pace (nothing moved
    // for a while).
    bool isIdling() const noexcept;

    // Tells the user what went wrong with a file of theirs (the default MIDI
    // mappings), once; a message box over the editor unless replaced.
    std::function<void (const juce::String& title, const juce::String& text)> showNotice;

private:
    void currentPresetChanged (const juce::String& name) override;
    void presetListChanged() override;
    void selectPresetNamed (const juce::String& name);
    void loadChosenPreset();

    plumora::PlumoraLookAndFeel lookAndFeel; // outlives every child
    PlumoraAudioProcessor& plugin;
    plumora::EditorContext context;
    plumora::WindowFrame frame;
    plumora::WindowSizeConstrainer sizeLimits;
    // The size the window shows, whether the user changed it since the
    // settings file was last written (written once the pointer is let go),
    // and whether the window is following a project restored while open
    // (the project's size, not the user's choice).
    float userScale = 1.0f;
    bool sizeToRemember = false, followingProject = false;
    // The project's size at the last look, to notice a restore.
    float projectScaleSeen = 0.0f;
    void rememberUsersSize();
    plumora::OnScreenKeyboard keyboard;
    // A press in the window hands the keys to the on-screen keyboard unless a
    // text field or the browser holds them: a click on a control takes no
    // focus, so a window whose keyboard missed its first grab, or whose keys
    // Tab had moved to a control, would never play again.
    // It also notes the pointer moving over the window (the tick's pace
    // follows it) and brings the tooltips back, which go after a few still
    // seconds: their timers, and the framework's watch of the pointer they
    // start, would otherwise wake an idle window twenty times a second.
    struct KeysOnPress : juce::MouseListener
    {
        explicit KeysOnPress (PlumoraAudioProcessorEditor& e) : editor (e) {}
        void mouseDown (const juce::MouseEvent&) override;
        void mouseMove (const juce::MouseEvent& e) override { editor.pointerMoved (e.getScreenPosition(), false); }
        void mouseEnter (const juce::MouseEvent& e) override { editor.pointerMoved (e.getScreenPosition(), false); }
        void mouseExit (const juce::MouseEvent& e) override { editor.pointerMoved (e.getScreenPosition(), false); }
        void mouseDrag (const juce::MouseEvent& e) override { editor.pointerMoved (e.getScreenPosition(), true); }
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override { editor.pointerMoved (e.getScreenPosition(), true); }
        PlumoraAudioProcessorEditor& editor;
    } keysOnPress { *this };
    // A move counts where the pointer went somewhere else (components coming
    // and going under a still pointer send enter and exit events too).
    void pointerMoved (juce::Point<int> at, bool always);
    juce::Point<int> lastPointer;
    // For the tick's pace: whether the pointer moved since the last tick,
    // and how many ticks passed with nothing moving.
    bool pointerMovedSinceTick = false;
    int stillTicks = 0;
    // What the page showed at the last look: the sound's values, the
    // routing list, what else the displays show, and the blocks played.
    struct ShownState
    {
        std::array<const void*, 2> tables {};
        std::array<bool, 2> importing {};
        plumora::RenderQuality quality {};
        std::uint32_t tuningChanges = 0, simpleChanges = 0;
        plumora::MorphChoices morph;
        juce::String presetName;
        std::size_t undoCount = 0;
        bool canUndo = false, canRedo = false;
        bool operator== (const ShownState& o) const
        {
            return tables == o.tables && importing == o.importing && quality == o.quality && tuningChanges == o.tuningChanges
                   && simpleChanges == o.simpleChanges && morph == o.morph && presetName == o.presetName && undoCount == o.undoCount
                   && canUndo == o.canUndo && canRedo == o.canRedo;
        }
    };
    ShownState shownStateNow() const;
    ShownState lastShown;
    bool soundChangedSinceLastLook();
    std::array<float, plumora::kNumParameters> lastValues {};
    std::vector<plumora::ModRouting> lastRoutings;
    std::uint32_t lastBlocks = 0;
    void updateUndoButtons();

    juce::TextButton modeButton, prevButton { "<" }, nextButton { ">" }, browse { "Browse" }, undo { "Undo" }, redo { "Redo" };
    plumora::WindowSizeMenu sizeMenu;
    plumora::TuningButton tuning { context };
    plumora::TempoField tempoField;
    plumora::PresetNameBox presetBox;
    // What the menu lists, in its order (the browser's list while narrowed),
    // and whether the browser's list changed since it was filled.
    std::vector<const plumora::PresetDocument*> menuPresets;
    bool menuOutOfDate = false;
    std::unique_ptr<plumora::PresetBrowser> browser;
    std::unique_ptr<juce::TooltipWindow> tooltips; // in the frame, scaled with it; while the pointer moves about
    std::unique_ptr<plumora::EditorContent> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlumoraAudioProcessorEditor)
};
