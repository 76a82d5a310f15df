/*
 * Lays out the filter's five knobs beneath a filter-scope presets menu, and places the amp
 * envelope's four knobs in a two-by-two grid.
 */
#include "FilterSection.h"

namespace plumora
{
namespace
{
// The predicate given to the presets menu is true only for the complete scope.
bool clearsOnComplete (int scope) { return scope == static_cast<int> (PresetScope::complete); }
} // namespace

FilterSection::FilterSection (EditorContext& editorContext)
    : KnobSection (editorContext, "FILTER",
                   { { "Type", ParamID::filt_type }, { "Cutoff", ParamID::filt_cutoff }, { "Reso", ParamID::filt_reso },
                     { "Drive", ParamID::filt_drive }, { "Env", ParamID::filt_env_amount } }),
      presets (editorContext, PresetScope::filter, "Presets", clearsOnComplete)
{
    addAndMakeVisible (presets);
}

void FilterSection::resized()
{
    const int b = std::max (getWidth() - 4, 0), a = std::max (getHeight() - 4, 0);
    // The menu sits at the top right, up to 100 wide.
    presets.setBounds (b - std::min (b, 100) + 2, 0, std::min (b, 100), std::min (a, 14) + 4);
    const int top = 16, rest = std::max (a - 14, 0);
    // The top row takes half of the knob height, and the bottom row takes the rest.
    const int firstRow = std::min (rest, rest / 2);
    const auto& k = getKnobs();
    k[0]->setBounds (2, top, b / 3, firstRow);                        // Type
    k[1]->setBounds (2 + b / 3, top, b / 3, firstRow);                // Cutoff
    // The last column takes the remainder of the width: a width of 100 gives columns of 33, 33 and
    // 34.
    k[4]->setBounds (2 + 2 * (b / 3), top, b - 2 * (b / 3), firstRow); // Env
    k[2]->setBounds (2, top + firstRow, b / 2, rest - firstRow);       // Reso
    k[3]->setBounds (2 + b / 2, top + firstRow, b - b / 2, rest - firstRow); // Drive
}

AmpSection::AmpSection (EditorContext& editorContext)
    : KnobSection (editorContext, "AMP",
                   { { "Atk", ParamID::amp_attack }, { "Dec", ParamID::amp_decay }, { "Sus", ParamID::amp_sustain }, { "Rel", ParamID::amp_release } })
{
}

void AmpSection::resized()
{
    layoutGrid (getKnobs(), { 2, 16, std::max (getWidth() - 4, 0), std::max (getHeight() - 18, 0) }, 2, 2);
}

} // namespace plumora
