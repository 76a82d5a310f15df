#pragma once

#include "ScalaFiles.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace plumora
{

// What a key plays: its pitch, and how far the filter's key tracking moves
// for it, in semitones from middle C (12-TET's 261.63 Hz).
struct TunedKey
{
    float frequencyHz;
    float keyTrackSemitones;
};

// The pitches of the 128 MIDI keys, each key mapped (it plays) or not (it
// stays silent). A fixed-size value, so the engine copies it on the audio
// thread without allocating.
struct TuningTable
{
    // Tuned keys must land here; a key below or above stays silent.
    static constexpr double kLowestHz = KeyRange::lowestHz, kHighestHz = KeyRange::highestHz;

    std::array<float, 128> frequencyHz {};
    std::array<float, 128> keyTrackSemitones {};
    std::array<bool, 128> mapped {};
    // 12-TET at A4 = 440 Hz: then notes beyond 0..127 play on its formula,
    // as they always have; under any other tuning they are silent.
    bool isStandard = false;
    // Keys the mapping tunes whose pitch fell outside the range, so they are
    // silent although the files meant them to play.
    int keysOutOfRange = 0;

    // 12-TET at A4 = 440 Hz, each pitch exactly what midiNoteToFrequency gives.
    static TuningTable standard() noexcept;
    // A scale over a mapping; no scale means 12-TET steps, no mapping the
    // linear one with the scale's 1/1 on middle C at 261.63 Hz.
    static TuningTable fromScala (const ScalaScale* scale, const KeyboardMapping* mapping);

    std::optional<TunedKey> key (int note) const noexcept;
};

// One tuning as the engine shares it: immutable, with a serial number no
// other tuning of the process has, so the audio thread can tell a new one
// from the one it copied even at a reused address.
class Tuning
{
public:
    explicit Tuning (const TuningTable& table);
    static std::shared_ptr<const Tuning> standard();

    const TuningTable& table() const noexcept { return keys; }
    std::uint64_t serial() const noexcept { return number; }

private:
    TuningTable keys;
    std::uint64_t number;
};

using SharedTuning = std::shared_ptr<const Tuning>;

} // namespace plumora
