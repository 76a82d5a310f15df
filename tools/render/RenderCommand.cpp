/*
 * Runs the command-line renderer from its arguments to a written WAV and a short report.
 * runRenderCommand parses the options and sets up a PlumoraAudioProcessor. It loads the preset by
 * file or by name, suggesting the closest names when none matches, and applies any tuning files.
 * It then builds the performance, checks the render's length, renders with an optional progress
 * bar and writes the WAV and picture. Every failure prints one prefixed line to err and returns 2;
 * help and the preset list return 0 before any rendering.
 */
#include "RenderCommand.h"

#include "OfflineRenderer.h"
#include "RenderOptions.h"
#include "RenderPicture.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <ostream>

namespace plumora::render
{
namespace
{
// Caps the processor's own tail when --tail is not given; an explicit tail is taken as parsed.
constexpr double kLongestDefaultTail = 15.0;

// Levenshtein distance with two rolling rows of b's length plus one, each cell the cheapest of
// deleting, inserting or substituting a character; e.g. "kitten" and "sitting" score 3.
int editDistance (const juce::String& a, const juce::String& b)
{
    std::vector<int> previous (static_cast<std::size_t> (b.length() + 1)), current (previous.size());
    for (int j = 0; j <= b.length(); ++j)
        previous[static_cast<std::size_t> (j)] = j;
    for (int i = 1; i <= a.length(); ++i)
    {
        current[0] = i;
        for (int j = 1; j <= b.length(); ++j)
            current[static_cast<std::size_t> (j)] = std::min ({ previous[static_cast<std::size_t> (j)] + 1, current[static_cast<std::size_t> (j - 1)] + 1,
                                                                previous[static_cast<std::size_t> (j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1) });
        // After the swap, previous holds the row just filled, so the answer is its last entry.
        std::swap (previous, current);
    }
    return previous.back();
}

void listPresets (PresetManager& presets, std::ostream& out)
{
    // One tab-separated line per preset: origin, scope, category, name.
    const auto print = [&out] (const char* origin, const std::vector<PresetDocument>& list)
    {
        for (const auto& document : list)
            out << origin << "\t" << scopeId (document.scope) << "\t" << document.tags.category << "\t" << document.name << "\n";
    };
    print ("factory", presets.getFactoryPresets());
    print ("user", presets.getUserPresets());
}

// The scale and mapping files the options name (either may be left out);
// the message of the first that does not read, or empty.
std::string applyTuningFiles (TuningSetting& tuning, const RenderOptions& options)
{
    // With neither file named, the tuning is left as the preset set it.
    if (options.tuningFile == juce::File() && options.keymapFile == juce::File())
        return {};
    TuningFiles files;
    const std::pair<TuningPart, juce::File> parts[] = { { TuningPart::scale, options.tuningFile }, { TuningPart::keymap, options.keymapFile } };
    for (const auto& [part, file] : parts)
    {
        if (file == juce::File())
            continue;
        // Scale before keymap, each added to what was read so far; the first unreadable file
        // returns its message and leaves the tuning untouched.
        auto read = withTuningFile (files, part, file);
        if (auto* message = std::get_if<std::string> (&read))
            return *message;
        files = std::get<TuningFiles> (read);
    }
    return tuning.apply (files);
}

juce::String durationText (double seconds)
{
    // E.g. 90 s reads "90.0 s", 600 s "10.0 minutes", 10800 s "3.0 hours".
    if (seconds < 120.0)
        return juce::String (seconds, 1) + " s";
    if (seconds < 2.0 * 3600.0)
        return juce::String (seconds / 60.0, 1) + " minutes";
    return juce::String (seconds / 3600.0, 1) + " hours";
}

juce::String decibelsText (float gain)
{
    // Silence bottoms out at -150 dBFS rather than minus infinity.
    return juce::String (juce::Decibels::gainToDecibels (gain, -150.0f), 1) + " dBFS";
}
} // namespace

juce::StringArray closestNames (const juce::String& wanted, const juce::StringArray& names)
{
    std::vector<std::pair<int, juce::String>> scored;
    for (const auto& name : names)
        scored.emplace_back (editDistance (wanted.toLowerCase(), name.toLowerCase()), name);
    // Stable, so names at the same distance keep the order given; matching ignores case, but the
    // original names are returned.
    std::stable_sort (scored.begin(), scored.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    juce::StringArray closest;
    for (std::size_t i = 0; i < std::min<std::size_t> (3, scored.size()); ++i)
        closest.add (scored[i].second);
    return closest;
}

int runRenderCommand (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, bool showProgress)
{
    // Every failure exits with status 2 after one line on err prefixed with the program name.
    const auto fail = [&err] (const juce::String& message) { err << "plumora-render: " << message << "\n"; return 2; };

    const auto parsed = parseOptions (arguments);
    if (parsed.error.isNotEmpty())
        return fail (parsed.error);
    const auto& options = parsed.options;
    if (options.help)
    {
        out << usageText();
        return 0;
    }

    PlumoraAudioProcessor processor;
    processor.setQuality (options.quality);
    auto& presets = processor.presets();
    // No message loop runs here to deliver the instance's own read.
    presets.waitForUserPresets();
    if (options.listPresets)
    {
        listPresets (presets, out);
        return 0;
    }

    if (options.presetFile != juce::File())
    {
        const auto document = readPresetFile (options.presetFile);
        if (document.name.isEmpty())
            return fail ("'" + options.presetFile.getFullPathName() + "' is not a readable preset file");
        presets.loadPreset (document);
    }
    else if (! presets.loadPresetByName (options.presetName))
    {
        // A preset that exists but failed to load reports its own reason; otherwise the name was
        // not found and up to three near names are suggested.
        if (const auto failure = presets.takeLoadFailure(); failure.isNotEmpty())
            return fail (failure);
        juce::StringArray names;
        for (const auto* document : presets.getAllPresets())
            names.add (document->name);
        return fail ("no preset named '" + options.presetName + "'; closest: " + closestNames (options.presetName, names).joinIntoString (", "));
    }
    // What loading the preset could not do as it asked: say so, a line each.
    for (const auto& warning : juce::StringArray::fromLines (presets.takeLoadWarnings()))
        if (warning.isNotEmpty())
            err << "plumora-render: warning: " << warning << "\n";

    // After the preset, which may carry a tuning of its own.
    if (const auto message = applyTuningFiles (processor.tuning(), options); ! message.empty())
        return fail (message);

    const auto performance = options.midiFile != juce::File() ? loadMidiFile (options.midiFile, options.tempo)
                                                              : demoPhrase (options.tempo.value_or (120.0));
    if (performance.error.isNotEmpty())
        return fail (performance.error);
    for (const auto& warning : performance.warnings)
        err << "plumora-render: warning: " << warning << "\n";

    // An explicit --tail wins; otherwise the processor's tail is used, at most kLongestDefaultTail
    // seconds.
    const double tail = options.tailSeconds.value_or (juce::jmin (processor.getTailLengthSeconds(), kLongestDefaultTail));
    // Refused before rendering, rather than left to renderPerformance's own cap to cut short.
    if (renderLengthSamples (performance, options.sampleRate, tail) > static_cast<juce::int64> (kLongestRenderSeconds * options.sampleRate))
        return fail ("'" + options.midiFile.getFullPathName() + "' plays for " + durationText (performance.lastEventSeconds())
                     + "; a render is at most " + durationText (kLongestRenderSeconds) + " long, tail included");
    int shownPercent = -1;
    const auto progress = [&] (double done)
    {
        // Redrawn only when the whole percent changes; the bar is 25 characters, one per 4 %, so
        // 50 % shows 12 '#' and 13 spaces.
        const int percent = static_cast<int> (done * 100.0);
        if (! showProgress || percent == shownPercent)
            return;
        shownPercent = percent;
        err << "\r[" << std::string (static_cast<std::size_t> (percent / 4), '#') << std::string (static_cast<std::size_t> (25 - percent / 4), ' ')
            << "] " << percent << "%" << std::flush;
    };
    const auto rendered = renderPerformance (processor, performance, options.sampleRate, options.blockSize, tail, progress);
    // Wipes the bar, at most 32 characters wide, so the report starts on a clean line.
    if (showProgress)
        err << "\r" << std::string (40, ' ') << "\r" << std::flush;

    juce::String error;
    if (! writeWav (rendered, options.bits, options.output, error))
        return fail (error);
    if (options.picture != juce::File() && ! writePicture (rendered, options.picture, error))
        return fail (error);

    // Length of the written audio, tail included.
    const double seconds = rendered.audio.getNumSamples() / rendered.sampleRate;
    float peak = 0.0f, rms = 0.0f;
    // The report gives the louder channel's peak and RMS, not a mix of the two.
    for (int channel = 0; channel < 2; ++channel)
    {
        peak = juce::jmax (peak, rendered.audio.getMagnitude (channel, 0, rendered.audio.getNumSamples()));
        rms = juce::jmax (rms, rendered.audio.getRMSLevel (channel, 0, rendered.audio.getNumSamples()));
    }
    // The real-time factor divides audio seconds by wall seconds, floored at a nanosecond so a
    // near-instant render cannot divide by zero.
    out << "Rendered " << juce::String (seconds, 2) << " s of '" << presets.getCurrentPresetName() << "' to "
        << options.output.getFullPathName() << ": peak " << decibelsText (peak) << ", RMS " << decibelsText (rms) << ", "
        << juce::String (seconds / juce::jmax (rendered.renderSeconds, 1.0e-9), 1) << "x real time, "
        << (processor.engine().quality() == RenderQuality::High ? "high" : "normal") << " quality\n";
    // Only a non-standard tuning is reported, with the note on silent keys when there are any.
    if (! processor.tuning().files().isStandard())
    {
        const auto silentKeys = processor.tuning().silentKeysNote();
        out << "Tuning: " << processor.tuning().displayName() << (silentKeys.empty() ? "" : " (" + silentKeys + ")") << "\n";
    }
    return 0;
}

} // namespace plumora::render
