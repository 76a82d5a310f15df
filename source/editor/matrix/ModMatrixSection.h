#pragma once

#include "ModMatrixGrid.h"

#include <functional>

namespace plumora
{

// The PRO page's "MOD MATRIX" panel: the grid and a button that lets the
// grid take the whole page, showing every routing ("Close", or Escape, gives
// the page back).
class ModMatrixSection : public juce::Component
{
public:
    explicit ModMatrixSection (EditorContext& context);

    std::function<void (bool)> onExpandChanged;
    ModMatrixGrid& grid() noexcept { return matrixGrid; }
    juce::TextButton& expandButton() noexcept { return expand; }
    bool isExpanded() const noexcept { return expanded; }
    void setExpanded (bool shouldExpand);

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    static constexpr int kExpandedHeader = 28;
    void showButtonState();

    ModMatrixGrid matrixGrid;
    juce::TextButton expand { "[+]" };
    bool expanded = false;
};

} // namespace plumora
