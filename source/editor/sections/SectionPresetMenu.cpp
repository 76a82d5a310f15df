/*
 * A combo box that lists one scope's presets and loads the one picked. listed() fetches the
 * scope's presets and drops any that the optional keep predicate rejects. refill gives each named
 * entry the id of its position plus one, and onChange maps the selected id back through a fresh
 * listed() call. The menu listens to the preset library: a list change refills it, and a load
 * notice clears the selection when the clearsOn rule accepts the loaded scope.
 */
#include "SectionPresetMenu.h"

#include "editor/look/Palette.h"
#include "editor/shell/OnMessageThread.h"

namespace plumora
{

SectionPresetMenu::SectionPresetMenu (EditorContext& editorContext, PresetScope presetScope, const juce::String& placeholder,
                                      std::function<bool (int)> clearsOnLoad, std::function<bool (const PresetDocument&)> keepDocument)
    : context (editorContext), scope (presetScope), clearsOn (std::move (clearsOnLoad)), keep (std::move (keepDocument))
{
    setColour (juce::ComboBox::backgroundColourId, palette::control);
    setColour (juce::ComboBox::textColourId, palette::textDim);
    setColour (juce::ComboBox::outlineColourId, palette::invisible);
    setTextWhenNothingSelected (placeholder);
    // The title drops trailing dots and spaces, so "Presets..." becomes "Presets".
    setTitle (placeholder.trimCharactersAtEnd (". "));
    onChange = [this]
    {
        // Id 0 (nothing selected) gives -1, and any position beyond the current list is ignored.
        const int position = getSelectedId() - 1;
        const auto documents = listed();
        if (position >= 0 && position < static_cast<int> (documents.size()))
            context.loadPreset (*documents[static_cast<std::size_t> (position)]);
    };
    refill();
    context.presets().addListener (this);
}

SectionPresetMenu::~SectionPresetMenu() { context.presets().removeListener (this); }

std::vector<const PresetDocument*> SectionPresetMenu::listed() const
{
    auto documents = context.presets().getPresetsForScope (scope, {}, false);
    // With no keep predicate, every preset of the scope stays in the list.
    if (keep)
        documents.erase (std::remove_if (documents.begin(), documents.end(), [this] (const PresetDocument* d) { return ! keep (*d); }),
                         documents.end());
    return documents;
}

// Item ids are list positions plus one; a nameless entry leaves a gap.
void SectionPresetMenu::refill()
{
    // Clearing without notification keeps onChange from loading anything.
    clear (juce::dontSendNotification);
    const auto documents = listed();
    for (std::size_t i = 0; i < documents.size(); ++i)
        if (documents[i]->name.isNotEmpty())
            addItem (documents[i]->name, static_cast<int> (i) + 1);
}

void SectionPresetMenu::presetListChanged()
{
    onMessageThread (*this, [this] { refill(); });
}

void SectionPresetMenu::presetLoaded (int loadedScope)
{
    onMessageThread (*this, [this, loadedScope]
    {
        // With no clearsOn rule, the selection is never cleared.
        if (clearsOn && clearsOn (loadedScope))
            setSelectedId (0, juce::dontSendNotification);
    });
}

} // namespace plumora
