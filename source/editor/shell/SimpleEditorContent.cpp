#include "SimpleEditorContent.h"

#include "OnMessageThread.h"
#include "PageLayouts.h"
#include "editor/controls/PlumKnob.h"
#include "editor/look/Palette.h"
#include "editor/presets/PresetMessages.h"
#include "editor/sections/ArpSection.h"
#include "editor/simple/CharacterBlockComponent.h"
#include "editor/simple/SoundMap.h"
#include "editor/simple/TimbreLibrary.h"
#include "simple/CharacterMap.h"
#include "simple/ResourcesFolder.h"
#include "simple/SimpleChoices.h"
#include "presets/SimpleMetaJson.h"
#include "processor/PluginProcessor.h"
#include "simple/Timbre.h"

namespace plumora
{

SimpleEditorContent::SimpleEditorContent (EditorContext& editorContext)
    : EditorContent (editorContext),
      simpleChoices (std::make_unique<SimpleChoices> (loadCharacterMaps (findResourcesFolder()))),
      library (std::make_unique<TimbreLibrary> (editorContext, loadTimbreLibrary (findResourcesFolder()))),
      map (std::make_unique<SoundMap> (editorContext)),
      arpStrip (std::make_unique<ArpSection> (editorContext)),
      pick (std::make_unique<PlumKnob> (editorContext, ParamID::pick_attack, "Pick")),
      saveFlow (editorContext.presets(), "Simple")
{
    pick->attachToParameter();
    library->onTimbreSelected = [this] (const Timbre& timbre) { timbreChosen (timbre); };
    map->writeSettings = [this] (const std::vector<ParameterSetting>& settings, bool byUser) { writeMapSettings (settings, byUser); };
    addAndMakeVisible (*library);
    addAndMakeVisible (*map);
    const auto resources = findResourcesFolder();
    for (std::size_t i = 0; i < simpleChoices->size(); ++i)
        addAndMakeVisible (*blocks.emplace_back (std::make_unique<CharacterBlockComponent> (editorContext, *simpleChoices, i)));
    if (blocks.size() < 5)
    {
        missingData.setText ("Some sound-design data is missing: reinstall Plumora to restore "
                                 + resources.getChildFile ("character_maps").getFullPathName(),
                             juce::dontSendNotification);
        missingData.setColour (juce::Label::textColourId, palette::textDim);
        addAndMakeVisible (missingData);
    }
    addAndMakeVisible (*arpStrip);

    save.onClick = [this] { savePreset(); };
    saveFlow.useWindowsOver (*this);
    saveFlow.reopenDialog = [this] (const SaveChoice& shown) { savePreset (shown); };
    resetAll.onClick = [this]
    {
        for (auto& block : blocks)
            block->reset();
    };
    for (auto* button : { &save, &resetAll })
    {
        button->setColour (juce::TextButton::buttonColourId, palette::panel);
        button->setColour (juce::TextButton::textColourOffId, palette::textDim);
        addAndMakeVisible (*button);
    }
    addAndMakeVisible (*pick);
    setOpaque (true);
    context.presets().addListener (this);
    auto& kept = context.pageChoices();
    showKeptChoices();
    kept.showing = [this] { return choicesShownNow(); };
    kept.onSimpleChanged = [this] { showKeptChoicesIfChanged(); };
}

SimpleEditorContent::~SimpleEditorContent()
{
    auto& kept = context.pageChoices();
    kept.keepShown (choicesShownNow());
    kept.showing = nullptr;
    kept.onSimpleChanged = nullptr;
    context.presets().removeListener (this);
}

void SimpleEditorContent::showKeptChoicesIfChanged()
{
    if (context.pageChoices().simpleChanges() != changesShown)
        showKeptChoices();
}

std::shared_ptr<const SimplePageChoices> SimpleEditorContent::choicesShownNow()
{
    return std::make_shared<SimplePageChoices> (shownChoices(), std::make_shared<SimpleChoices> (*simpleChoices));
}

void SimpleEditorContent::keepChoicesShown()
{
    auto& kept = context.pageChoices();
    kept.keepShown (choicesShownNow());
    changesShown = kept.simpleChanges();
}

// The instance's choices, made elsewhere (an undo, a host's restore, a
// preset, this page before it was built again): shown, and where only what
// was chosen is known, the sound's values and routings claimed from it.
void SimpleEditorContent::showKeptChoices()
{
    auto& instance = context.pageChoices();
    changesShown = instance.simpleChanges();
    const auto kept = instance.simple();
    if (kept == nullptr)
        return;
    if (kept->claims == nullptr)
        return restoreChoices (kept->meta, kept->replacesEverything);

    *simpleChoices = *kept->claims;
    simpleChoices->forgetVanished (context.routings());
    {
        const juce::ScopedValueSetter<bool> quiet (restoring, true);
        if (kept->meta.timbreName.isNotEmpty() && kept->meta.timbreCategory.isNotEmpty())
            library->showByNames (kept->meta.timbreCategory, kept->meta.timbreName);
        else
            library->showNoTimbre();
    }
    if (kept->meta.mapPosition)
        map->showPosition (kept->meta.mapPosition->x, kept->meta.mapPosition->y);
    repaintBlocks();
    library->followSoundsWtPosition();
}

// A preset without choices of its own leaves the page's, less the routings
// the new sound no longer holds.
void SimpleEditorContent::currentPresetChanged (const juce::String&)
{
    onMessageThread (*this, [this]
    {
        simpleChoices->forgetVanished (context.routings());
        repaintBlocks();
    });
}

// A chosen timbre hands its maps to the sound map, which applies them at
// once beneath the blocks' choices; the chosen steps' values go back wherever
// the timbre itself wrote over them.
void SimpleEditorContent::timbreChosen (const Timbre& timbre)
{
    map->setTimbreMaps (timbre.brightnessMap, timbre.harshnessMap, ! restoring);
    if (! restoring)
        simpleChoices->reassert (library->parametersLastWritten(), context.parameterWriter());
    library->followSoundsWtPosition();
}

void SimpleEditorContent::writeMapSettings (const std::vector<ParameterSetting>& settings, bool byUser)
{
    const auto writer = context.parameterWriter();
    if (byUser)
    {
        for (const auto& setting : settings)
            writer.set (setting.id, setting.value);
        simpleChoices->mapMoved (settings);
    }
    else
    {
        simpleChoices->mapReapplied (settings, writer);
    }
    library->followSoundsWtPosition();
}

void SimpleEditorContent::repaintBlocks()
{
    for (auto& block : blocks)
        block->repaint();
}

// The choices a preset or project was saved with become the page's, shown
// without being applied: the sound holds their values and routings, and
// whatever the user changed after choosing them, so restoring a preset on
// this page sounds exactly like loading it on the other. The sound map only
// takes the timbre's maps. A preset's block saved with no step keeps its
// own; one saved before animations were recorded keeps its animation while
// the sound still holds its routing. A project's choices replace all.
void SimpleEditorContent::restoreChoices (const SimpleMeta& meta, bool replacesEverything)
{
    const auto& routings = context.routings();
    if (replacesEverything)
        *simpleChoices = SimpleChoices (loadCharacterMaps (findResourcesFolder()));
    {
        const juce::ScopedValueSetter<bool> quiet (restoring, true);
        if (meta.timbreName.isNotEmpty() && meta.timbreCategory.isNotEmpty())
            library->showByNames (meta.timbreCategory, meta.timbreName);
        else if (replacesEverything)
            library->showNoTimbre();
    }
    // Saved before the point was kept: the dot where a new page starts it.
    const auto point = meta.mapPosition.value_or (juce::Point<float> (0.5f, 0.5f));
    map->showPosition (point.x, point.y);
    simpleChoices->restoreMapPoint (meta.mapPosition ? map->settings() : std::vector<ParameterSetting>());

    const auto restored = std::min<std::size_t> (blocks.size(), meta.steps.size());
    for (std::size_t i = 0; i < restored; ++i)
        if (meta.steps[i] >= 0)
            simpleChoices->restoreStep (i, meta.steps[i], routings);
    if (meta.animationsRecorded)
        for (std::size_t i = 0; i < restored; ++i)
        {
            std::optional<ModConnection> animation;
            for (const auto& saved : meta.animations)
                if (saved.block == static_cast<int> (i))
                    animation = ModConnection { saved.source, saved.target };
            simpleChoices->restoreAnimation (i, animation, routings);
        }
    simpleChoices->forgetVanished (routings);
    repaintBlocks();
    library->followSoundsWtPosition();
    keepChoicesShown();
}

void SimpleEditorContent::recordSimpleMeta() { context.presets().setPendingSimpleMeta (shownChoices()); }

SimpleMeta SimpleEditorContent::shownChoices()
{
    SimpleMeta meta;
    if (const auto* timbre = library->selectedTimbre())
    {
        meta.timbreName = timbre->name;
        meta.timbreCategory = library->selectedCategoryName();
    }
    meta.mapPosition = juce::Point<float> (map->brightness(), map->harshness());
    meta.animationsRecorded = true;
    simpleChoices->forgetVanished (context.routings());
    for (std::size_t i = 0; i < std::min<std::size_t> (blocks.size(), meta.steps.size()); ++i)
    {
        meta.steps[i] = blocks[i]->getCurrentStep();
        if (const auto& animation = simpleChoices->block (i).animation)
            meta.animations.push_back ({ static_cast<int> (i), animation->source, animation->target });
    }
    return meta;
}

void SimpleEditorContent::savePreset()
{
    SaveChoice shown;
    shown.name = context.presets().getCurrentPresetName();
    const bool timbreChosen = library != nullptr && library->selectedTimbre() != nullptr;
    shown.category = suggestedCategory (context.presets(), timbreChosen ? library->selectedCategoryName() : juce::String());
    savePreset (shown);
}

void SimpleEditorContent::savePreset (const SaveChoice& shown)
{
    recordSimpleMeta();
    juce::Component::SafePointer<SimpleEditorContent> safe (this);
    auto& manager = context.presets();
    openSaveDialog (*this, "Name your preset:", shown.name,
                    { { "category", "Category:", presetCategories, presetCategories.indexOf (shown.category) } },
                    [&manager] (const juce::String& typed) { return nameHint (manager, typed); },
                    [safe] (int result, juce::AlertWindow& dialog)
                    {
                        if (safe != nullptr)
                            safe->finishSave (result, dialog.getTextEditorContents ("name"), dialog.getComboBoxComponent ("category")->getText());
                    });
}

void SimpleEditorContent::finishSave (int result, const juce::String& name, const juce::String& category)
{
    if (result != 1 || name.trim().isEmpty())
    {
        context.presets().clearPendingSimpleMeta();
        return;
    }
    SaveChoice choice;
    choice.name = name;
    choice.category = category;
    saveFlow.finish (choice);
}

void SimpleEditorContent::tick()
{
    showKeptChoicesIfChanged(); // a host may restore a project from another thread
    const auto position = context.arpeggiatorPosition();
    arpStrip->updateSteps (position.step, position.length);
    library->followSoundsWtPosition(); // the host or a preset may move the table position too
}

void SimpleEditorContent::paint (juce::Graphics& g) { g.fillAll (palette::pageSimple); }

void SimpleEditorContent::resized()
{
    const auto layout = layoutSimplePage (getWidth(), getHeight(), static_cast<int> (blocks.size()), arpStrip->isExpanded());
    library->setBounds (layout.timbreLibrary);
    map->setBounds (layout.soundMap);
    for (std::size_t i = 0; i < blocks.size(); ++i)
        blocks[i]->setBounds (layout.blocks[i]);
    missingData.setBounds (layout.saveButton.getX() - 600, layout.saveButton.getY(), 590, layout.saveButton.getHeight());
    arpStrip->setBounds (layout.arpeggiator);
    pick->setBounds (layout.pickKnob);
    save.setBounds (layout.saveButton);
    resetAll.setBounds (layout.resetAllButton);
}

} // namespace plumora
