#pragma once

#include "PresetDocument.h"

#include <functional>

namespace plumora
{

// What a list of presets keeps of a user preset: what the browser, the menus
// and the S!MPLE page show (name, scope, tags, effect target, the tables'
// ids, simpleMeta, the page it was saved from, its file), never the sound
// itself (parameters, routings, the tables' samples, the tuning), which can
// take megabytes. Loading a listing reads its file (PresetManager::loadPreset).
PresetDocument listingOf (PresetDocument document);

// Asked between files and between a file's chunks: true when a read should
// stop at once (its thread is being stopped).
using StopAsked = std::function<bool()>;

// A preset file read as a listing. Strings too long for a listed field (a
// table's samples) are skipped while the file is read, so a file of
// megabytes never lies whole in memory. An unreadable file, or a read
// stopped, gives a document with no name.
PresetDocument readPresetListing (const juce::File& file, const StopAsked& stop = {});

} // namespace plumora
