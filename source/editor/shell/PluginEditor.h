#pragma once

#include "EditorContent.h"
#include "EditorContext.h"
#include "WindowFrame.h"
#include "WindowSize.h"
#include "editor/controls/Accessibility.h"
#include "editor/controls/TuningButton.h"
#include "editor/look/PlumoraLookAndFeel.h"
#include "editor/presets/PresetBrowser.h"
#include "presets/PresetManager.h"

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
    juce::ComboBox& presetMenu() noexcept { return presetBox; }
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
    bool keyPressed (const juce::KeyPress&) override;
    juce::MidiKeyboardComponent& onScreenKeyboard() noexcept { return keyboard; }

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
    juce::MidiKeyboardComponent keyboard;
    // A press in the window while nothing in it has the keys hands them to
    // the on-screen keyboard: a click on a control takes no focus, so a
    // window whose keyboard missed its first grab never got the keys.
    struct KeysOnPress : juce::MouseListener
    {
        explicit KeysOnPress (PlumoraAudioProcessorEditor& e) : editor (e) {}
        void mouseDown (const juce::MouseEvent&) override;
        PlumoraAudioProcessorEditor& editor;
    } keysOnPress { *this };
    // For the tick's pace: where the pointer was, and how many ticks passed
    // with nothing moving.
    juce::Point<float> lastPointer;
    int stillTicks = 0;
    // What the page showed at the last look: the sound's values, the
    // routing list and the blocks played.
    bool soundChangedSinceLastLook();
    std::array<float, plumora::kNumParameters> lastValues {};
    std::vector<plumora::ModRouting> lastRoutings;
    std::uint32_t lastBlocks = 0;
    void updateUndoButtons();

    juce::TextButton modeButton, prevButton { "<" }, nextButton { ">" }, browse { "Browse" }, undo { "Undo" }, redo { "Redo" };
    plumora::WindowSizeMenu sizeMenu;
    plumora::TuningButton tuning { context };
    plumora::NamedComboBox presetBox;
    // What the menu lists, in its order (the browser's list while narrowed),
    // and whether the browser's list changed since it was filled.
    std::vector<const plumora::PresetDocument*> menuPresets;
    bool menuOutOfDate = false;
    std::unique_ptr<plumora::PresetBrowser> browser;
    juce::TooltipWindow tooltips { &frame }; // scaled with the frame
    std::unique_ptr<plumora::EditorContent> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlumoraAudioProcessorEditor)
};
