/*
 * Stores a user wavetable's float cycles as a four-property object and rebuilds them, and decides
 * which table a slot gets when a document is loaded. encode splits each sample's bytes into
 * planes, deflates and base64-encodes them, and keeps its last few results under a mutex so
 * repeated saves of the same table skip the work. decode reverses each step, bounds the size at
 * each one and rejects non-finite samples. resolve runs decode and a loudness check, falling back
 * to a factory table with a warning, and install hands its result to the engine.
 */
#include "EmbeddedWavetable.h"

#include "SafeJson.h"
#include "WavetableImport.h"

#include "dsp/FactoryWavetables.h"
#include "dsp/UserWavetable.h"
#include "engine/SynthEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace plumora::EmbeddedWavetable
{
namespace
{
constexpr int kCycleSize = UserWavetable::kCycleSize;
constexpr std::size_t kBytesPerFrame = static_cast<std::size_t> (kCycleSize) * sizeof (float);

const juce::Identifier kName ("name"), kFrames ("frames"), kEncodingKey ("encoding"), kData ("data");

// Byte p of every sample's little-endian form, then byte p + 1, ...
juce::MemoryBlock toPlanes (const WavetableCycles& cycles)
{
    // Plane p fills bytes p × count up to (p + 1) × count: with count 4096, byte 1 of sample 5
    // lands at 4096 + 5.
    const std::size_t count = cycles.frames.size() * static_cast<std::size_t> (kCycleSize);
    juce::MemoryBlock planes (count * 4);
    auto* out = static_cast<unsigned char*> (planes.getData());
    std::size_t i = 0;
    for (const auto& frame : cycles.frames)
        for (const float sample : frame)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &sample, sizeof (bits));
            for (std::size_t p = 0; p < 4; ++p)
                out[p * count + i] = static_cast<unsigned char> (bits >> (8 * p));
            ++i;
        }
    return planes;
}

std::vector<std::vector<float>> fromPlanes (const unsigned char* planes, int frames)
{
    const std::size_t count = static_cast<std::size_t> (frames) * static_cast<std::size_t> (kCycleSize);
    // Needs four bytes per sample of input; decode calls this only after reading exactly that
    // many.
    std::vector<std::vector<float>> cycles (static_cast<std::size_t> (frames), std::vector<float> (kCycleSize));
    for (std::size_t i = 0; i < count; ++i)
    {
        std::uint32_t bits = 0;
        for (std::size_t p = 0; p < 4; ++p)
            bits |= static_cast<std::uint32_t> (planes[p * count + i]) << (8 * p);
        // i / kCycleSize is the frame and i % kCycleSize the position in it; copying the bits
        // rebuilds the float exactly, NaN patterns included.
        std::memcpy (&cycles[i / kCycleSize][i % kCycleSize], &bits, sizeof (bits));
    }
    return cycles;
}

// Encoding deflates up to 2 MB: a capture of the same tables again (every
// save, every morph target) takes the last results, a few of them as both
// slots may hold one.
struct RecentEncodings
{
    struct Entry
    {
        // Keyed by content hash and name together, since the name is written into the object.
        std::uint64_t hash;
        juce::String name;
        juce::var object;
    };
    // When full, the oldest entry (front) is dropped before the newest is appended.
    static constexpr std::size_t kKept = 4;
    std::mutex lock;
    std::vector<Entry> entries; // newest last
};
RecentEncodings& recentEncodings()
{
    // A function-local static is built once, on first use, and its initialisation is thread-safe
    // in C++11 and later.
    static RecentEncodings recent;
    return recent;
}

// Beyond full scale by more than the rounding of the import's own scaling.
constexpr float kLoudestPeak = 1.0001f;

