/*
 * Tests the process-wide log that engine note-offs write to, along with private instances of it.
 * Producers call post, which returns false at once when the ring has no room instead of waiting. A
 * drain thread started by startDrainThread copies posted lines to standard error, and
 * waitUntilDrained lets a test block until all of them are written before it reads the captured
 * text. Start and stop calls are counted, so the thread ends only when every starter has stopped,
 * and lines posted while it is stopped stay queued. isResting reports the slower pace the thread
 * takes after a quiet spell.
 */
#include "engine/RealtimeLog.h"
#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace plumora;

TEST (RealtimeLog, NoteOffWritesTheDiagnosticLineToStandardError)
{
    SynthEngine engine;
    engine.noteOn (3, 61, 1.0f);
    engine.noteOn (3, 61, 1.0f);
    // This note-off runs before the capture and releases voice 0. The first captured note-off
    // therefore finds voice 1 still in Attack, and the second finds no held voice, while both
    // still count two voices sounding the note.
    engine.noteOff (3, 61);

    testing::internal::CaptureStderr();
    engine.noteOff (3, 61);
    engine.noteOff (3, 61);
    // Writing happens on the drain thread, so without this wait the captured text could end before
    // the note-off lines reach standard error.
    ASSERT_TRUE (RealtimeLog::instance().waitUntilDrained (std::chrono::seconds (5)));
    const auto text = testing::internal::GetCapturedStderr();

    EXPECT_NE (text.find ("[pm-midi] engine.noteOff ch=3 note=61 matched_voice=1 matched_state=Attack active_on_note=2\n"), std::string::npos) << text;
    EXPECT_NE (text.find ("[pm-midi] engine.noteOff ch=3 note=61 matched_voice=-1 matched_state=none active_on_note=2\n"), std::string::npos) << text;
}

TEST (RealtimeLog, ManyThreadsPostingLoseNoLineWhileThereIsRoom)
{
    // A private instance rather than the shared one, so lines from the engine or other tests
    // cannot mix into the captured text.
    RealtimeLog log;
    log.startDrainThread();

    testing::internal::CaptureStderr();
    std::vector<std::thread> producers;
    for (int t = 0; t < 4; ++t)
        producers.emplace_back ([&log, t]
        {
            for (int i = 0; i < 200; ++i)
            {
                const auto line = "[test] producer=" + std::to_string (t) + " line=" + std::to_string (i);
                // post refuses rather than blocks when the ring is full, so each producer yields
                // and retries until its line fits; that retry is what makes losing no line the
                // expected outcome.
                while (! log.post (line.c_str()))
                    std::this_thread::yield();
            }
        });
    for (auto& producer : producers)
        producer.join();
    ASSERT_TRUE (log.waitUntilDrained (std::chrono::seconds (5)));
    const auto text = testing::internal::GetCapturedStderr();

    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 200; ++i)
            ASSERT_NE (text.find ("producer=" + std::to_string (t) + " line=" + std::to_string (i) + "\n"), std::string::npos);
}

TEST (RealtimeLog, AFullRingDropsLinesInsteadOfBlockingAndLongLinesAreCut)
{
    RealtimeLog log; // no drain thread: nothing empties the ring
    const std::string longLine (1000, 'x');
    // Fills exactly kCapacity slots with a line far longer than a slot holds; each post still
    // succeeds because the line is cut, not refused.
    for (std::size_t i = 0; i < RealtimeLog::kCapacity; ++i)
        ASSERT_TRUE (log.post (longLine.c_str()));
    // With no drain running and every slot taken, the next post is refused immediately instead of
    // waiting.
    EXPECT_FALSE (log.post ("one too many"));

    testing::internal::CaptureStderr();
    log.startDrainThread();
    ASSERT_TRUE (log.waitUntilDrained (std::chrono::seconds (5)));
    const auto text = testing::internal::GetCapturedStderr();
    // Each 1000-character line comes out cut to the same fixed size, so the output length is
    // exactly capacity times kLineBytes; a line kept whole would make the text longer.
    EXPECT_EQ (text.size(), RealtimeLog::kCapacity * RealtimeLog::kLineBytes); // 239 characters and a newline each
    EXPECT_EQ (text.find ("one too many"), std::string::npos);
}

TEST (RealtimeLog, TheDrainThreadStopsWithItsLastUserAndStartsAgain)
{
    RealtimeLog log;
    log.startDrainThread();
    log.startDrainThread(); // two engines share the log
    testing::internal::CaptureStderr();
    ASSERT_TRUE (log.post ("[test] first"));
    log.stopDrainThread(); // one engine goes: the thread keeps running
    ASSERT_TRUE (log.waitUntilDrained (std::chrono::seconds (5)));
    log.stopDrainThread(); // the last one: the thread ends

    // With the start count back at zero, post still succeeds; the ring keeps the line until a
    // later start drains it.
    ASSERT_TRUE (log.post ("[test] while stopped"));
    log.startDrainThread();
    ASSERT_TRUE (log.waitUntilDrained (std::chrono::seconds (5)));
    log.stopDrainThread();
    const auto text = testing::internal::GetCapturedStderr();
    EXPECT_NE (text.find ("[test] first\n"), std::string::npos);
    EXPECT_NE (text.find ("[test] while stopped\n"), std::string::npos) << "lines posted while stopped are written later";
}

// After a quiet second the thread looks seldom, and nobody wakes it: a line
// posted then is still written, and lines coming fast bring back the quick pace.
TEST (RealtimeLog, AfterAQuietSecondLinesAreStillWritten)
{
    RealtimeLog log;
    log.startDrainThread();
    // Polls the condition every 10 ms for up to 10 s and returns false on timeout, so the
    // assertion can name the state that never came.
    const auto waitFor = [] (const std::function<bool()>& condition)
    {
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (10); ! condition();)
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
        return true;
    };
    testing::internal::CaptureStderr();
    // Nothing is posted until the thread has slowed, so the lines below arrive while it checks
    // only seldom.
    ASSERT_TRUE (waitFor ([&log] { return log.isResting(); })) << "the thread never slowed down";
    // post is asserted true with no retry, so all fifty lines must fit in the ring while the
    // thread is slow.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE (log.post (("[test] after the quiet " + std::to_string (i)).c_str()));
    ASSERT_TRUE (log.waitUntilDrained (std::chrono::seconds (5)));
    EXPECT_FALSE (log.isResting()) << "lines came: the quick pace again";
    log.stopDrainThread();
    const auto text = testing::internal::GetCapturedStderr();
    for (int i = 0; i < 50; ++i)
        EXPECT_NE (text.find ("[test] after the quiet " + std::to_string (i) + "\n"), std::string::npos);
}
