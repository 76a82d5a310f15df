/*
 * Builds pitch tables for the 128 MIDI keys and wraps them as shared, immutable tunings. The
 * standard table takes every pitch from midiNoteToFrequency; fromScala lays a scale's cents over a
 * keyboard mapping and leaves unmapped or out-of-range keys silent. key() is the per-note lookup.
 * Each Tuning built gets the next serial from one process-wide counter.
 */
#include "Tuning.h"

#include "Voice.h"

#include <atomic>
#include <cmath>

namespace plumora
{
namespace
{
// Serials start at 1, so no Tuning ever carries the audio thread's starting serial of 0.
std::atomic<std::uint64_t> nextSerial { 1 };

// Steps of 100 to 1200 cents, the last one closing the octave; this stands in for a missing scale.
ScalaScale twelveEqualSteps()
{
    ScalaScale scale;
    for (int step = 1; step <= 12; ++step)
        scale.cents.push_back (100.0 * step);
    return scale;
}
} // namespace

TuningTable TuningTable::standard() noexcept
{
    TuningTable table;
    table.isStandard = true;
    for (int note = 0; note < 128; ++note)
    {
        const auto i = static_cast<std::size_t> (note);
        table.frequencyHz[i] = midiNoteToFrequency (static_cast<float> (note));
        table.keyTrackSemitones[i] = static_cast<float> (note - 60);
        table.mapped[i] = true;
    }
    return table;
}

TuningTable TuningTable::fromScala (const ScalaScale* scale, const KeyboardMapping* mapping)
{
    if (scale == nullptr && mapping == nullptr)
        return standard();

    const auto equalSteps = twelveEqualSteps();
    const auto& steps = scale != nullptr ? *scale : equalSteps;
    const KeyboardMapping linear;
    const auto& map = mapping != nullptr ? *mapping : linear;

    // Without an explicit octave degree in the mapping, the scale's step count sets the octave
    // span.
    const int octaveSteps = map.octaveDegree > 0 ? map.octaveDegree : static_cast<int> (steps.cents.size());
    // The reader makes sure the reference note has a degree.
    const double referenceCents = steps.centsOf (map.degreeOf (map.referenceNote, octaveSteps).value_or (0));
    const double middleC = static_cast<double> (midiNoteToFrequency (60.0f));

    TuningTable table;
    for (int note = 0; note < 128; ++note)
    {
        const auto degree = map.degreeOf (note, octaveSteps);
        if (! degree || ! map.retunes (note))
            continue;
        // Pitch is the reference frequency moved by the cents between this key's degree and the
        // reference note's. For example, a degree 100 cents above the reference at 440 Hz gives
        // 440 × 2^(100/1200) ≈ 466.16 Hz.
        const double hz = map.referenceHz * std::exp2 ((steps.centsOf (*degree) - referenceCents) / 1200.0);
        if (! KeyRange::holds (hz))
        {
            ++table.keysOutOfRange;
            continue;
        }
        const auto i = static_cast<std::size_t> (note);
        table.frequencyHz[i] = static_cast<float> (hz);
        // The distance from middle C in semitones; for example, 523.25 Hz gives about 12.
        table.keyTrackSemitones[i] = static_cast<float> (12.0 * std::log2 (hz / middleC));
        table.mapped[i] = true;
    }
    return table;
}

std::optional<TunedKey> TuningTable::key (int note) const noexcept
{
    // Keys outside 0..127 play only under the standard table, on the same formula; any other
    // tuning silences them.
    if (note < 0 || note > 127)
    {
        if (! isStandard)
            return std::nullopt;
        return TunedKey { midiNoteToFrequency (static_cast<float> (note)), static_cast<float> (note - 60) };
    }
    const auto i = static_cast<std::size_t> (note);
    if (! mapped[i])
        return std::nullopt;
    return TunedKey { frequencyHz[i], keyTrackSemitones[i] };
}

Tuning::Tuning (const TuningTable& table)
    : keys (table), number (nextSerial.fetch_add (1, std::memory_order_relaxed))
{
}

SharedTuning Tuning::standard()
{
    return std::make_shared<const Tuning> (TuningTable::standard());
}

} // namespace plumora