// What import guarantees, checked again on samples a document brings:
// not silent, and peaking at full scale at most (louder samples are scaled
// down to it, as import scales; the note says so). Quieter ones play as
// stored: import never writes them, they come from an edited document, and
// they are no danger. Null with the reason in problem for silent samples.
std::shared_ptr<const WavetableCycles> atMostFullScale (std::shared_ptr<const WavetableCycles> cycles, juce::String& problem, juce::String& note)
{
    float peak = 0.0f;
    for (const auto& frame : cycles->frames)
        for (const float sample : frame)
            peak = std::max (peak, std::abs (sample));
    // A peak above 1e-6 and at most kLoudestPeak returns the same shared cycles untouched.
    if (peak > 1.0e-6f && peak <= kLoudestPeak)
        return cycles;
    auto scaled = std::make_shared<WavetableCycles> (*cycles);
    if (! UserWavetable::normaliseLoudness (scaled->frames)) // import's own test of silence
    {
        problem = "its samples are silent";
        return nullptr;
    }
    // The samples changed, so the hash is computed again for the scaled frames.
    scaled->contentHash = UserWavetable::contentHash (scaled->frames);
    // 20 × log10 of the peak in dB: a peak of 2.0 is written as "+6.0 dBFS".
    note = "its samples peak at +" + juce::String (20.0 * std::log10 (static_cast<double> (peak)), 1)
           + " dBFS, over full scale, so they were scaled down to peak at 0 dBFS";
    return scaled;
}
} // namespace

juce::var encode (const juce::String& name, const WavetableCycles& cycles)
{
    auto& recent = recentEncodings();
    {
        // The lock is held only for the lookup and the insertion, not during deflating; a hit
        // returns the stored var.
        const std::lock_guard<std::mutex> guard (recent.lock);
        for (const auto& entry : recent.entries)
            if (entry.hash == cycles.contentHash && entry.name == name)
                return entry.object;
    }

    const auto planes = toPlanes (cycles);
    juce::MemoryOutputStream deflated;
    {
        // The compressor's own scope ends before deflated is read, because it finishes writing the
        // stream when destroyed.
        juce::GZIPCompressorOutputStream zlib (deflated, 6);
        zlib.write (planes.getData(), planes.getSize());
    }
    auto* object = new juce::DynamicObject();
    object->setProperty (kName, name);
    object->setProperty (kFrames, static_cast<int> (cycles.frames.size()));
    object->setProperty (kEncodingKey, kEncoding);
    object->setProperty (kData, juce::Base64::toBase64 (deflated.getData(), deflated.getDataSize()));
    juce::var result (object);

    const std::lock_guard<std::mutex> guard (recent.lock);
    if (recent.entries.size() == RecentEncodings::kKept)
        recent.entries.erase (recent.entries.begin());
    recent.entries.push_back ({ cycles.contentHash, name, result });
    return result;
}

std::shared_ptr<const WavetableCycles> decode (const juce::var& object, juce::String& problem)
{
    const auto fail = [&problem] (const char* why) -> std::shared_ptr<const WavetableCycles>
    {
        problem = why;
        return nullptr;
    };
    if (! object.isObject())
        return fail ("its samples are missing");
    const int frames = intFrom (object[kFrames]);
    if (frames < 1 || frames > UserWavetable::kMostFrames)
        return fail ("its frame count is not between 1 and 256");
    if (object[kEncodingKey].toString() != kEncoding)
        return fail ("its samples are stored in an unknown way");

    // Deflate never grows data by more than a few bytes per 16 KB block.
    const std::size_t expected = static_cast<std::size_t> (frames) * kBytesPerFrame;
    // Allows 0.1% plus 64 bytes over the raw size, then base64's four characters per three bytes,
    // rounded up: for expected = 8192, 8192 + 8 + 64 = 8264 bytes, allowing (2754 + 1) × 4 = 11020
    // characters.
    const std::size_t largestDeflated = expected + expected / 1000 + 64;
    const auto text = object[kData].toString();
    if (static_cast<std::size_t> (text.length()) > (largestDeflated / 3 + 1) * 4)
        return fail ("its samples take more room than its frames can");

    juce::MemoryOutputStream deflated;
    if (! juce::Base64::convertFromBase64 (deflated, text))
        return fail ("its samples are damaged");

    // false: the input stream reads deflated's buffer without copying it; true: the decompressor
    // deletes that stream when destroyed.
    juce::GZIPDecompressorInputStream zlib (new juce::MemoryInputStream (deflated.getData(), deflated.getDataSize(), false), true);
    // One byte beyond the expected size lets a stream that inflates to more than its frames be
    // noticed while still stopping inflation there.
    juce::MemoryBlock planes (expected + 1);
    std::size_t got = 0;
    while (got < planes.getSize())
    {
        const int read = zlib.read (static_cast<char*> (planes.getData()) + got, static_cast<int> (planes.getSize() - got));
        // Zero or a negative count ends reading at the end of the stream or on a decompression
        // error.
        if (read <= 0)
            break;
        got += static_cast<std::size_t> (read);
    }
    if (got != expected) // short, or longer than its frames
        return fail ("its samples are damaged");

    auto cycles = std::make_shared<WavetableCycles>();
    cycles->frames = fromPlanes (static_cast<const unsigned char*> (planes.getData()), frames);
    // Any bit pattern can arrive in a document, so each sample is tested for NaN and infinity.
    for (const auto& frame : cycles->frames)
        for (const float sample : frame)
            if (! std::isfinite (sample))
                return fail ("its samples hold values that are not numbers");
    cycles->contentHash = UserWavetable::contentHash (cycles->frames);
    return cycles;
}

