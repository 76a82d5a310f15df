#pragma once

#include "EditorContent.h"
#include "editor/presets/PresetSaveFlow.h"
#include "presets/PresetManager.h"

#include <functional>
#include <memory>
#include <vector>

namespace plumora
{

struct SimplePageChoices;

class PlumKnob;
class ArpSection;
class CharacterBlockComponent;
class TimbreLibrary;
class SoundMap;
class SimpleChoices;
struct Timbre;
struct ParameterSetting;

// The S!MPLE page: the timbre library and the sound map on top, the
// character blocks and the arpeggiator strip below, and a bottom bar with
// the "Pick" knob, "Save" and "Reset All".
class SimpleEditorContent : public EditorContent,
                            private PresetManager::Listener
{
public:
    explicit SimpleEditorContent (EditorContext& context);
    ~SimpleEditorContent() override;

    // Shows the timbre, sound map point, block steps and animations the
    // instance keeps (a preset's, a project's, an undo step's, or this page's
    // before it was built again), leaving the sound as it is; the blocks then
    // own the routings and values of what they show.
    void showKeptChoices();

    // "Save": records the timbre and block steps with the save, then asks
    // for a name and a category (the current preset's name, or what the
    // dialog held when it comes back); the dialog's result comes back
    // through finishSave (Cancel drops what was recorded; otherwise the
    // save conversation both pages share).
    void savePreset();
    void savePreset (const SaveChoice& shown);
    // Hands the manager the timbre, map point, steps and animations the next
    // save records.
    void recordSimpleMeta();
    // What the page shows chosen: the timbre, map point, steps, animations.
    SimpleMeta shownChoices();
    void finishSave (int result, const juce::String& name, const juce::String& category);
    // The windows it opens after the dialog; tests replace them.
    PresetSaveFlow& saveConversation() noexcept { return saveFlow; }

    void tick() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    TimbreLibrary& timbreLibrary() const noexcept { return *library; }
    SoundMap& soundMap() const noexcept { return *map; }
    ArpSection& arpeggiator() const noexcept { return *arpStrip; }
    const std::vector<std::unique_ptr<CharacterBlockComponent>>& characterBlocks() const noexcept { return blocks; }
    // What the blocks and the sound map chose, and what each of them set.
    const SimpleChoices& choices() const noexcept { return *simpleChoices; }
    // Shown when the data files gave fewer than the five blocks.
    const juce::Label& dataNote() const noexcept { return missingData; }
    PlumKnob& pickKnob() const noexcept { return *pick; }
    juce::TextButton& saveButton() noexcept { return save; }
    juce::TextButton& resetAllButton() noexcept { return resetAll; }

private:
    void currentPresetChanged (const juce::String& name) override;
    void timbreChosen (const Timbre&);
    void writeMapSettings (const std::vector<ParameterSetting>&, bool byUser);
    void repaintBlocks();
    void showKeptChoicesIfChanged();
    void restoreChoices (const SimpleMeta& meta, bool replacesEverything);
    // What the page shows chosen and what each choice set, as the instance
    // (and each undo step) keeps it.
    std::shared_ptr<const SimplePageChoices> choicesShownNow();
    void keepChoicesShown();

    std::unique_ptr<SimpleChoices> simpleChoices;
    std::unique_ptr<TimbreLibrary> library;
    std::unique_ptr<SoundMap> map;
    std::unique_ptr<ArpSection> arpStrip;
    std::vector<std::unique_ptr<CharacterBlockComponent>> blocks;
    juce::Label missingData;
    std::unique_ptr<PlumKnob> pick;
    juce::TextButton save { "Save" }, resetAll { "Reset All" };
    PresetSaveFlow saveFlow;
    bool restoring = false;
    std::uint32_t changesShown = 0;
};

} // namespace plumora
