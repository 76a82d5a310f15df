/*
 * Turns cycles taken from the user's own sounds into shared band-limited wavetables.
 * cycleAtTableSize brings a cycle of any length to kCycleSize samples through its spectrum.
 * normaliseLoudness scales all cycles by one common gain, and contentHash fingerprints them. make
 * builds a table with buildFromWaveforms only when no identical table is still alive in a
 * process-wide registry of weak pointers keyed by that hash. Every FFTW plan is created under
 * fftwPlannerLock; the fixed-size inverse plan is made once and afterwards only executed on other
 * arrays.
 */
#include "UserWavetable.h"

#include "FftwPlanner.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

namespace plumora::UserWavetable
{
namespace
{
constexpr int kBins = kCycleSize / 2 + 1;

// The inverse transform of one cycle's spectrum, made once.
fftw_plan inversePlan()
{
    // A function-local static, so the plan is built on the first call only. FFTW_UNALIGNED lets
    // fftw_execute_dft_c2r run it later on vectors whose alignment differs from these temporary
    // ones.
    static const fftw_plan plan = []
    {
        const std::lock_guard<std::mutex> planning (fftwPlannerLock());
        std::vector<double> real (kCycleSize);
        std::vector<fftw_complex> bins (kBins);
        return fftw_plan_dft_c2r_1d (kCycleSize, bins.data(), real.data(), FFTW_ESTIMATE | FFTW_UNALIGNED);
    }();
    return plan;
}

// The exact-size path skips the FFT, so DC is removed here by subtracting the mean of the cycle.
std::vector<float> withoutMean (const float* samples)
{
    double sum = 0.0;
    for (int i = 0; i < kCycleSize; ++i)
        sum += samples[i];
    const double mean = sum / kCycleSize;
    std::vector<float> cycle (kCycleSize);
    for (int i = 0; i < kCycleSize; ++i)
        cycle[static_cast<std::size_t> (i)] = static_cast<float> (samples[i] - mean);
    return cycle;
}
} // namespace

std::vector<float> cycleAtTableSize (const float* samples, int length)
{
    if (length == kCycleSize)
        return withoutMean (samples);
    // With fewer than two samples there are no harmonics to carry, so the result is a silent
    // cycle.
    if (length < 2)
        return std::vector<float> (kCycleSize, 0.0f);

    // The cycle's own spectrum (a plan per length: made and destroyed under
    // the planner's lock).
    std::vector<double> input (samples, samples + length);
    std::vector<fftw_complex> spectrum (static_cast<std::size_t> (length / 2 + 1));
    {
        const std::lock_guard<std::mutex> planning (fftwPlannerLock());
        const auto forward = fftw_plan_dft_r2c_1d (length, input.data(), spectrum.data(), FFTW_ESTIMATE);
        fftw_execute (forward);
        fftw_destroy_plan (forward);
    }

    // The same Fourier series sampled kCycleSize times. The inverse
    // transform doubles every bin below its Nyquist; a source cycle's own
    // Nyquist harmonic (even length) is counted once in it, so it is halved.
    std::vector<fftw_complex> bins (kBins);
    for (auto& bin : bins)
        bin[0] = bin[1] = 0.0;
    const int highest = std::min (length / 2, Wavetable::kMaxHarmonics);
    // The forward transform is unnormalised, so each bin is divided by the source length to give a
    // harmonic's weight; bin 0 is never written, which drops DC.
    const double scale = 1.0 / length;
    for (int h = 1; h <= highest; ++h)
    {
        const auto& source = spectrum[static_cast<std::size_t> (h)];
        auto& bin = bins[static_cast<std::size_t> (h)];
        // For example, a 6-sample source has h = 3 at its own Nyquist and is halved. A source
        // longer than 2048 samples can reach h = 1024, the table's Nyquist bin, which the inverse
        // transform counts once; that bin is doubled and keeps only its real part.
        const bool sourceNyquist = length % 2 == 0 && h == length / 2;
        const bool tableNyquist = h == kCycleSize / 2;
        if (sourceNyquist)
            bin[0] = 0.5 * scale * source[0];
        else if (tableNyquist)
            bin[0] = 2.0 * scale * source[0];
        else
        {
            bin[0] = scale * source[0];
            bin[1] = scale * source[1];
        }
    }
    std::vector<double> cycle (kCycleSize);
    fftw_execute_dft_c2r (inversePlan(), bins.data(), cycle.data());
    return { cycle.begin(), cycle.end() };
}

bool normaliseLoudness (std::vector<std::vector<float>>& cycles)
{
    float peak = 0.0f;
    for (const auto& cycle : cycles)
        for (const float sample : cycle)
            peak = std::max (peak, std::abs (sample));
    // The negated comparison also rejects a NaN peak, and the isfinite test rejects infinity, so
    // the cycles stay untouched.
    if (! (peak > 1.0e-6f) || ! std::isfinite (peak))
        return false;
    const float gain = 1.0f / peak;
    for (auto& cycle : cycles)
        for (auto& sample : cycle)
            sample *= gain;
    return true;
}

std::uint64_t contentHash (const std::vector<std::vector<float>>& cycles)
{
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash] (const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        for (std::size_t i = 0; i < size; ++i)
            hash = (hash ^ bytes[i]) * 1099511628211ull;
    };
    // The cycle count goes into the hash ahead of the samples.
    const auto count = static_cast<std::uint64_t> (cycles.size());
    add (&count, sizeof (count));
    for (const auto& cycle : cycles)
        add (cycle.data(), cycle.size() * sizeof (float));
    return hash;
}

