/*
 * Converts the editor window's scale to and from whole percents, forces any scale into the allowed
 * percent range, and keeps a per-user default scale in a JSON settings file. readUserDefault falls
 * back to 1 whenever the file, its JSON or the value cannot be used. writeUserDefault merges the
 * scale into the existing object. If the file holds something other than an object, it first
 * copies that file aside and then starts a fresh object. UserFiles then replaces the file.
 */
#include "WindowScale.h"

#include "presets/SafeJson.h"
#include "presets/UserFiles.h"

#include <cmath>

namespace plumora::WindowScale
{
namespace
{
const juce::Identifier kWindowScale ("windowScale");
// Nesting limit handed to parseJsonSafely for every read of the settings file.
constexpr int kDeepestNesting = 32;

juce::File setAsideFileFor (const juce::File& settings)
{
    // getFileExtension keeps its dot, so Settings.json maps to Settings.unreadable.json in the
    // same folder.
    return settings.getSiblingFile (settings.getFileNameWithoutExtension() + ".unreadable" + settings.getFileExtension());
}
} // namespace

float fromPercent (int percent) noexcept
{
    return static_cast<float> (percent) / 100.0f;
}

int toPercent (float scale) noexcept
{
    // Goes through usable first, so NaN gives 100 and out-of-range scales clamp; 1.2499999 becomes
    // 1.25 and then 125.
    return static_cast<int> (std::lround (usable (scale) * 100.0f));
}

float usable (float scale) noexcept
{
    // Every comparison with NaN is false, so NaN joins zero and negatives here.
    if (! (scale > 0.0f)) // NaN too
        return 1.0f;
    // Tested before multiplying and rounding, so huge values and infinity never reach lround,
    // whose result could not hold them.
    if (scale >= fromPercent (largestPercent))
        return fromPercent (largestPercent);
    // Rounds to the nearest percent before clamping: 1.2549 gives 125 and 1.25, and 0.004 gives 0
    // and is then raised to 50, giving 0.5.
    const auto percent = static_cast<int> (std::lround (scale * 100.0f));
    return fromPercent (juce::jlimit (smallestPercent, largestPercent, percent));
}

juce::File userSettingsFile()
{
    return UserFiles::folder().getChildFile ("Settings.json");
}

float readUserDefault (const juce::File& settings)
{
    if (! settings.existsAsFile())
        return 1.0f;
    const auto parsed = parseJsonSafely (settings.loadFileAsString(), kDeepestNesting);
    const auto* object = parsed.getDynamicObject();
    // An unparseable file or a non-object result has no dynamic object, so it also yields 1.
    if (object == nullptr || ! object->hasProperty (kWindowScale))
        return 1.0f;
    const auto value = object->getProperty (kWindowScale);
    // Strings, booleans, arrays and objects under the key are ignored rather than converted.
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return 1.0f;
    return usable (static_cast<float> (doubleFrom (value)));
}

bool writeUserDefault (const juce::File& settings, float scale)
{
    juce::var content;
    if (settings.existsAsFile())
    {
        content = parseJsonSafely (settings.loadFileAsString(), kDeepestNesting);
        // The file exists but holds no object; merging into it would lose its text.
        if (content.getDynamicObject() == nullptr)
        {
            const auto setAside = setAsideFileFor (settings);
            // If the copy fails, nothing is written, so the unreadable original stays untouched.
            if (! settings.copyFileTo (setAside))
                return false;
            content = juce::var();
        }
    }
    if (content.getDynamicObject() == nullptr)
        content = juce::var (new juce::DynamicObject());
    // A whole percent, written as 1.25 rather than a float's 1.2499999.
    content.getDynamicObject()->setProperty (kWindowScale, toPercent (scale) / 100.0);

    // Makes sure the folder exists before the file is replaced.
    if (! settings.getParentDirectory().createDirectory())
        return false;
    return UserFiles::replaceWithText (settings, juce::JSON::toString (content) + "\n");
}

} // namespace plumora::WindowScale
