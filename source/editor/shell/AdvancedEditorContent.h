/*
 * Declares the PRO page. It owns its eleven sections through one array indexed by Section and
 * keeps typed pointers into them for the accessors. The signal-flow overlay is held apart from the
 * sections. The page is also the drag-and-drop container for modulation cables, and it records
 * whether the matrix covers the page.
 */
#pragma once

#include "EditorContent.h"

#include <array>
#include <memory>

namespace plumora
{

// Forward declarations keep the section headers out of this one; the .cpp file includes them.
class ModMatrixSection;
class CpuVoiceMeter;
class SignalFlowOverlay;
class OscillatorSection;
class SubNoisePanel;
class FilterSection;
class AmpSection;
class EnvelopeSection;
class LfoSection;
class FxSection;
class MasterSection;
class PresetSection;
class KnobSection;
class PlumKnob;

// The PRO page: every synthesis section, the modulation matrix, the meters
// and the preset bar, with the matrix able to expand over the whole page.
class AdvancedEditorContent : public EditorContent,
                              public juce::DragAndDropContainer
{
public:
    explicit AdvancedEditorContent (EditorContext& context);
    ~AdvancedEditorContent() override;

    void tick() override;
    void cacheLayers (bool allowed) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // true hides every other section and gives the matrix the whole page; false brings the normal
    // layout back.
    void setMatrixExpanded (bool expanded);
    // Escape closes the expanded matrix.
    bool escapePressed() override;
    bool isMatrixExpanded() const noexcept { return matrixExpanded; }

    // The sections in page order.
    enum Section { oscillator, subNoise, filter, amp, lfo, envelope, matrix, effects, master, meter, presetBar, sectionCount };
    // which must be below sectionCount; sectionCount itself only sizes the arrays.
    juce::Component& section (Section which) const noexcept { return *sections[static_cast<std::size_t> (which)]; }
    // The typed accessors are valid once the constructor has returned, since only it sets the
    // pointers.
    OscillatorSection& oscillatorSection() const noexcept { return *oscillators; }
    FilterSection& filterSection() const noexcept { return *filterPanel; }
    AmpSection& ampSection() const noexcept { return *ampPanel; }
    EnvelopeSection& envelopeSection() const noexcept { return *envelopes; }
    SubNoisePanel& subNoiseSection() const noexcept { return *subNoisePanel; }
    LfoSection& lfoSection() const noexcept { return *lfos; }
    FxSection& effectsSection() const noexcept { return *effectsPanel; }
    MasterSection& masterSection() const noexcept { return *masterPanel; }
    PresetSection& presetSection() const noexcept { return *presetPanel; }
    ModMatrixSection& matrixSection() const noexcept { return *matrixPanel; }
    CpuVoiceMeter& cpuMeter() const noexcept { return *meterPanel; }
    SignalFlowOverlay& overlay() const noexcept { return *signalFlow; }

protected:
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;

private:
    template <class SectionType>
    SectionType* place (Section slot, std::unique_ptr<SectionType> component);
    // Gives a knob the page's routing edits and makes it a cable's end.
    void wireKnobs (const KnobSection& section);

    // owned and sections hold the same objects slot by slot; only owned deletes them.
    std::array<std::unique_ptr<juce::Component>, sectionCount> owned;
    std::array<juce::Component*, sectionCount> sections {};
    // These pointers own nothing and point into owned.
    OscillatorSection* oscillators = nullptr;
    SubNoisePanel* subNoisePanel = nullptr;
    FilterSection* filterPanel = nullptr;
    AmpSection* ampPanel = nullptr;
    EnvelopeSection* envelopes = nullptr;
    LfoSection* lfos = nullptr;
    FxSection* effectsPanel = nullptr;
    MasterSection* masterPanel = nullptr;
    PresetSection* presetPanel = nullptr;
    ModMatrixSection* matrixPanel = nullptr;
    CpuVoiceMeter* meterPanel = nullptr;
    // Owned apart from the sections, so loops over sections skip it.
    std::unique_ptr<SignalFlowOverlay> signalFlow;
    // Read by resized and escapePressed to choose the layout.
    bool matrixExpanded = false;
};

} // namespace plumora
