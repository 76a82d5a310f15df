#pragma once

#include "PresetDocument.h"

namespace plumora
{

// The "simpleMeta" object of a preset file. The map point and the
// animations are written only when the metadata carries them.
juce::var simpleMetaToJson (const SimpleMeta& meta);

// Never fails. What cannot be used is left out: a map point without two
// numbers (each is clamped to 0 ... 1), an animation entry with an unknown
// block, source or target or a second entry for a block; "blockAnimations"
// that is no array counts as not recorded.
SimpleMeta simpleMetaFromJson (const juce::var& json);

} // namespace plumora
