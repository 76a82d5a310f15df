#pragma once

#include "InlineTextEditor.h"
#include "MidiLearnItems.h"
#include "SliderParameterBinding.h"
#include "editor/shell/EditorContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

namespace plumora
{

// The rotary control of every continuous or stepped parameter: a lit dial
// with value arc and pointer, its name above and value below, the live
// modulation range as a coloured ring, an inline value editor (double-click),
// a menu of the routings onto its parameter (right-click) and drops of
// modulation sources. Routing edits go through the three callbacks the
// owning page installs.
class PlumKnob : public juce::Slider,
                 public juce::DragAndDropTarget
{
public:
    PlumKnob (EditorContext& context, ParamID parameter, juce::String name);
    ~PlumKnob() override;

    std::function<void (ModSourceID, ParamID, float, ModScope)> onAddModulation;
    std::function<void (std::size_t)> onRemoveModulation;
    std::function<void (std::size_t, float)> onSetModulationDepth;

    const ParamID paramId;
    const juce::String& label() const noexcept { return name; }

    // Binds the knob to its host parameter (replacing an earlier binding);
    // a parameter the tree lacks leaves it unbound.
    void attachToParameter();
    bool isAttached() const noexcept { return binding != nullptr; }
    SliderParameterBinding* parameterBinding() const noexcept { return binding.get(); }

    // The live modulation range in parameter units and the strongest
    // source; repaints only when it moved by more than 0.1 % of the range.
    void setModulationRange (float low, float high, int source);
    bool hasModulationRange() const noexcept { return hasModRange; }
    float modulationLow() const noexcept { return modLow; }
    float modulationHigh() const noexcept { return modHigh; }
    int dominantSource() const noexcept { return modSource; }

    // Inline editors: the value (Return applies through the parameter's own
    // text-to-value) or a routing's depth (-1 ... 1). Escape or focus loss
    // cancels. At most one is open.
    void showValueEditor();
    void showDepthEditor (std::size_t routingIndex);
    juce::TextEditor* inlineEditor() const noexcept { return editor.get(); }
    // The dial's outer ring, in pixels across.
    float dialDiameter() const noexcept;
    // The top of the modulation ring, where an Alt-drag takes the depth.
    juce::Point<float> modulationRingTop() const noexcept;
    juce::Rectangle<int> inlineEditorBounds() const noexcept;

    // The right-click menu, built from the routing list with the MIDI learn
    // items last, and what a choice does.
    juce::PopupMenu buildContextMenu() const;
    void showContextMenu();
    void handleMenuChoice (int itemId);

    void paint (juce::Graphics&) override;
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    bool isDragOver() const noexcept { return dragOver; }

    MidiLearnItems& midiLearn() noexcept { return learn; }
    // The parameter's name, and the controller mapped to it.
    juce::String getTooltip() override;

    // Menu item ids: 1 animates; 2 to 4 are MidiLearnItems'; routing i has
    // 10 i + 101 (its depth) and 10 i + 102 (remove).
    static constexpr int animateItem = 1;
    static int depthItem (std::size_t routing) noexcept { return static_cast<int> (10 * routing + 101); }
    static int removeItem (std::size_t routing) noexcept { return static_cast<int> (10 * routing + 102); }

private:
    // The dial's centre and radii: outer arc, body, pointer length.
    struct Geometry
    {
        float size, cx, cy, outer, body, pointer;
    };
    Geometry geometry() const noexcept;
    bool namesBeside() const noexcept;
    static constexpr float kBesideNameWidth = 44.0f;
    bool isOnModulationRing (juce::Point<float> position) const noexcept;
    bool targetsThisKnob (std::size_t routingIndex) const;
    void dragDepth (const juce::MouseEvent&);

    EditorContext& context;
    juce::String name;
    std::unique_ptr<SliderParameterBinding> binding;
    juce::Label nameLabel;
    InlineTextEditor editor;
    MidiLearnItems learn;
    // A press that cancelled a learn: its drag and release turn nothing.
    bool pressCancelledLearn = false;

    float modLow = 0.0f, modHigh = 0.0f;
    int modSource = 0;
    bool hasModRange = false;
    bool dragOver = false;

    // A drag that Shift made fine stays relative until the button is up, so
    // letting go of Shift never jumps the value.
    bool fineDragLatched = false;
    // A press handed to the slider: its release goes there too, whatever
    // buttons it names (a right press during a left drag makes the one
    // release name the right button).
    bool sliderPressed = false;
    // Alt pressed on the ring: the drag changes the strongest routing's
    // depth, one edit until the release (or the knob goes).
    int depthDragRouting = -1;
    float depthDragStart = 0.0f;
    std::optional<EditorContext::Edit> depthDrag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlumKnob)
};

} // namespace plumora
