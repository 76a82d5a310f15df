/*
 * Implements the controller map with one atomic controller number per parameter row (kNone when
 * unbound) and one atomic holding the row waiting to learn. Calls from the message thread only
 * load or store these atomics, with relaxed ordering. The audio thread's completeLearning takes
 * the waiting row with an exchange, so neither thread ever blocks the other.
 */
#include "MidiControllerMap.h"

namespace plumora
{
namespace
{
// Controller numbers kept out of learning; 33 is the mod wheel's fine half (1 + 32), and 120
// starts the channel mode messages.
constexpr int kModWheel = 1, kModWheelFine = 33, kSustain = 64, kFirstChannelMode = 120;
} // namespace

bool MidiControllerMap::isLearnable (int controller) noexcept
{
    return controller >= 0 && controller < kFirstChannelMode && controller != kModWheel && controller != kModWheelFine
           && controller != kSustain;
}

MidiControllerMap::MidiControllerMap() noexcept
{
    for (auto& controller : controllers)
        controller.store (static_cast<std::int8_t> (kNone), std::memory_order_relaxed);
    // -1 marks that no coarse half has arrived yet, so a fine half on its own does not move the
    // pair's parameters.
    coarse.fill (-1);
}

int MidiControllerMap::controllerFor (ParamID id) const noexcept
{
    // A negative index, cast to size_t, becomes too large and fails the same bounds check, giving
    // kNone.
    const auto row = static_cast<std::size_t> (index (id));
    return row < controllers.size() ? controllers[row].load (std::memory_order_relaxed) : kNone;
}

void MidiControllerMap::assign (ParamID id, int controller) noexcept
{
    const auto row = static_cast<std::size_t> (index (id));
    // An out-of-range row or an unlearnable number, such as 64, leaves the binding as it was.
    if (row < controllers.size() && isLearnable (controller))
        controllers[row].store (static_cast<std::int8_t> (controller), std::memory_order_relaxed);
}

void MidiControllerMap::forget (ParamID id) noexcept
{
    const auto row = static_cast<std::size_t> (index (id));
    if (row < controllers.size())
        controllers[row].store (static_cast<std::int8_t> (kNone), std::memory_order_relaxed);
}

void MidiControllerMap::clear() noexcept
{
    for (auto& controller : controllers)
        controller.store (static_cast<std::int8_t> (kNone), std::memory_order_relaxed);
}

std::vector<std::pair<ParamID, int>> MidiControllerMap::mappings() const
{
    std::vector<std::pair<ParamID, int>> pairs;
    for (int row = 0; row < kNumParameters; ++row)
        if (const int controller = controllers[static_cast<std::size_t> (row)].load (std::memory_order_relaxed); controller != kNone)
            pairs.emplace_back (static_cast<ParamID> (row), controller);
    return pairs;
}

bool MidiControllerMap::isEmpty() const noexcept
{
    for (const auto& controller : controllers)
        if (controller.load (std::memory_order_relaxed) != kNone)
            return false;
    return true;
}

void MidiControllerMap::startLearning (ParamID id) noexcept
{
    // A new learn replaces any row already waiting.
    if (index (id) >= 0 && index (id) < kNumParameters)
        waiting.store (index (id), std::memory_order_relaxed);
}

void MidiControllerMap::cancelLearning() noexcept { waiting.store (kNone, std::memory_order_relaxed); }

std::optional<ParamID> MidiControllerMap::waitingParameter() const noexcept
{
    const int row = waiting.load (std::memory_order_relaxed);
    return row == kNone ? std::nullopt : std::optional<ParamID> (static_cast<ParamID> (row));
}

// Taking the waiting parameter with one exchange makes a cancel that comes
// at the same moment either win outright or find the learn done.
void MidiControllerMap::completeLearning (int controller) noexcept
{
    // The plain load lets most messages skip the exchange when nothing waits.
    if (! isLearnable (controller) || waiting.load (std::memory_order_relaxed) == kNone)
        return;
    const int row = waiting.exchange (kNone, std::memory_order_relaxed);
    // A cancel or another completion took the row between the load and the exchange.
    if (row == kNone)
        return;
    controllers[static_cast<std::size_t> (row)].store (static_cast<std::int8_t> (controller), std::memory_order_relaxed);
    // A new binding starts coarse until the controller shows it sends both halves.
    if (controller < kPairs)
        sendsFine[static_cast<std::size_t> (controller)] = false;
}

} // namespace plumora
