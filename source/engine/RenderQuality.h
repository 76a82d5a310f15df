#pragma once

namespace plumora
{

// How hard the engine works against aliasing. Normal band-limits every
// oscillator and runs each voice's saturating stages at twice the rate;
// High also runs whole voices (oscillators, phase FM, strings) at twice the
// rate, and their saturating stages at four times; the multiband saturator
// runs at four times the rate in Normal, eight in High. An instance setting, not
// a host parameter: saved with the project, never with a preset.
enum class RenderQuality : int
{
    Normal = 0,
    High = 1
};

} // namespace plumora
