/*
 * Keeps a bounded ring of fixed-size text slots that any thread may fill with post, and one
 * background thread that copies finished slots to standard error. A slot's sequence number says
 * whose turn it is: a sequence equal to a position means the slot is free for the producer that
 * claims that position. Position + 1 means the slot is written and ready for the consumer.
 * Position + kCapacity hands the slot back for the next lap. startDrainThread and stopDrainThread
 * count users under lifetimeMutex, so the thread starts with the first user and is joined with the
 * last. waitUntilDrained compares the written position against the producer position.
 */
#include "RealtimeLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace plumora
{

RealtimeLog& RealtimeLog::instance()
{
    static RealtimeLog log;
    return log;
}

RealtimeLog::RealtimeLog()
{
    // Slot i starts free for position i. After one lap the consumer sets it to i + kCapacity, so
    // slot 3 becomes free for position 4099.
    for (std::size_t i = 0; i < kCapacity; ++i)
        slots[i].sequence.store (i, std::memory_order_relaxed);
}

RealtimeLog::~RealtimeLog()
{
    std::lock_guard<std::mutex> lifetime (lifetimeMutex);
    joinDrainThread();
}

void RealtimeLog::startDrainThread()
{
    std::lock_guard<std::mutex> lifetime (lifetimeMutex);
    ++users;
    if (drainThread.joinable())
        return;

    running.store (true);
    drainThread = std::thread ([this] { drainLoop(); });
}

void RealtimeLog::stopDrainThread()
{
    std::lock_guard<std::mutex> lifetime (lifetimeMutex);
    // With users already at 0 the count stays at 0 and the join runs, which does nothing when no
    // thread exists.
    if (users > 0 && --users > 0)
        return;

    joinDrainThread();
}

void RealtimeLog::joinDrainThread()
{
    if (! drainThread.joinable())
        return;

    {
        std::lock_guard<std::mutex> lock (wakeMutex);
        running.store (false);
    }
    wake.notify_all();
    drainThread.join(); // the loop writes what is left before it ends
}

bool RealtimeLog::post (const char* text) noexcept
{
    auto position = producerPosition.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& slot = slots[position % kCapacity];
        const auto sequence = slot.sequence.load (std::memory_order_acquire);
        // The difference is signed so that a slot still one lap behind, with a sequence below the
        // position, reads as negative and not as a huge unsigned value.
        const auto difference = static_cast<std::ptrdiff_t> (sequence) - static_cast<std::ptrdiff_t> (position);

        if (difference == 0)
        {
            // On failure, compare_exchange_weak reloads position with the current value and the
            // loop retries on that slot.
            if (producerPosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
            {
                std::size_t length = 0;
                while (length < kLineBytes - 1 && text[length] != '\0')
                    ++length;
                std::memcpy (slot.text.data(), text, length);
                slot.text[length] = '\0';
                // The release store makes the copied text visible to the drain thread's acquire
                // load.
                slot.sequence.store (position + 1, std::memory_order_release);
                return true;
            }
        }
        else if (difference < 0)
        {
            return false; // full: the drain thread is behind by a whole ring
        }
        else
        {
            // Another producer claimed this position first, so the loop starts over from the
            // newest position.
            position = producerPosition.load (std::memory_order_relaxed);
        }
    }
}

bool RealtimeLog::drainReady()
{
    bool wroteAny = false;

    for (;;)
    {
        auto& slot = slots[consumerPosition % kCapacity];
        // Only the drain thread touches consumerPosition. It stops at the first unpublished slot
        // even when later slots are ready.
        if (slot.sequence.load (std::memory_order_acquire) != consumerPosition + 1)
            break;

        std::fputs (slot.text.data(), stderr);
        std::fputc ('\n', stderr);
        slot.sequence.store (consumerPosition + kCapacity, std::memory_order_release);
        ++consumerPosition;
        wroteAny = true;
    }

    if (wroteAny)
    {
        std::fflush (stderr);
        resting.store (false, std::memory_order_relaxed);
        // This is stored after the flush, so waitUntilDrained counts a line only once it has been
        // written.
        writtenPosition.store (consumerPosition, std::memory_order_release);
    }
    return wroteAny;
}

void RealtimeLog::drainLoop()
{
    constexpr auto busyPause = std::chrono::milliseconds (5), quietPause = std::chrono::milliseconds (250);
    constexpr int quietLooks = 200; // a second of 5 ms looks that found nothing
    int emptyLooks = 0;
    while (running.load())
    {
        // emptyLooks stops at quietLooks. The slow pace begins after 200 empty looks and ends at
        // the first look that writes something.
        emptyLooks = drainReady() ? 0 : std::min (emptyLooks + 1, quietLooks);
        resting.store (emptyLooks >= quietLooks, std::memory_order_relaxed);
        std::unique_lock<std::mutex> lock (wakeMutex);
        // running is cleared under wakeMutex, so the predicate catches a stop that comes between
        // the check and the wait.
        wake.wait_for (lock, emptyLooks >= quietLooks ? quietPause : busyPause, [this] { return ! running.load(); });
    }
    // A final pass after running goes false writes lines posted before the stop.
    drainReady();
}

bool RealtimeLog::waitUntilDrained (std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The target is the position claimed at call time. A slot that is claimed but not yet filled
    // keeps the wait going, and later posts are not waited for.
    const auto target = producerPosition.load();

    while (writtenPosition.load (std::memory_order_acquire) < target)
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

} // namespace plumora
