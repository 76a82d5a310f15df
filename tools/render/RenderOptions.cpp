/*
 * Turns the renderer's command-line arguments into RenderOptions and supplies its help text.
 * parseOptions walks the arguments once, and each flag takes its value through a lambda that
 * advances the index. Numbers go through parseNumber and a range check, and paths are resolved
 * into juce::File objects. The first problem stops the walk with a message in ParsedOptions.error.
 * A flag given twice keeps its last value, and anything not recognised, including a bare value, is
 * an error.
 */
#include "RenderOptions.h"

namespace plumora::render
{
namespace
{
// A whole string that is a finite number, or nothing.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    // Only digits, signs, point and exponent pass, so words such as "inf" or "nan" and a hex
    // "0x10" are refused before conversion.
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789+-.eE"))
        return std::nullopt;
    const double value = trimmed.getDoubleValue();
    // Catches overflow such as "1e999", which passes the character check.
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}
} // namespace

juce::String usageText()
{
    // The numbers here are written out, not derived from the parser's ranges or from
    // kLargestMidiFileBytes, kLongestRenderSeconds and kLongestDefaultTail, so they must be
    // changed along with them by hand.
    return "Usage: plumora-render [options]\n"
           "  --preset NAME        factory or user preset (default \"First Light\")\n"
           "  --preset-file PATH   a .pmpreset file\n"
           "  --midi FILE          standard MIDI file to play (default: a demo phrase)\n"
           "                       of type 0 or 1, at most 16 MB and a million messages;\n"
           "                       refused when it would play wrong (a division or tempo\n"
           "                       of 0, an event past the end of its track, a byte that\n"
           "                       is no MIDI where one must be). A render, tail included,\n"
           "                       lasts at most 20 minutes\n"
           "  --out FILE.wav       output (default plumora-demo.wav)\n"
           "  --png FILE.png       also draw the render (waveform over a spectrogram)\n"
           "  --sample-rate HZ     8000 to 384000 (default 48000)\n"
           "  --block SAMPLES      1 to 8192 (default 512)\n"
           "  --tempo BPM          host tempo, 20 to 999 (default: the MIDI file's, else 120)\n"
           "  --tail SECONDS       0 to 60 after the last note (default: the sound's tail, at most 15)\n"
           "  --bits 16|24|32      sample format; 32 is float (default 24)\n"
           "  --quality normal|high\n"
           "                       high renders whole voices at twice the rate, for about\n"
           "                       twice the CPU (default normal)\n"
           "  --tuning FILE.scl    play in a Scala scale (default 12-TET, A4 = 440 Hz)\n"
           "  --keymap FILE.kbm    map the scale's degrees to keys (alone: maps 12-TET)\n"
           "                       Keys sound from 8 Hz to 20 kHz. Refused (naming the line):\n"
           "                       a reference frequency outside that range, a pitch more\n"
           "                       than 13545 cents (the range's span) from the 1/1, a\n"
           "                       mapping entry past the scale's last degree. Refused too:\n"
           "                       UTF-16 text, and a folder for any file option. Keys a\n"
           "                       valid file puts out of range stay silent; the report\n"
           "                       counts them.\n"
           "  --list-presets       list the factory and user presets\n";
}

ParsedOptions parseOptions (const juce::StringArray& arguments)
{
    ParsedOptions parsed;
    auto& o = parsed.options;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& flag = arguments[i];
        // Advances i past the value it returns, so a flag's value is never read as the next flag;
        // a flag at the end of the list gets nothing.
        const auto value = [&] () -> std::optional<juce::String>
        {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        // Returns a copy of the result with the message set, ending parsing at the first error.
        const auto fail = [&parsed] (const juce::String& message) { parsed.error = message; return parsed; };
        // Missing, non-numeric and out-of-range values all come back as nothing, so each flag
        // gives one message for all three.
        const auto number = [&] (double low, double high) -> std::optional<double>
        {
            const auto text = value();
            if (! text)
                return std::nullopt;
            const auto n = parseNumber (*text);
            if (! n || *n < low || *n > high)
                return std::nullopt;
            return n;
        };

        // --help is recorded and parsing goes on, so a later bad option still fails.
        if (flag == "--help" || flag == "-h")
            o.help = true;
        else if (flag == "--list-presets")
            o.listPresets = true;
        else if (flag == "--preset")
        {
            const auto name = value();
            if (! name || name->trim().isEmpty())
                return fail ("--preset needs a preset name");
            o.presetName = *name;
        }
        else if (flag == "--preset-file" || flag == "--midi" || flag == "--out" || flag == "--png" || flag == "--tuning"
                 || flag == "--keymap")
        {
            const auto path = value();
            if (! path || path->isEmpty())
                return fail (flag + " needs a file path");
            // Relative paths are taken from the working directory at parse time.
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (*path);
            // Said here: the readers would only call a folder missing or unreadable.
            const bool isInput = flag != "--out" && flag != "--png";
            if (isInput && file.isDirectory())
                return fail (flag + ": '" + file.getFullPathName() + "' is a folder, not a file");
            (flag == "--preset-file" ? o.presetFile
             : flag == "--midi"      ? o.midiFile
             : flag == "--out"       ? o.output
             : flag == "--png"       ? o.picture
             : flag == "--tuning"    ? o.tuningFile
                                     : o.keymapFile) = file;
        }
        else if (flag == "--sample-rate")
        {
            const auto n = number (8000.0, 384000.0);
            if (! n)
                return fail ("--sample-rate needs a number from 8000 to 384000");
            o.sampleRate = *n;
        }
        else if (flag == "--block")
        {
            const auto n = number (1.0, 8192.0);
            // Range first, then whole-ness: 256.5 is in range but refused.
            if (! n || *n != std::floor (*n))
                return fail ("--block needs a whole number from 1 to 8192");
            o.blockSize = static_cast<int> (*n);
        }
        else if (flag == "--tempo")
        {
            const auto n = number (20.0, 999.0);
            if (! n)
                return fail ("--tempo needs a number of BPM from 20 to 999");
            o.tempo = *n;
        }
        else if (flag == "--tail")
        {
            const auto n = number (0.0, 60.0);
            if (! n)
                return fail ("--tail needs a number of seconds from 0 to 60");
            o.tailSeconds = *n;
        }
        else if (flag == "--bits")
        {
            const auto n = number (16.0, 32.0);
            // The range narrows to 16 to 32, then only the three formats pass; "24.0" is read as
            // 24.
            if (! n || (*n != 16.0 && *n != 24.0 && *n != 32.0))
                return fail ("--bits must be 16, 24 or 32");
            o.bits = static_cast<int> (*n);
        }
        else if (flag == "--quality")
        {
            const auto word = value();
            if (! word || ! (word->equalsIgnoreCase ("normal") || word->equalsIgnoreCase ("high")))
                return fail ("--quality must be normal or high");
            // Case is ignored, so "HIGH" selects high quality.
            o.quality = word->equalsIgnoreCase ("high") ? RenderQuality::High : RenderQuality::Normal;
        }
        else
        {
            return fail ("unknown option '" + flag + "' (see --help)");
        }
    }
    // Reached only when every argument parsed; options not named keep RenderOptions' defaults.
    return parsed;
}

} // namespace plumora::render
