#pragma once

#include "ParameterSlots.h"

#include <cmath>

// Reading a voice's parameter values, for the voice's own files.
namespace plumora::voice
{

constexpr float kSilentLevel = 0.0001f;

inline float value (const VoiceParameters& p, ParamID id) noexcept { return p[static_cast<std::size_t> (index (id))]; }
inline int whole (const VoiceParameters& p, ParamID id) noexcept { return static_cast<int> (value (p, id)); }
inline float octaves (float semitones) noexcept { return std::exp2 (semitones / 12.0f); }

} // namespace plumora::voice
