#pragma once

#include "parameters/ParameterCatalogue.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace plumora
{

// Which MIDI controller moves which parameter, and the learning of it. A
// controller may move several parameters; a parameter follows one
// controller. The message thread (learn, forget, a restored state) and the
// audio thread (the controller messages, a learn they complete) share it
// without locks: one atomic controller number per parameter, and one atomic
// for the parameter waiting to learn. Controllers listen on every channel.
//
// Controllers 0 ... 31 pair with 32 ... 63 as coarse and fine halves. A
// controller sending only the coarse half moves its parameters in 128 steps;
// once a fine half arrives for it, both halves together give 16384.
class MidiControllerMap
{
public:
    static constexpr int kNone = -1;

    // 0 ... 119 except the mod wheel (1, with 33 its fine half: a 14-bit
    // wheel moved while learning must not be learned by its second half)
    // and the sustain pedal (64). 120 ... 127 are channel mode messages.
    static bool isLearnable (int controller) noexcept;

    MidiControllerMap() noexcept;

    // Any thread ---------------------------------------------------------------
    // The controller moving id, or kNone.
    int controllerFor (ParamID id) const noexcept;
    // An unlearnable controller changes nothing.
    void assign (ParamID id, int controller) noexcept;
    void forget (ParamID id) noexcept;
    void clear() noexcept;
    // Every (parameter, controller) pair, in parameter order.
    std::vector<std::pair<ParamID, int>> mappings() const;
    bool isEmpty() const noexcept;

    // Learning: the next learnable controller to move binds the parameter
    // waiting, replacing the one it had. One parameter waits at a time.
    void startLearning (ParamID id) noexcept;
    void cancelLearning() noexcept;
    std::optional<ParamID> waitingParameter() const noexcept;

    // Audio thread ---------------------------------------------------------------
    // A controller message (value 0 ... 127): completes a learn waiting for
    // it, then calls moved (ParamID, proportion 0 ... 1) once for every
    // parameter it moves. No allocation, no lock.
    template <class Moved>
    void controllerMoved (int controller, int value, Moved&& moved) noexcept
    {
        if (controller < 0 || controller > 127)
            return;
        value = value < 0 ? 0 : value > 127 ? 127 : value;
        completeLearning (controller);

        if (controller < kPairs)
        {
            coarse[static_cast<std::size_t> (controller)] = static_cast<std::int16_t> (value);
            const bool paired = sendsFine[static_cast<std::size_t> (controller)];
            moveEach (controller, paired ? (value * 128) / kFullFine : value / 127.0, moved);
            return;
        }
        moveEach (controller, value / 127.0, moved);
        if (controller < 2 * kPairs)
        {
            const auto pair = static_cast<std::size_t> (controller - kPairs);
            sendsFine[pair] = true;
            if (coarse[pair] >= 0)
                moveEach (static_cast<int> (pair), (coarse[pair] * 128 + value) / kFullFine, moved);
        }
    }

private:
    static constexpr int kPairs = 32;
    static constexpr double kFullFine = 16383.0;

    void completeLearning (int controller) noexcept;

    template <class Moved>
    void moveEach (int controller, double proportion, Moved& moved) const noexcept
    {
        for (int row = 0; row < kNumParameters; ++row)
            if (controllers[static_cast<std::size_t> (row)].load (std::memory_order_relaxed) == controller)
                moved (static_cast<ParamID> (row), proportion);
    }

    std::array<std::atomic<std::int8_t>, kNumParameters> controllers;
    std::atomic<int> waiting { kNone };

    // Audio thread only: the last coarse half of each pair (-1 before one
    // came) and whether the controller has sent a fine half.
    std::array<std::int16_t, kPairs> coarse;
    std::array<bool, kPairs> sendsFine {};
};

} // namespace plumora
