#include "WavetableImport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>

namespace plumora
{
namespace
{
// A frame size a "clm " chunk may name: a frame of one or two samples holds
// no waveform, and past this size 256 frames would take more memory than any
// table file needs.
constexpr int kLargestFrameSize = 16384;

std::uint32_t littleEndian32 (const unsigned char* p)
{
    return static_cast<std::uint32_t> (p[0]) | (static_cast<std::uint32_t> (p[1]) << 8) | (static_cast<std::uint32_t> (p[2]) << 16)
           | (static_cast<std::uint32_t> (p[3]) << 24);
}

// What the RIFF chunks say beyond the samples JUCE reads: whether the
// sample data are all there, and the frame size a "clm " chunk names.
struct RiffLayout
{
    bool isWave = false;
    bool hasData = false;
    bool dataCutShort = false;
    int clmFrameSize = 0;
};

RiffLayout walkRiffChunks (const unsigned char* bytes, std::size_t size)
{
    RiffLayout layout;
    if (size < 12 || std::memcmp (bytes, "RIFF", 4) != 0 || std::memcmp (bytes + 8, "WAVE", 4) != 0)
        return layout;
    layout.isWave = true;

    std::size_t position = 12;
    while (position + 8 <= size)
    {
        const auto* chunk = bytes + position;
        const std::size_t length = littleEndian32 (chunk + 4);
        const std::size_t body = position + 8;
        const std::size_t available = size - body;
        if (std::memcmp (chunk, "data", 4) == 0)
        {
            layout.hasData = true;
            layout.dataCutShort = length > available;
        }
        else if (std::memcmp (chunk, "clm ", 4) == 0 && layout.clmFrameSize == 0)
        {
            // Read as bytes: the chunk's text may be no valid UTF-8.
            const auto textLength = std::min<std::size_t> ({ length, available, 256 });
            layout.clmFrameSize = frameSizeFromClmText (std::string_view (reinterpret_cast<const char*> (chunk + 8), textLength));
        }
        if (length > available)
            break;
        position = body + length + (length & 1); // chunks are padded to an even length
    }
    return layout;
}

// More channels than any sound file a wavetable comes from.
constexpr unsigned int kMostChannels = 64;

juce::String quoted (const juce::String& fileName) { return "\"" + fileName + "\""; }

juce::String tooLargeText (const juce::String& fileName, const WavetableImportLimits& limits)
{
    return quoted (fileName) + " is larger than " + juce::String (limits.largestFileBytes / (1024 * 1024)) + " MB; no wavetable file is that large.";
}
} // namespace

int frameSizeFromClmText (std::string_view text)
{
    if (text.substr (0, 3) != "<!>")
        return 0;
    int size = 0, digits = 0;
    for (const char c : text.substr (3))
    {
        if (c < '0' || c > '9')
            break;
        if (++digits > 6)
            return 0;
        size = size * 10 + (c - '0');
    }
    return digits > 0 && size >= 2 && size <= kLargestFrameSize ? size : 0;
}

juce::Result readWavCycles (const void* data, std::size_t size, const juce::String& fileName, std::vector<std::vector<float>>& cycles,
                            const WavetableImportLimits& limits)
{
    cycles.clear();
    const auto fail = [&fileName] (const juce::String& why) { return juce::Result::fail (quoted (fileName) + " " + why); };

    if (static_cast<juce::int64> (size) > limits.largestFileBytes)
        return juce::Result::fail (tooLargeText (fileName, limits));

    const auto layout = walkRiffChunks (static_cast<const unsigned char*> (data), size);
    if (! layout.isWave)
        return fail ("is not a WAV file.");
    if (! layout.hasData)
        return fail ("has no samples.");
    if (layout.dataCutShort)
        return fail ("is cut short: its samples end before the file says they do.");

    std::unique_ptr<juce::AudioFormatReader> reader (
        juce::WavAudioFormat().createReaderFor (new juce::MemoryInputStream (data, size, false), true));
    if (reader == nullptr || reader->numChannels <= 0)
        return fail ("is a WAV file in a format Plumora cannot read (use 16, 24 or 32-bit samples).");
    const auto length = reader->lengthInSamples;
    if (length <= 0)
        return fail ("has no samples.");

    // A file with a "clm " chunk is cut at the frame size it names; otherwise
    // a short file is one cycle and a longer one frames of 2048.
    const int frameSize = layout.clmFrameSize > 0 ? layout.clmFrameSize
                          : length <= UserWavetable::kCycleSize ? static_cast<int> (length)
                                                                 : UserWavetable::kCycleSize;
    const auto frames = length / frameSize;
    if (frames == 0)
        return fail ("is shorter than one frame of " + juce::String (frameSize) + " samples.");
    if (frames > limits.mostFrames)
        return fail ("has " + juce::String (frames) + " frames; at most " + juce::String (limits.mostFrames) + " can be imported.");

    // What the header claims must fit the bytes there are (a sample takes at
    // least one), before anything is allocated for it.
    if (reader->numChannels > kMostChannels)
        return fail ("has " + juce::String (reader->numChannels) + " channels; at most " + juce::String (kMostChannels) + " can be read.");
    if (frames * frameSize * static_cast<juce::int64> (reader->numChannels) > static_cast<juce::int64> (size))
        return fail ("is cut short: its samples end before the file says they do.");
    const auto used = static_cast<int> (frames * frameSize);
    const auto channels = static_cast<int> (reader->numChannels);
    juce::AudioBuffer<float> samples (channels, used);
    if (! reader->read (samples.getArrayOfWritePointers(), channels, 0, used))
        return fail ("could not be read to its end.");

    std::vector<float> mono (static_cast<std::size_t> (used), 0.0f);
    for (int c = 0; c < channels; ++c)
    {
        const float* channel = samples.getReadPointer (c);
        for (int i = 0; i < used; ++i)
        {
            if (! std::isfinite (channel[i]))
                return fail ("holds samples that are not numbers (NaN or infinite).");
            mono[static_cast<std::size_t> (i)] += channel[i];
        }
    }
    if (channels > 1)
        for (auto& sample : mono)
            sample /= static_cast<float> (channels);

    for (juce::int64 f = 0; f < frames; ++f)
        cycles.emplace_back (mono.begin() + f * frameSize, mono.begin() + (f + 1) * frameSize);
    return juce::Result::ok();
}

WavetableImport importWavetable (const void* data, std::size_t size, const juce::String& fileName, const WavetableImportLimits& limits)
{
    WavetableImport import;
    import.name = juce::File::createFileWithoutCheckingPath (fileName).getFileNameWithoutExtension();
    std::vector<std::vector<float>> raw;
    import.result = readWavCycles (data, size, fileName, raw, limits);
    if (import.result.failed())
        return import;

    std::vector<std::vector<float>> cycles;
    cycles.reserve (raw.size());
    for (const auto& cycle : raw)
        cycles.push_back (UserWavetable::cycleAtTableSize (cycle.data(), static_cast<int> (cycle.size())));
    if (! UserWavetable::normaliseLoudness (cycles))
    {
        import.result = juce::Result::fail (quoted (fileName) + " is silent.");
        return import;
    }
    import.table = UserWavetable::make (std::move (cycles));
    return import;
}

WavetableImport importWavetableFile (const juce::File& file, const WavetableImportLimits& limits)
{
    WavetableImport import;
    import.name = file.getFileNameWithoutExtension();
    const auto fileName = file.getFileName();
    if (! file.existsAsFile())
    {
        import.result = juce::Result::fail (quoted (fileName) + " could not be found.");
        return import;
    }
    // Refused before reading: the size alone says it is no wavetable.
    if (file.getSize() > limits.largestFileBytes)
    {
        import.result = juce::Result::fail (tooLargeText (fileName, limits));
        return import;
    }
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
    {
        import.result = juce::Result::fail (quoted (fileName) + " could not be read.");
        return import;
    }
    return importWavetable (bytes.getData(), bytes.getSize(), fileName, limits);
}

} // namespace plumora
