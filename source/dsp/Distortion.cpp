/*
 * Shapes a buffer in place with the tanh curve, or leaves it untouched when bypassed or when the
 * clamped drive is below kMinimumDrive.
 */
#include "Distortion.h"

#include "FastMath.h"
#include "DspGuards.h"
#include "VectorClones.h"

#include <cmath>

namespace plumora
{

namespace
{
constexpr float kMinimumDrive = 0.001f;
}

bool Distortion::isActive() const noexcept
{
    return ! settings.bypass && clampSetting (settings.drive, 0.0f, 1.0f, 0.0f) >= kMinimumDrive;
}

Distortion::Curve Distortion::curve() const noexcept
{
    // Drive 0..1 maps to d in 1..16: drive 0.5 gives d = 8.5, a ceiling of about 0.118.
    const float d = 15.0f * clampSetting (settings.drive, 0.0f, 1.0f, 0.0f) + 1.0f;
    return { d, 1.0f / d, clampSetting (settings.mix, 0.0f, 1.0f, 1.0f) };
}

PLUMORA_VECTOR_CLONES void Distortion::process (float* samples, int numSamples) const noexcept
{
    if (! isActive() || samples == nullptr)
        return;

    const auto shape = curve();
    for (int i = 0; i < numSamples; ++i)
        samples[i] = shape (samples[i]);
}

} // namespace plumora