namespace
{
// Tables alive somewhere (a slot, the undo history's other slot), by content.
struct AliveTables
{
    std::mutex lock;
    std::map<std::uint64_t, std::weak_ptr<const Wavetable>> byContent;

    static AliveTables& shared()
    {
        static AliveTables tables;
        return tables;
    }

    SharedWavetable find (const WavetableCycles& cycles)
    {
        const std::lock_guard<std::mutex> held (lock);
        const auto entry = byContent.find (cycles.contentHash);
        if (entry == byContent.end())
            return nullptr;
        auto found = entry->second.lock();
        // Two different sets of cycles could share a hash, so a hit is accepted only if its frames
        // compare equal. An expired entry also yields null.
        return found != nullptr && found->sourceCycles->frames == cycles.frames ? found : nullptr;
    }

    void add (const SharedWavetable& table)
    {
        const std::lock_guard<std::mutex> held (lock);
        for (auto entry = byContent.begin(); entry != byContent.end();)
            entry = entry->second.expired() ? byContent.erase (entry) : std::next (entry);
        byContent[table->sourceCycles->contentHash] = table;
    }
};
} // namespace

SharedWavetable findAlive (const std::shared_ptr<const WavetableCycles>& cycles)
{
    return cycles != nullptr ? AliveTables::shared().find (*cycles) : nullptr;
}

SharedWavetable make (std::shared_ptr<const WavetableCycles> cycles)
{
    if (cycles == nullptr || cycles->frames.empty() || cycles->frames.size() > static_cast<std::size_t> (kMostFrames))
        return nullptr;
    // An identical table that is still alive is returned instead of building a new one.
    if (auto found = AliveTables::shared().find (*cycles))
        return found;

    auto table = std::make_shared<Wavetable>();
    buildFromWaveforms (*table, cycles->frames);
    table->sourceCycles = cycles;
    SharedWavetable built = std::move (table);
    AliveTables::shared().add (built);
    return built;
}

SharedWavetable make (std::vector<std::vector<float>> frames)
{
    // Frames are padded or cut to kCycleSize before hashing, so the hash covers exactly the
    // samples the table is built from.
    for (auto& frame : frames)
        frame.resize (kCycleSize, 0.0f);
    auto cycles = std::make_shared<WavetableCycles>();
    cycles->contentHash = contentHash (frames);
    cycles->frames = std::move (frames);
    return make (std::shared_ptr<const WavetableCycles> (std::move (cycles)));
}

} // namespace plumora::UserWavetable
