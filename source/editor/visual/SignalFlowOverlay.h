#pragma once

#include "editor/shell/EditorContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <optional>
#include <vector>

namespace plumora
{

// A transparent layer over the PRO page drawing a cable from each routing's
// source (its drag handle, or the tab that shows it) to the rim of the knob it
// moves. The cables are faint while nothing is touched, so the controls under
// them stay readable, and stand out while their source is under the pointer
// or being dragged. They hold still: the page is redrawn only where a cable
// changed.
class SignalFlowOverlay : public juce::Component
{
public:
    explicit SignalFlowOverlay (EditorContext& context);

    // The knob that stands for each target, and for each source the
    // component its cable starts at: the first of the candidates showing.
    std::map<ParamID, juce::Component*> targetComponents;
    std::map<ModSourceID, std::vector<juce::Component*>> sourceComponents;

    struct Cable
    {
        ModSourceID source;
        juce::Point<float> start, end;
        float width;
    };
    // The cables the routings make now, in list order.
    std::vector<Cable> cables() const;

    // Redraws the cables whose look changed, where they are and where they
    // were: tick() with the source the user has in hand (under the pointer,
    // or dragged), update() with the one given.
    void tick();
    void update (std::optional<ModSourceID> touched);
    // A cable's opacity: strong for the touched source's, faint otherwise.
    float alphaOf (const Cable& cable) const noexcept;
    static constexpr float faintAlpha = 0.16f, touchedAlpha = 0.85f;
    // How many redraws the cables asked for so far.
    int repaintsAsked() const noexcept { return repaints; }

    void paint (juce::Graphics&) override;

private:
    juce::Component* anchorFor (ModSourceID source) const;
    std::optional<ModSourceID> sourceInHand() const;

    juce::RectangleList<int> areaOf (const Cable& cable) const;

    struct DrawnCable
    {
        Cable cable;
        float alpha;
        juce::RectangleList<int> area;
    };

    EditorContext& context;
    std::optional<ModSourceID> touchedSource;
    std::vector<DrawnCable> drawn;
    int repaints = 0;
};

} // namespace plumora
