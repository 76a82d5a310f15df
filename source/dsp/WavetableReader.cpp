/*
 * Picks a band-limited mip level for a note and reads wavetable samples by cubic interpolation.
 * selectMipLevel and levelHoldingAtMost turn a frequency or a harmonic count into a level index.
 * readFrame reads one plain cycle whose indices wrap. readWavetable clamps the level, then
 * crossfades the two frames on either side of a position, reading each through the header's
 * guarded-frame reader.
 */
#include "WavetableReader.h"

#include <algorithm>
#include <cmath>

namespace plumora
{

int selectMipLevel (double frequencyHz, double sampleRate) noexcept
{
    if (! (frequencyHz > 0.0))
        return 0;

    // How many harmonics of the note fit under Nyquist: at 48000 Hz, 440 Hz gives 48000 / 880 ≈
    // 54.5.
    const double harmonicsBelowNyquist = sampleRate / (2.0 * frequencyHz);
    if (harmonicsBelowNyquist >= Wavetable::kMaxHarmonics)
        return 0;

    // The level is the shortfall counted in doublings, rounded up: when only a third of
    // kMaxHarmonics fit, log2(3) ≈ 1.58 gives level 2.
    const double level = std::ceil (std::log2 (Wavetable::kMaxHarmonics / harmonicsBelowNyquist));
    return static_cast<int> (std::clamp (level, 0.0, static_cast<double> (Wavetable::kNumLevels - 1)));
}

int levelHoldingAtMost (int harmonics) noexcept
{
    int level = 0;
    // Steps up while the level still holds too many harmonics, but never past the last level,
    // which is returned even when it holds more than asked.
    while (level < Wavetable::kNumLevels - 1 && Wavetable::harmonicsAtLevel (level) > harmonics)
        ++level;
    return level;
}

float readFrame (const float* samples, int size, float phase) noexcept
{
    if (samples == nullptr || size <= 0)
        return 0.0f;

    const float p = static_cast<float> (size) * phase;
    const int i = static_cast<int> (p);
    const float f = p - static_cast<float> (i);
    // Folds any index into 0..size-1: size 8 and phase 1.25 give p 10, i 10 and i0 2.
    const int i0 = ((i % size) + size) % size;
    // The four neighbours wrap around the cycle, so at i0 0 the previous point is the last sample.
    return catmullRom (samples[(i0 + size - 1) % size], samples[i0], samples[(i0 + 1) % size], samples[(i0 + 2) % size], f);
}

float readWavetable (const Wavetable& table, int level, float position, float phase) noexcept
{
    if (table.levels.empty())
        return 0.0f;

    // An out-of-range level reads the nearest existing level instead.
    const auto& chosen = table.levels[static_cast<std::size_t> (std::clamp (level, 0, static_cast<int> (table.levels.size()) - 1))];
    const int frames = chosen.numFrames();
    if (frames <= 0)
        return 0.0f;
    // A single frame has nothing to crossfade with.
    if (frames == 1)
        return readGuardedFrame (chosen.frame (0), phase);

    // Positions outside 0..1 (and NaN) read the nearest end.
    const float p = (position >= 0.0f ? std::min (position, 1.0f) : 0.0f) * static_cast<float> (frames - 1);
    // With 5 frames and position 0.6, p is 2.4: frames 2 and 3 are read and mixed 40% toward frame
    // 3. At position 1, a and b are both the last frame.
    const int h = static_cast<int> (p);
    const int a = std::clamp (h, 0, frames - 1);
    const int b = std::min (a + 1, frames - 1);
    const float ra = readGuardedFrame (chosen.frame (a), phase);
    const float rb = readGuardedFrame (chosen.frame (b), phase);
    return ra + (rb - ra) * (p - static_cast<float> (h));
}

} // namespace plumora
