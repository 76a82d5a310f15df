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
} // namespace

TEST (LightSaturation, BrightHighNotesStayClean)
{
    // Settings as the factory bank uses them, on a saw, the brightest
    // source. With the plain curves, in Normal at E7: -58 (warmth), -59
    // (drive), -59 (saturator); warmth into drive, averaged at twice the
    // rate only, -56.5.
    struct Case
    {
        test::AliasingSound sound;
        bool inHighToo;
    };
    const Case cases[] = {
        { brightSaw ("warmth 0.4", 0.4f, 0.0f, 0.0f), true },
        { brightSaw ("filter drive 0.3, no warmth", 0.0f, 0.3f, 0.0f), true },
        { brightSaw ("warmth 0.4 into filter drive 0.5", 0.4f, 0.5f, 0.0f), false }, // High: -72 at E7
        { brightSaw ("multiband saturator at drive 0.12, no warmth", 0.0f, 0.0f, 0.12f), false }, // High: -64 at E7
    };
    for (const auto& c : cases)
        for (const auto quality : { RenderQuality::Normal, RenderQuality::High })
            if (quality == RenderQuality::Normal || c.inHighToo)
                for (const int note : { kC6, kE7, kC8 })
                    EXPECT_LT (test::measureAliasing (c.sound, note, quality), quality == RenderQuality::High ? -80.0 : -60.0)
                        << c.sound.name << " at " << test::noteName (note) << (quality == RenderQuality::High ? ", High" : ", Normal");
}

} // namespace plumora
