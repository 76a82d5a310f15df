#pragma once

namespace plumora
{

// How hard the engine works against aliasing. Normal band-limits every
// oscillator and runs each voice's saturating stages at twice the rate;
// High also runs whole voices (oscillators, phase FM, strings) at twice the
// rate, and their saturating stages at four times. An instance setting, not
// a host parameter: saved with the project, never with a preset.
enum class RenderQuality : int
{
    Normal = 0,
    High = 1
};

} // namespace plumora
