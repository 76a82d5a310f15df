/*
 * Builds the PRO page. Each section is created once, owned by its slot in page order and shown,
 * then joined to the signal-flow overlay. The overlay sits above every section and learns which
 * knobs are cable targets and which handles or tabs start LFO and envelope cables. tick refreshes
 * the live displays on each timer round. resized lays the sections out from layoutProPage or, with
 * the matrix expanded, gives the matrix the whole page while the rest are hidden.
 */
#include "AdvancedEditorContent.h"

#include "PageLayouts.h"
#include "editor/controls/Accessibility.h"
#include "editor/look/Palette.h"
#include "editor/matrix/ModMatrixSection.h"
#include "editor/matrix/ModSourceDragHandle.h"
#include "editor/sections/EnvelopeSection.h"
#include "editor/sections/FilterSection.h"
#include "editor/sections/FxSection.h"
#include "editor/sections/LfoSection.h"
#include "editor/sections/MasterSection.h"
#include "editor/sections/OscillatorSection.h"
#include "editor/presets/PresetSection.h"
#include "editor/sections/SubNoisePanel.h"
#include "editor/visual/CpuVoiceMeter.h"
#include "editor/visual/SignalFlowOverlay.h"

namespace plumora
{
namespace
{
// The meter's full scale for the voice count.
constexpr int kMaxVoices = 32;
} // namespace

template <class SectionType>
SectionType* AdvancedEditorContent::place (Section slot, std::unique_ptr<SectionType> component)
{
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards.
    auto* placed = component.get();
    // owned keeps the section alive for the page's life; sections holds the same object as a plain
    // pointer for the loops.
    owned[static_cast<std::size_t> (slot)] = std::move (component);
    sections[static_cast<std::size_t> (slot)] = placed;
    return placed;
}

AdvancedEditorContent::AdvancedEditorContent (EditorContext& editorContext) : EditorContent (editorContext)
{
    // Each call fills the slot named by its Section value; resized's bounds list must follow this
    // same order.
    oscillators = place (oscillator, std::make_unique<OscillatorSection> (editorContext));
    subNoisePanel = place (subNoise, std::make_unique<SubNoisePanel> (editorContext));
    filterPanel = place (filter, std::make_unique<FilterSection> (editorContext));
    ampPanel = place (amp, std::make_unique<AmpSection> (editorContext));
    lfos = place (lfo, std::make_unique<LfoSection> (editorContext));
    envelopes = place (envelope, std::make_unique<EnvelopeSection> (editorContext));
    matrixPanel = place (matrix, std::make_unique<ModMatrixSection> (editorContext));
    effectsPanel = place (effects, std::make_unique<FxSection> (editorContext));
    masterPanel = place (master, std::make_unique<MasterSection> (editorContext));
    meterPanel = place (meter, std::make_unique<CpuVoiceMeter>());
    presetPanel = place (presetBar, std::make_unique<PresetSection> (editorContext));
    // The overlay stays out of sections, so it is never hidden, buffered or laid out with them.
    signalFlow = std::make_unique<SignalFlowOverlay> (editorContext);

    for (auto* component : sections)
        addAndMakeVisible (*component);
    // Buffering is switched on before the overlay is added, and the loop only reaches sections, so
    // the animated overlay is never cached.
    cacheLayers (true);
    // Added last, so it is drawn above every section.
    addAndMakeVisible (*signalFlow);

    // Only these six sections' knobs become cable targets with routing edits.
    for (const auto* section : std::initializer_list<const KnobSection*> { oscillators, filterPanel, ampPanel, lfos, effectsPanel, masterPanel })
        wireKnobs (*section);
    // An LFO's cable starts at its handle, or at its tab while another LFO is shown.
    const ModSourceID lfoSources[] = { ModSourceID::lfo1, ModSourceID::lfo2, ModSourceID::lfo3, ModSourceID::lfo4 };
    for (int i = 0; i < LfoSection::lfoCount; ++i)
        signalFlow->sourceComponents[lfoSources[i]] = { &lfos->dragHandle (i), &lfos->tab (i) };
    // An envelope's cable starts at its handle, or at its tab while the
    // other envelope is shown.
    signalFlow->sourceComponents[ModSourceID::modenv1] = { &envelopes->handle (0), &envelopes->tab (0) };
    signalFlow->sourceComponents[ModSourceID::modenv2] = { &envelopes->handle (1), &envelopes->tab (1) };
    // The matrix's own expand button reaches the page through this, so the page can hide the other
    // sections.
    matrixPanel->onExpandChanged = [this] (bool expanded) { setMatrixExpanded (expanded); };
    setOpaque (true);
}

AdvancedEditorContent::~AdvancedEditorContent() = default;

void AdvancedEditorContent::wireKnobs (const KnobSection& section)
{
    for (auto* knob : section.getKnobs())
    {
        signalFlow->targetComponents[knob->paramId] = knob;
        // The lambdas capture this; the knobs live inside sections the page owns, so they go
        // before it does.
        knob->onAddModulation = [this] (ModSourceID source, ParamID target, float depth, ModScope scope)
        {
            context.addRouting (source, target, depth, scope);
        };
        // The knob's routing index is narrowed to the int the context takes.
        knob->onRemoveModulation = [this] (std::size_t routing) { context.removeRouting (static_cast<int> (routing)); };
        knob->onSetModulationDepth = [this] (std::size_t routing, float depth) { context.setRoutingDepth (static_cast<int> (routing), depth); };
    }
}

void AdvancedEditorContent::tick()
{
    oscillators->refresh();
    filterPanel->refresh();
    ampPanel->refresh();
    lfos->refresh();
    envelopes->showValues (context);
    effectsPanel->refresh();
    masterPanel->refresh();
    matrixPanel->grid().refresh();
    meterPanel->show (context.cpuLoadPercent(), context.activeVoiceCount(), kMaxVoices);
    subNoisePanel->refresh();
    signalFlow->tick();
    presetPanel->morphBar().showKept();
}

void AdvancedEditorContent::paint (juce::Graphics& g) { g.fillAll (palette::background); }

void AdvancedEditorContent::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails& details)
{
    // Only a drag started from a modulation source handle is told that it ended.
    if (auto* handle = dynamic_cast<ModSourceDragHandle*> (details.sourceComponent.get()))
        handle->dragEnded();
    // The drag's image held the keys (for Escape) and goes now.
    returnKeysToKeyboard (*this);
}

