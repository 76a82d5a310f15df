// High changes only aliasing: factory sounds as a musician plays them, held
// notes through processBlock, compared band by band with Normal.

#include "processor/PluginProcessor.h"
#include "support/ProcessorRender.h"
#include "support/Spectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace plumora;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

// One second of a held note's left channel, from 0.6 s after it starts.
std::vector<float> heldNote (const juce::String& preset, int note, RenderQuality quality)
{
    PlumoraAudioProcessor processor;
    const auto& bank = processor.presets().getFactoryPresets();
    const auto found = std::find_if (bank.begin(), bank.end(), [&] (const auto& p) { return p.name == preset; });
    EXPECT_NE (found, bank.end()) << preset;
    if (found == bank.end())
        return {};
    processor.presets().loadPreset (*found);
    processor.setQuality (quality);
    processor.prepareToPlay (kRate, kBlock);
    return test::heldNoteSecond (processor, note, kRate, kBlock, 0.6);
}
} // namespace

// Before, the filter ran at the voice's rate, and in High its response
// followed the analog one further up than the output-rate filter's, which
// falls toward Nyquist: these sounds were 2 to 2.5 dB brighter at 8 kHz.
TEST (HighAgainstNormal, FactorySoundsKeepEveryBandWithinOneAndAHalfDecibels)
{
    struct Case
    {
        const char* preset;
        int note;
    };
    for (const auto& [preset, note] : { Case { "Analog Bass", 60 }, Case { "Analog Bass", 72 }, Case { "Afro House Pad", 72 } })
    {
        const auto normal = heldNote (preset, note, RenderQuality::Normal);
        const auto high = heldNote (preset, note, RenderQuality::High);
        const double fundamental = 440.0 * std::exp2 ((note - 69) / 12.0);
        const auto normalBands = test::thirdOctaveLevels (normal, kRate, fundamental);
        const auto highBands = test::thirdOctaveLevels (high, kRate, fundamental);
        ASSERT_EQ (normalBands.size(), highBands.size());
        ASSERT_FALSE (normalBands.empty());
        // Bands within 50 dB of the loudest: the rest hold only the floor.
        const double loudest = *std::max_element (normalBands.begin(), normalBands.end());
        for (std::size_t band = 0; band < normalBands.size(); ++band)
        {
            if (std::max (normalBands[band], highBands[band]) > loudest - 50.0)
                EXPECT_NEAR (highBands[band], normalBands[band], 1.5)
                    << preset << " at note " << note << ", " << fundamental * std::exp2 (band / 3.0) << " Hz";
        }
    }
}
