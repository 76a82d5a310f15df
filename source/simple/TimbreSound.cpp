/*
 * Builds factory wavetables on demand and keeps them by id, then applies a timbre through the
 * parameter writer in a fixed order: table, reset of the previous extras, levels, new extras. The
 * id list applyTimbre returns must come back as previousExtraParams on the next call; otherwise
 * parameters only the old timbre set keep its values. parametersTimbreSets and extraParamIds
 * report the touched parameters without writing anything.
 */
#include "TimbreSound.h"

#include "dsp/FactoryWavetables.h"

namespace plumora
{
namespace
{
const std::string kFallbackWavetable = "factory:analog_stack";
constexpr float kOsc2LevelWhenEnabled = 0.5f;

// The name the installed table really has, so a saved sound names it.
std::string factoryNameFor (const std::string& id)
{
    // An id that isFactoryWavetableName rejects is reported under kFallbackWavetable, not under
    // its own unknown id.
    return isFactoryWavetableName (id) ? id : kFallbackWavetable;
}
} // namespace

SharedWavetable WavetableCache::get (const std::string& id)
{
    // operator[] inserts an empty entry for a new id. If makeFactoryWavetable returns null, the
    // entry stays null and the build is tried again on the next get.
    auto& table = tables[id];
    if (table == nullptr)
        table = makeFactoryWavetable (id);
    return table;
}

std::vector<ParamID> applyTimbre (const Timbre& timbre, const std::vector<ParamID>& previousExtraParams,
                                  WavetableCache& cache, const ParameterWriter& writer)
{
    const auto id = timbre.wavetable.toStdString();
    // When the cache yields no table, oscillator 1 keeps its current table, but the parameters
    // below are still written.
    if (auto table = cache.get (id))
        writer.engine().setWavetable (0, std::move (table), factoryNameFor (id));

    // The resets run before any new value is written. A parameter in both the old and the new
    // extras therefore ends with the new value, not its default.
    for (const auto previous : previousExtraParams)
        writer.setToDefault (previous);

    writer.set (ParamID::osc1_wt_pos, timbre.defaultWtPosition);
    writer.set (ParamID::sub_level, timbre.subLevel);
    writer.set (ParamID::noise_level, timbre.noiseLevel);
    // Oscillator 2 has only two levels here: 0.5 when enabled, else silent.
    writer.set (ParamID::osc2_level, timbre.osc2Enabled ? kOsc2LevelWhenEnabled : 0.0f);

    for (const auto& setting : timbre.extraParams)
        writer.set (setting.id, setting.value);
    return extraParamIds (timbre);
}

std::vector<ParamID> parametersTimbreSets (const Timbre& timbre)
{
    // The four fixed parameters come first, then the extras in extraParams order. An extra that
    // repeats one of the four appears twice.
    std::vector<ParamID> ids { ParamID::osc1_wt_pos, ParamID::sub_level, ParamID::noise_level, ParamID::osc2_level };
    for (const auto extra : extraParamIds (timbre))
        ids.push_back (extra);
    return ids;
}

std::vector<ParamID> extraParamIds (const Timbre& timbre)
{
    std::vector<ParamID> ids;
    ids.reserve (timbre.extraParams.size());
    for (const auto& setting : timbre.extraParams)
        ids.push_back (setting.id);
    return ids;
}

} // namespace plumora
