/*
 * Connects the controller map to the engine and the host. On the audio thread, handleMidiMessage
 * turns controller messages into engine parameter values and leaves each one in an atomic held
 * slot. A message-thread timer then passes held values to the host parameters inside change
 * gestures, ending each gesture after a run of quiet ticks. Mappings come from a defaults file at
 * construction and from saved states, and each load replaces the whole map.
 */
#include "MidiLearn.h"

#include "engine/SynthEngine.h"
#include "parameters/ControlTravel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plumora
{
namespace
{
// NaN marks an empty slot; it is tested with isnan, since NaN never compares equal to itself.
constexpr float kNothingHeld = std::numeric_limits<float>::quiet_NaN();
} // namespace

MidiLearn::MidiLearn (juce::AudioProcessorValueTreeState& parameters, SynthEngine& synthEngine, juce::File defaultsFile)
    : engine (synthEngine), defaults (std::move (defaultsFile))
{
    for (int row = 0; row < kNumParameters; ++row)
    {
        // An id with no host parameter leaves nullptr, and the hand-over skips that row.
        hostParameters[static_cast<std::size_t> (row)] = parameters.getParameter (parameterCatalogue()[row].id);
        held[static_cast<std::size_t> (row)].store (kNothingHeld, std::memory_order_relaxed);
    }

    const auto read = MidiMappingStore::readFile (defaults);
    // Mappings read from the file are applied even when a problem is reported.
    replaceMappings (read.mappings);
    if (read.problem.isNotEmpty())
    {
        // The problem is kept until takeNotice and logged on one line.
        notice = read.problem;
        juce::Logger::writeToLog ("Plumora: " + read.problem.replaceCharacter ('\n', ' '));
    }
    startTimer (kTimerMilliseconds);
}

// Gestures still open are left to the host: ending them here would call
// into a host wrapper that may be taking the plug-in down.
MidiLearn::~MidiLearn() { stopTimer(); }

void MidiLearn::handleMidiMessage (const std::uint8_t* data, int size) noexcept
{
    // Only control change messages (status 0xB0..0xBF, any channel) with at least three bytes
    // pass.
    if (data == nullptr || size < 3 || (data[0] & 0xf0) != 0xb0)
        return;
    controllers.controllerMoved (data[1] & 0x7f, data[2] & 0x7f, [this] (ParamID id, double proportion)
    {
        // Runs on the audio thread once for each parameter the controller moves: the engine gets
        // the value at once, and the host hears it later from the timer.
        const float value = valueAtTravel (parameterSpec (id), proportion);
        engine.setParameter (id, value);
        held[static_cast<std::size_t> (index (id))].store (value, std::memory_order_relaxed);
    });
}

float MidiLearn::heldValue (ParamID id) const noexcept
{
    // The acquire load pairs with the release in handOverToHost's compare-exchange.
    return held[static_cast<std::size_t> (index (id))].load (std::memory_order_acquire);
}

void MidiLearn::timerCallback()
{
    // Ticks count up only while nothing moves, capped at one past kTicksBeforeResting. Past that
    // the timer slows to kRestingMilliseconds, and any movement returns it to kTimerMilliseconds.
    quietTicks = handOverToHost() ? 0 : std::min (quietTicks + 1, kTicksBeforeResting + 1);
    const int interval = quietTicks > kTicksBeforeResting ? kRestingMilliseconds : kTimerMilliseconds;
    // The timer restarts only when the interval changes, since restarting resets its countdown.
    if (getTimerInterval() != interval)
        startTimer (interval);
}

bool MidiLearn::handOverToHost()
{
    // handingOver reads true while the host is being notified and goes back on return.
    const juce::ScopedValueSetter<bool> marking (handingOver, true);
    bool moving = false;
    for (std::size_t row = 0; row < hostParameters.size(); ++row)
    {
        auto* parameter = hostParameters[row];
        auto& touch = touches[row];
        float value = held[row].load (std::memory_order_relaxed);
        if (parameter == nullptr)
            continue;
        // A row counts as moving while its gesture is open or it has a value waiting, which keeps
        // the timer on its fast interval.
        moving = moving || touch.open || ! std::isnan (value);
        if (! std::isnan (value))
        {
            if (! touch.open)
                parameter->beginChangeGesture();
            // Each new value resets the quiet count, so the gesture stays open while the
            // controller keeps moving.
            touch = { true, 0 };
            const float normalised = parameter->convertTo0to1 (value);
            // The host is not notified again when it already has this value.
            if (parameter->getValue() != normalised)
                parameter->setValueNotifyingHost (normalised);
            // Released only if the audio thread held nothing newer meanwhile;
            // a newer value waits for the next tick.
            held[row].compare_exchange_strong (value, kNothingHeld, std::memory_order_release, std::memory_order_relaxed);
        }
        else if (touch.open && ++touch.quietTicks >= kQuietTicksBeforeRelease)
        {
            // The gesture ends only after kQuietTicksBeforeRelease ticks in a row with nothing
            // held.
            parameter->endChangeGesture();
            touch = {};
        }
    }
    return moving;
}

void MidiLearn::saveInto (juce::ValueTree& state) const { MidiMappingStore::write (state, controllers.mappings()); }

void MidiLearn::restoreFrom (juce::ValueTree& state)
{
    const auto read = MidiMappingStore::read (state);
    // Removed so the parameter tree keeps only parameters.
    MidiMappingStore::remove (state);
    // The restored values count, not a controller's move from before them.
    for (auto& value : held)
        value.store (kNothingHeld, std::memory_order_relaxed);
    // When read.present is false the current map stays, such as the defaults read at construction.
    if (read.present)
        replaceMappings (read.mappings);
}

void MidiLearn::replaceMappings (const MidiMappings& mappings)
{
    // The map is cleared first, so a binding absent from the new set does not survive; assign
    // drops unlearnable entries.
    controllers.clear();
    for (const auto& [id, controller] : mappings)
        controllers.assign (id, controller);
}

juce::Result MidiLearn::saveAsDefault() const { return MidiMappingStore::writeFile (defaults, controllers.mappings()); }

juce::String MidiLearn::takeNotice()
{
    // The notice is returned once; later calls get empty text until a new problem is stored.
    auto taken = notice;
    notice.clear();
    return taken;
}

} // namespace plumora