juce::var keptFrom (const juce::var& read)
{
    // Anything that is not an object becomes void; the four properties are converted to their
    // types, so extra fields and nested values are dropped.
    if (! read.isObject())
        return {};
    auto* kept = new juce::DynamicObject();
    kept->setProperty (kName, read[kName].toString());
    kept->setProperty (kFrames, intFrom (read[kFrames]));
    kept->setProperty (kEncodingKey, read[kEncodingKey].toString());
    kept->setProperty (kData, read[kData].toString());
    return juce::var (kept);
}

juce::var ofSlot (const SynthEngine& engine, int slot)
{
    const auto playing = engine.wavetableWithId (slot);
    return ofTable (playing.table, juce::String (playing.id));
}

juce::var ofTable (const SharedWavetable& table, const juce::String& id)
{
    // Void when the slot has no table, the table has no source cycles, or the id is not a user id.
    if (table == nullptr || table->sourceCycles == nullptr || ! isUserWavetableId (id))
        return {};
    // Stores the text after the first "user:", so the object's name holds no prefix.
    return encode (id.fromFirstOccurrenceOf ("user:", false, false), *table->sourceCycles);
}

Resolved resolve (const juce::String& id, const juce::var& object)
{
    const auto requested = id.toStdString();
    // A factory name wins before the object is looked at; the object is ignored.
    if (isFactoryWavetableName (requested))
        return { makeFactoryWavetable (requested), requested, {} };

    const std::string fallback ("factory:analog_stack");
    // Any other id falls back to the default factory table with no warning.
    if (! isUserWavetableId (id))
        return { makeFactoryWavetable (fallback), fallback, {} };

    const auto name = id.fromFirstOccurrenceOf ("user:", false, false);
    juce::String problem, note;
    auto cycles = decode (object, problem);
    // Only decoded cycles are checked for loudness; either step leaves its reason in problem,
    // which the fallback warning quotes.
    if (cycles != nullptr)
        cycles = atMostFullScale (std::move (cycles), problem, note);
    // A warning comes with a user table only when its samples were scaled down.
    if (auto table = UserWavetable::make (std::move (cycles)))
        return { std::move (table), requested, note.isEmpty() ? juce::String() : "The wavetable \"" + name + "\": " + note + "." };
    return { makeFactoryWavetable (fallback), fallback,
             "The wavetable \"" + name + "\" could not be loaded (" + problem + "); the oscillator plays \"analog stack\" instead." };
}

juce::String install (SynthEngine& engine, int slot, const juce::String& id, const juce::var& object)
{
    auto resolved = resolve (id, object);
    // The resolved table is moved into the engine; the caller gets the warning to show, empty when
    // there is none.
    engine.setWavetable (slot, std::move (resolved.table), resolved.id);
    return resolved.warning;
}

} // namespace plumora::EmbeddedWavetable
