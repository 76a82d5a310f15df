/*
 * Reads and writes MIDI mappings in two places: an element inside a host-state ValueTree, and a
 * JSON default file. Both readers send each entry through take, which checks it and shares one set
 * of already-listed parameters, so only the first usable mapping of a parameter is kept and every
 * rejected entry is counted as dropped. remove strips all mapping elements from a state before
 * that state becomes the parameter tree. readFile never fails outright: it reports any problem as
 * a message for the user, next to whatever mappings it could keep.
 */
#include "MidiMappingStore.h"

#include "MidiControllerMap.h"
#include "presets/SafeJson.h"
#include "presets/UserFiles.h"

#include <cmath>
#include <optional>
#include <set>

namespace plumora::MidiMappingStore
{
namespace
{
const juce::Identifier kMappingsElement ("MIDIMAPPINGS");
const juce::Identifier kMappingElement ("MAPPING");
const juce::Identifier kParameter ("parameter"), kController ("controller");
const char* const kFileName = "MidiMappings.json";
// A file of every parameter mapped takes some 8 kB; one far larger is not ours.
constexpr juce::int64 kLargestFile = 1024 * 1024;

// A whole number written as digits or as a number; anything else (a
// fraction, text with other characters, an overlong number) is none.
std::optional<int> wholeNumber (const juce::var& value)
{
    // Text must be one to three digits after trimming, so "74" and " 74 " give 74, while "-5",
    // "7.0" and "0074" give none.
    if (value.isString())
    {
        const auto text = value.toString().trim();
        if (text.isEmpty() || text.length() > 3 || ! text.containsOnly ("0123456789"))
            return std::nullopt;
        return text.getIntValue();
    }
    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        const double number = static_cast<double> (value);
        // 74.0 gives 74, while 74.5, NaN and infinity give none; the bound of 1000 keeps the int
        // cast in range, and isLearnable decides the real range afterwards.
        if (! std::isfinite (number) || number != std::floor (number) || std::abs (number) > 1000.0)
            return std::nullopt;
        return static_cast<int> (number);
    }
    return std::nullopt;
}

// Appends one mapping when it is usable; says whether it was.
bool take (const juce::var& parameterText, const juce::var& controllerValue, MidiMappings& mappings, std::set<ParamID>& listed)
{
    if (! parameterText.isString())
        return false;
    const auto id = findParamID (parameterText.toString().toStdString());
    const auto controller = wholeNumber (controllerValue);
    // The insert runs last, so a parameter is marked as listed only once its mapping is otherwise
    // usable; a bad first entry does not block a later good one for the same parameter.
    if (! id || ! controller || ! MidiControllerMap::isLearnable (*controller) || ! listed.insert (*id).second)
        return false;
    mappings.emplace_back (*id, *controller);
    return true;
}
} // namespace

void write (juce::ValueTree& state, const MidiMappings& mappings)
{
    juce::ValueTree element (kMappingsElement);
    for (const auto& [id, controller] : mappings)
    {
        juce::ValueTree mapping (kMappingElement);
        // Stored by the catalogue's id text, which read turns back into a ParamID through
        // findParamID.
        mapping.setProperty (kParameter, juce::String (parameterSpec (id).id), nullptr);
        mapping.setProperty (kController, controller, nullptr);
        element.appendChild (mapping, nullptr);
    }
    state.appendChild (element, nullptr);
}

Read read (const juce::ValueTree& state)
{
    Read result;
    const auto element = state.getChildWithName (kMappingsElement);
    if (! element.isValid())
        return result;
    result.present = true;
    std::set<ParamID> listed;
    // Only the first mappings element is read; any child of another type counts as dropped.
    for (const auto& mapping : element)
        if (! mapping.hasType (kMappingElement)
            || ! take (mapping.getProperty (kParameter), mapping.getProperty (kController), result.mappings, listed))
            ++result.dropped;
    return result;
}

void remove (juce::ValueTree& state)
{
    // The lookup runs again after each removal, so every mappings element goes, not just the
    // first.
    for (auto element = state.getChildWithName (kMappingsElement); element.isValid(); element = state.getChildWithName (kMappingsElement))
        state.removeChild (element, nullptr);
}

juce::File defaultFile() { return UserFiles::folder().getChildFile (kFileName); }

FileRead readFile (const juce::File& file)
{
    FileRead result;
    if (! file.existsAsFile())
        return result;

    const auto unreadable = [&file]
    {
        return "Plumora could not read your default MIDI mappings in\n" + file.getFullPathName()
               + "\nThis instance starts with no MIDI mappings. Saving the mappings as the default again "
                 "(right-click a knob) replaces the file.";
    };
    // A file over the size limit reads as empty text, which fails to parse and is reported as
    // unreadable.
    const auto text = file.getSize() <= kLargestFile ? file.loadFileAsString() : juce::String();
    const auto json = parseJsonSafely (text, 8);
    // The root must be an object with a "mappings" array; an array root or a missing key is
    // unreadable.
    const auto* list = json.getDynamicObject() != nullptr ? json.getProperty ("mappings", {}).getArray() : nullptr;
    if (list == nullptr)
    {
        result.problem = unreadable();
        return result;
    }

    std::set<ParamID> listed;
    int dropped = 0;
    for (const auto& item : *list)
        if (! take (item.getProperty ("parameter", {}), item.getProperty ("controller", {}), result.mappings, listed))
            ++dropped;
    // The wording follows the count: one dropped gives "One ... was", three give "3 ... were".
    if (dropped > 0)
        result.problem = (dropped == 1 ? juce::String ("One") : juce::String (dropped)) + " of your default MIDI mappings in\n"
                         + file.getFullPathName() + "\nnamed a parameter or controller Plumora cannot map and "
                         + (dropped == 1 ? "was" : "were") + " left out; the others are in place.";
    return result;
}

juce::Result writeFile (const juce::File& file, const MidiMappings& mappings)
{
    if (const auto made = file.getParentDirectory().createDirectory(); made.failed())
        return made;
    juce::Array<juce::var> list;
    for (const auto& [id, controller] : mappings)
    {
        auto mapping = std::make_unique<juce::DynamicObject>();
        mapping->setProperty ("parameter", juce::String (parameterSpec (id).id));
        mapping->setProperty ("controller", controller);
        // release hands the object to the var, which then owns it by reference count.
        list.add (juce::var (mapping.release()));
    }
    auto root = std::make_unique<juce::DynamicObject>();
    // readFile does not check this version number.
    root->setProperty ("version", 1);
    root->setProperty ("mappings", list);
    if (UserFiles::replaceWithText (file, juce::JSON::toString (juce::var (root.release())) + "\n"))
        return juce::Result::ok();
    return juce::Result::fail ("Plumora could not write\n" + file.getFullPathName()
                               + "\nCheck that its folder can be written to and that the disk is not full.");
}

} // namespace plumora::MidiMappingStore
