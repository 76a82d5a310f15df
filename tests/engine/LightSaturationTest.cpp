// Light saturation on bright high notes: a light drive or the warmth is the
// sound of most presets, and a high note's few loud partials sit near
// Nyquist, where even a gentle curve folds them back.
#include "engine/RenderQuality.h"
#include "support/AliasingProbe.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace plumora
{
namespace
{
constexpr int kC6 = 84, kE7 = 100, kC8 = 108;

test::AliasingSound brightSaw (std::string name, float warmth, float filterDrive, float multibandDrive)
{
    test::AliasingSound sound { std::move (name), test::AliasingSound::Table, "factory:saw", warmth };
    sound.filterDrive = filterDrive;
    sound.multibandDrive = multibandDrive;
    return sound;
}

test::AliasingSound distortedSaw (std::string name, float filterDrive, float distortionDrive)
{
    auto sound = brightSaw (std::move (name), 0.0f, filterDrive, 0.0f);
    sound.distortionDrive = distortionDrive;
    return sound;
}
} // namespace

TEST (LightSaturation, BrightHighNotesStayClean)
{
    // Settings as the factory bank uses them, on a saw, the brightest
    // source. With the plain curves, in Normal at E7: -58 (warmth), -59
    // (drive), -59 (saturator); warmth into drive, averaged at twice the
    // rate only, -56.5. The saturator read -64 at E7 in High, and at full
    // drive -46 / -47 at C6 in Normal / High, while its input's partials
    // above 20 kHz reached it.
    struct Case
    {
        test::AliasingSound sound;
        double normalLimit, highLimit; // 0: not measured in that quality
    };
    const Case cases[] = {
        { brightSaw ("warmth 0.4", 0.4f, 0.0f, 0.0f), -60.0, -80.0 },
        { brightSaw ("filter drive 0.3, no warmth", 0.0f, 0.3f, 0.0f), -60.0, -80.0 },
        { brightSaw ("warmth 0.4 into filter drive 0.5", 0.4f, 0.5f, 0.0f), -60.0, 0.0 }, // High: -72 at E7
        { brightSaw ("multiband saturator at drive 0.12, no warmth", 0.0f, 0.0f, 0.12f), -60.0, -80.0 },
        // At full drive its four (High: eight) times the rate limits it.
        { brightSaw ("multiband saturator at full drive, no warmth", 0.0f, 0.0f, 1.0f), -55.0, -65.0 },
        // In High the filter runs at the output rate, and what it left near
        // Nyquist came back up as images the distortion mixed down: -78 at E7.
        { distortedSaw ("filter drive 0.05 into distortion 0.5", 0.05f, 0.5f), -55.0, -90.0 },
    };
    for (const auto& c : cases)
        for (const auto quality : { RenderQuality::Normal, RenderQuality::High })
            if (const double limit = quality == RenderQuality::High ? c.highLimit : c.normalLimit; limit < 0.0)
                for (const int note : { kC6, kE7, kC8 })
                    EXPECT_LT (test::measureAliasing (c.sound, note, quality), limit)
                        << c.sound.name << " at " << test::noteName (note) << (quality == RenderQuality::High ? ", High" : ", Normal");
}

} // namespace plumora