bool AdvancedEditorContent::escapePressed()
{
    // false lets the caller use Escape for something else.
    if (! matrixExpanded)
        return false;
    setMatrixExpanded (false);
    return true;
}

void AdvancedEditorContent::setMatrixExpanded (bool expanded)
{
    // The matrix is told first, then every other section is hidden or shown, and resized runs last
    // so the layout sees the new state.
    matrixPanel->setExpanded (expanded); // its button and its columns follow
    matrixExpanded = expanded;
    for (std::size_t i = 0; i < sections.size(); ++i)
        if (i != matrix)
            sections[i]->setVisible (! expanded);
    resized();
}

void AdvancedEditorContent::resized()
{
    if (matrixExpanded)
    {
        // The hidden sections keep their last bounds.
        section (matrix).setBounds (expandedMatrixBounds (getWidth(), getHeight()));
    }
    else
    {
        const auto layout = layoutProPage (getWidth(), getHeight());
        // bounds[i] goes to sections[i], so these eleven entries must stay in the Section enum's
        // order.
        const juce::Rectangle<int> bounds[] = { layout.oscillator, layout.subNoise, layout.filter, layout.amp, layout.lfo, layout.envelope,
                                                layout.matrix, layout.effects, layout.master, layout.meter, layout.presetBar };
        for (std::size_t i = 0; i < sections.size(); ++i)
            sections[i]->setBounds (bounds[i]);
    }
    signalFlow->setBounds (getLocalBounds());
    // After each layout the overlay is brought back to the top without taking keyboard focus.
    signalFlow->toFront (false);
}

// Each section keeps a picture of itself, redrawn only where it changed: the
// cables' animation above them then costs a copy of those pictures, not a
// repaint of every knob under a cable.
void AdvancedEditorContent::cacheLayers (bool allowed)
{
    // Only the sections in the sections array change; the overlay keeps drawing live.
    for (auto* component : sections)
        component->setBufferedToImage (allowed);
}

} // namespace plumora
