#include "BankRender.h"

#include "support/ProcessorRender.h"

#include "presets/PresetManager.h"
#include "processor/PluginProcessor.h"
#include "OfflineRenderer.h"

#include <algorithm>
#include <cmath>

namespace plumora::bench
{
namespace
{
constexpr int kBlock = 512;

void setValue (PlumoraAudioProcessor& processor, ParamID id, float value)
{
    auto* parameter = processor.parameters().getParameter (parameterSpec (id).id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

bool isPitch (int target)
{
    for (const auto id : { ParamID::osc1_tune, ParamID::osc1_semi, ParamID::osc1_octave, ParamID::osc2_tune,
                           ParamID::osc2_semi, ParamID::osc2_octave })
        if (target == index (id))
            return true;
    return false;
}

// Sources that move while a note is held: their sidebands would read as
// components between the partials.
bool moves (ModSourceID source)
{
    return source == ModSourceID::lfo1 || source == ModSourceID::lfo2 || source == ModSourceID::lfo3 || source == ModSourceID::lfo4
           || source == ModSourceID::sample_and_hold;
}

void reduceToSources (PlumoraAudioProcessor& processor)
{
    for (const auto& [id, value] : std::initializer_list<std::pair<ParamID, float>> {
             { ParamID::osc1_unison, 1 }, { ParamID::osc2_unison, 1 }, { ParamID::osc1_detune, 0 }, { ParamID::osc2_detune, 0 },
             { ParamID::osc1_drift_amt, 0 }, { ParamID::osc2_drift_amt, 0 }, { ParamID::noise_level, 0 },
             { ParamID::chorus_bypass, 1 }, { ParamID::delay_bypass, 1 }, { ParamID::reverb_bypass, 1 },
             { ParamID::autofilter_bypass, 1 }, { ParamID::amp_attack, 0.005f }, { ParamID::modenv1_attack, 0.005f },
             { ParamID::modenv2_attack, 0.005f }, { ParamID::note_bloom_rate, 0.5f },
             { ParamID::arp_enabled, 0 }, { ParamID::amp_sustain, 1 }, { ParamID::modenv1_sustain, 1 },
             { ParamID::modenv2_sustain, 1 }, { ParamID::osc1_ss_mix, 0 }, { ParamID::osc2_ss_mix, 0 },
             { ParamID::osc1_ks_stretch, 0 }, { ParamID::osc2_ks_stretch, 0 },
             { ParamID::osc1_tune, 0 }, { ParamID::osc2_tune, 0 } })
        setValue (processor, id, value);

    auto routings = processor.engine().modMatrix().routingsNow();
    routings.erase (std::remove_if (routings.begin(), routings.end(),
                                    [] (const ModRouting& r) { return moves (r.source) || isPitch (r.target); }),
                    routings.end());
    processor.engine().modMatrix().replaceRoutings (std::move (routings));
}

std::vector<float> leftOf (const juce::AudioBuffer<float>& audio)
{
    return { audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples() };
}
} // namespace

std::vector<PresetDocument> completeFactoryPresets (const juce::String& filter)
{
    PlumoraAudioProcessor processor;
    std::vector<PresetDocument> complete;
    for (const auto& document : processor.presets().getFactoryPresets())
        if (document.scope == PresetScope::complete && document.name.containsIgnoreCase (filter))
            complete.push_back (document);
    return complete;
}

std::vector<float> renderHeldNote (const PresetDocument& preset, Held held, int note, RenderQuality quality, double sampleRate,
                                   const ParameterOverrides& overrides, double settleSeconds)
{
    PlumoraAudioProcessor processor;
    processor.presets().loadPreset (preset);
    if (held == Held::sources)
        reduceToSources (processor);
    for (const auto& [id, value] : overrides)
        setValue (processor, id, value);
    processor.setQuality (quality);
    processor.prepareToPlay (sampleRate, kBlock);
    return test::heldNoteSecond (processor, note, sampleRate, kBlock, settleSeconds);
}

namespace
{
// f in a ratio p / q to base (q up to 8, the least that fits, so p / q is
// in lowest terms): their common fundamental base / q, else 0.
double commonFundamental (double base, double f)
{
    for (int q = 1; q <= 8; ++q)
    {
        const double p = f / base * q;
        if (std::round (p) >= 1.0 && std::abs (p - std::round (p)) < 1.0e-4 * q)
            return base / q;
    }
    return 0.0;
}
} // namespace

test::PartialLattice partialsOf (const PresetDocument& preset, int note)
{
    PlumoraAudioProcessor processor;
    processor.presets().loadPreset (preset);
    const auto value = [&] (ParamID id) { return static_cast<double> (processor.hostParameterValue (id)); };
    const double noteHz = 440.0 * std::exp2 ((note - 69) / 12.0);
    // The slots' fine tuning is part of the detune the reduction takes out.
    const auto slotHz = [&] (ParamID octave, ParamID semi) { return noteHz * std::exp2 (value (octave) + value (semi) / 12.0); };

    const bool fm = value (ParamID::fm_mode) > 0.5;
    const double slot1 = slotHz (ParamID::osc1_octave, ParamID::osc1_semi);
    test::PartialLattice lattice { slot1 };
    if (value (ParamID::sub_level) > 0.0)
        lattice.f0 = 0.5 * slot1;
    if (value (ParamID::osc2_level) > 0.0 || fm)
    {
        const double slot2 = slotHz (ParamID::osc2_octave, ParamID::osc2_semi);
        if (const double common = commonFundamental (lattice.f0, slot2); common > 0.0)
            lattice.f0 = common;
        else
            lattice.f1 = slot2;
    }
    // Two slots at an interval that is no whole ratio (a tempered fifth),
    // through the drive or distortion, make products of high order: the
    // difference of 16 times one and 13 times the other lies 1 Hz from
    // where a partial folds and reads the same in both qualities, so it is
    // sound, not folding. Orders up to 32 count as partials.
    if (! fm && lattice.f1 > 0.0)
        lattice.orders = 32;
    if (fm && lattice.f1 > 0.0)
    {
        // The deepest swing the held note reaches: the depth plus what the
        // envelopes (held at their top), velocity and macros add.
        double depth = value (ParamID::fm_depth);
        for (const auto& routing : processor.engine().modMatrix().routingsNow())
            if (routing.target == index (ParamID::fm_depth))
                depth += std::abs (routing.depth);
        // Phase swing of the carrier's fundamental, radians: four cycles at
        // full depth, the modulator's channels meeting at the centre gain.
        const double swing = 2.0 * 3.141592653589793 * 4.0 * std::min (depth, 1.0) * 0.7071;
        lattice.orders = 12;
        lattice.swing = 1.2 * swing * lattice.f0 / slot1;
    }
    return lattice;
}

std::vector<float> renderDemo (const PresetDocument& preset, RenderQuality quality)
{
    constexpr double kRate = 48000.0, kTempo = 120.0, kLongestTail = 15.0;
    PlumoraAudioProcessor processor;
    processor.presets().loadPreset (preset);
    processor.setQuality (quality);
    const double tail = std::min (processor.getTailLengthSeconds(), kLongestTail);
    return leftOf (render::renderPerformance (processor, render::demoPhrase (kTempo), kRate, kBlock, tail).audio);
}

std::string noteName (int note)
{
    static const char* names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    return names[note % 12] + std::to_string (note / 12 - 1);
}

double median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace plumora::bench
