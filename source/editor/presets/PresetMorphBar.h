#pragma once

#include "editor/shell/EditorContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace plumora
{

// Two stored states of the sound, A and B, and a slider that blends every
// parameter between them (stepped ones jump where the blend rounds over).
// Routings, tables and the MPE flag are not blended.
class PresetMorphBar : public juce::Component
{
public:
    explicit PresetMorphBar (EditorContext& context);
    ~PresetMorphBar() override;

    juce::TextButton& saveAButton() noexcept { return saveA; }
    juce::TextButton& saveBButton() noexcept { return saveB; }
    juce::Slider& slider() noexcept { return morph; }

    // Sets every parameter to A + (B - A) t; nothing until both are stored.
    // Each parameter it changes is touched for the host (a change gesture)
    // until the drag ends, or for this change alone outside a drag.
    void morphTo (double t);
    // Shows what the instance keeps: which of A and B are stored, the blend.
    void showKept();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::optional<ParameterValues> capture() const;

    EditorContext& context;
    juce::TextButton saveA { "Save A" }, saveB { "Save B" };
    juce::Slider morph { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    // A drag of the blend: one edit until the release (or the bar goes),
    // and the touches of the parameters it moved so far.
    using Touches = std::vector<std::unique_ptr<EditorContext::ParameterGesture>>;
    std::optional<EditorContext::Edit> drag;
    Touches dragTouches;
    void endDrag();
};

} // namespace plumora
