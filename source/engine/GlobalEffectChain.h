#pragma once

#include "ParameterSlots.h"
#include "RenderQuality.h"
#include "SilenceGate.h"
#include "dsp/AutoFilter.h"
#include "dsp/ChebyshevLowpass.h"
#include "dsp/Chorus.h"
#include "dsp/DcBlocker.h"
#include "dsp/LinearRamp.h"
#include "dsp/MultibandSaturator.h"
#include "dsp/Reverb.h"
#include "dsp/StereoDelay.h"
#include "dsp/ThreeBandEq.h"
#include "dsp/TwiceRateRegion.h"

#include <array>

namespace plumora
{

// The effects after the voices, in their fixed order: auto-filter, chorus,
// multiband saturation, delay, reverb, EQ. A module switched off, or with a
// mix below 1 %, is skipped for the block and keeps its state frozen. A module
// that has fallen silent sleeps until sound reaches it again (SilenceGate).
// The chain applies the dry/wet mixes itself, ramped across each block, so a
// moving mix never steps; switched off, an effect first fades to dry.
class GlobalEffectChain
{
public:
    void prepare (double sampleRate);
    // Every effect silent and cleared, as prepare leaves them; allocates nothing.
    void reset() noexcept;
    void process (float* left, float* right, int numSamples, const ParameterSlots& slots, double tempoBpm) noexcept;

    // Seconds of the synced delay time for a division at a tempo (clamped to the delay's range).
    static float syncedDelaySeconds (int division, double tempoBpm) noexcept;

    // The multiband saturator runs at four times the rate, at eight in
    // High: its curves are hard enough to fold back audibly from twice,
    // even averaged between samples. It changes over on the first sound after a silence, where
    // moving its filters' small delay is never heard.
    void setQuality (RenderQuality quality) noexcept { requestedQuality = quality; }

    // For tests and meters: whether an effect (in chain order, 0..5) sleeps.
    bool isAsleep (int stage) const noexcept { return gates[static_cast<std::size_t> (stage)].isAsleep(); }

private:
    enum class Stage : int { autoFilter, chorus, saturator, delay, reverb, eq };

    template <class Process>
    void runGated (Stage, bool switchedOff, bool& silent, float* left, float* right, int numSamples, Process&&) noexcept;
    bool isOff (Stage, float bypass, float mix, bool mixModulated) const noexcept;
    void runSaturator (float* left, float* right, int numSamples, bool& silent, float mix) noexcept;
    void saturateLanes (float* lanes, int steps, float mix) noexcept;
    void saturate (float* left, float* right, int numSamples, float mix) noexcept;
    void takeRequestedQuality() noexcept;
    // Runs an effect that renders its wet sound only, and mixes it with the
    // dry, which alignDry may first bring in step with the wet.
    struct LeaveDry
    {
        void operator() (float*, float*, int) const noexcept {}
    };
    template <class Process, class AlignDry = LeaveDry>
    void runMixed (Stage, float mix, float* left, float* right, int numSamples, Process&&, AlignDry&& alignDry = {}) noexcept;

    AutoFilter autoFilter;
    Chorus chorus;
    // The saturator and its DC blockers run at twice the rate, inside this
    // region; its presence fades the region's path in and out.
    TwiceRateRegion saturatorRegion;
    float saturatorPresence = 0.0f, saturatorPresenceStep = 0.01f;
    bool saturatorAfterSilence = true;
    // Partials between 20 kHz and the output's Nyquist pass the first
    // half-band stage's edge as images just above it, and the saturator
    // mixes those down onto the notes. This takes both out at twice the
    // rate: flat to 20 kHz, 48 dB down from just above the output's
    // Nyquist (a bright saw at C6 with every band at full drive: -46 to
    // -68 dB in Normal, -47 to -69 in High).
    static constexpr double kImageStopEdge = 0.52; // of the output rate
    ChebyshevLowpass saturatorImageStop;
    TwiceRateRegion saturatorInnerRegion;     // from twice to four times the rate
    TwiceRateRegion saturatorInnermostRegion; // High: from four to eight times
    RenderQuality requestedQuality = RenderQuality::Normal, saturatorQuality = RenderQuality::Normal;
    double outputRate = 44100.0;
    MultibandSaturator saturator;
    DcBlocker saturatorDcLeft, saturatorDcRight;
    StereoDelay delay;
    Reverb reverb;
    ThreeBandEq eq;
    float lowCrossover = -1.0f, highCrossover = -1.0f;
    std::array<SilenceGate, 6> gates;
    std::array<LinearRamp, 6> mixes;
};

} // namespace plumora
