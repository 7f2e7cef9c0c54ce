/*
 * Tests the parts beneath the polling monitor and the monitor itself. monitorEventQueue is a
 * bounded queue whose post blocks while full and fails once closed. threadController launches
 * controllableThread workers and pauses, resumes and stops them. dirMonitorPoll is tested with
 * more changes than its queue holds and destroyed while busy. countingThread increments a shared
 * counter every 2 ms until told to stop, and it can launch a replacement as it exits. That
 * replacement is how the tests check that stopAll also stops threads launched during stopping.
 */
#include "MonitorTestSupport.h"

#include "TempDir.h"
#include "controllableThread.h"
#include "dirMonitorPoll.h"
#include "monitorEventQueue.h"
#include "threadController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using namespace dirmonitor;
using namespace dirmonitor::test;
using namespace std::chrono_literals;

namespace {

TEST(MonitorEventQueueTest, SeventeenthPostWaitsForATakeAndOrderIsKept)
{
    // With capacity 16, sixteen posts succeed at once and the seventeenth must still be blocked
    // after 200 ms.
    monitorEventQueue queue(16);
    for (int i = 0; i < 16; ++i)
        ASSERT_TRUE(queue.post({ monitorEvent::added, std::to_string(i) }));
    auto blocked = std::async(std::launch::async, [&] {
        return queue.post({ monitorEvent::removed, "16" });
    });
    EXPECT_EQ(blocked.wait_for(200ms), std::future_status::timeout);

    monitorEvent event;
    // Taking one event with timeout 0 frees a slot, which lets the blocked post finish and return
    // true.
    ASSERT_TRUE(queue.take(event, 0));
    EXPECT_EQ(event.path, "0");
    EXPECT_TRUE(blocked.get());
    for (int i = 1; i <= 16; ++i) {
        // Events leave in the order they were posted, with the late "16" last, as the kind check
        // after the loop confirms.
        ASSERT_TRUE(queue.take(event, -1));
        EXPECT_EQ(event.path, std::to_string(i));
    }
    EXPECT_EQ(event.kind, monitorEvent::removed);
    // On an empty queue, take returns false once its 50 ms timeout passes.
    EXPECT_FALSE(queue.take(event, 50));
}

TEST(MonitorEventQueueTest, ClosingReleasesEveryBlockedPosterAndKeepsQueuedEvents)
{
    monitorEventQueue queue(2);
    ASSERT_TRUE(queue.post({ monitorEvent::added, "a" }));
    ASSERT_TRUE(queue.post({ monitorEvent::added, "b" }));
    std::vector<std::future<bool>> blocked;
    for (int i = 0; i < 3; ++i)
        blocked.push_back(std::async(std::launch::async, [&] {
            return queue.post({ monitorEvent::added, "late" });
        }));
    // The sleep gives all three posters time to block on the full queue before close.
    std::this_thread::sleep_for(100ms);
    queue.close();
    // Every blocked post returns false, and so does a post after close. Events queued before the
    // close can still be taken, and then the queue reports empty.
    for (auto &post : blocked)
        EXPECT_FALSE(post.get());
    EXPECT_FALSE(queue.post({ monitorEvent::added, "after" }));

    monitorEvent event;
    ASSERT_TRUE(queue.take(event, 0));
    EXPECT_EQ(event.path, "a");
    ASSERT_TRUE(queue.take(event, 0));
    EXPECT_EQ(event.path, "b");
    EXPECT_FALSE(queue.take(event, 0));
}

class countingThread : public controllableThread {
public:
    countingThread(threadController &controller, std::atomic<int> &count, bool spawnOnStop = false)
        : controllableThread(controller)
        , m_count(count)
        , m_spawnOnStop(spawnOnStop)
    {
    }

protected:
    void threadFunction() override
    {
        // mustStop is checked before each round, and the loop ends at once when sleepUnlessStopped
        // returns true.
        while (!mustStop()) {
            ++m_count;
            if (sleepUnlessStopped(2ms))
                break;
        }
        // A thread launched from a thread that is stopping is the case stopAll must still catch.
        // The replacement has spawnOnStop false, so each chain is at most two threads long.
        if (m_spawnOnStop)
            controller().launch(std::make_unique<countingThread>(controller(), m_count));
    }

private:
    std::atomic<int> &m_count;
    bool m_spawnOnStop;
};

TEST(ThreadControllerTest, StopAllAlsoStopsThreadsLaunchedWhileStopping)
{
    threadController controller;
    std::atomic<int> count { 0 };
    for (int i = 0; i < 4; ++i)
        controller.launch(std::make_unique<countingThread>(controller, count, true));
    // Waits until the workers have run several rounds before they are counted.
    while (count < 10)
        std::this_thread::sleep_for(1ms);
    // Four threads run at this point; the replacements only appear once stopping begins.
    EXPECT_EQ(controller.running(), 4u);
    controller.stopAll();
    EXPECT_EQ(controller.running(), 0u);
}

TEST(ThreadControllerTest, PausedThreadWaitsUntilResumedOrStopped)
{
    threadController controller;
    std::atomic<int> count { 0 };
    auto owned = std::make_unique<countingThread>(controller, count);
    // A raw pointer is kept so the test can still control the thread after ownership passes to the
    // controller.
    countingThread *thread = owned.get();
    controller.launch(std::move(owned));

    thread->pause();
    // The thread may finish the round it is in; once it has, the count stays.
    int paused = count;
    // Samples the count every 100 ms, for up to 15 s, until it holds still across one interval.
    // The check below then confirms it stays still for 200 ms more.
    for (const auto deadline = std::chrono::steady_clock::now() + 15s;
         std::chrono::steady_clock::now() < deadline;) {
        std::this_thread::sleep_for(100ms);
        if (count == paused)
            break;
        paused = count;
    }
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(count, paused);

    thread->resume();
    // After resume the counter must advance again, by five rounds here.
    while (count < paused + 5)
        std::this_thread::sleep_for(1ms);

    thread->pause();
    std::this_thread::sleep_for(50ms);
    // Stopping a paused thread and then calling stopAll must leave nothing running.
    thread->stop();
    controller.stopAll();
    EXPECT_EQ(controller.running(), 0u);
}

TEST(PollMonitorTest, MoreChangesThanTheQueueHoldsAreAllReported)
{
    testsupport::TempDir root;
    dirMonitorPoll monitor;
    recorder rec;
    ASSERT_TRUE(monitor.start(root.path().string(), &rec));
    // Three times the queue size, so the poller must block on a full queue and carry on as process
    // drains it.
    constexpr int kFiles = 3 * dirMonitorPoll::kQueueSize;
    for (int i = 0; i < kFiles; ++i)
        writeFile(root / ("r" + std::to_string(i) + ".au"));
    // Give the poller time to fill the queue and block on it.
    std::this_thread::sleep_for(2500ms);

    // A file caught between its creation and its last write is also reported as
    // written; what matters is that every file arrives as added, once.
    const auto allAdded = [&] {
        for (int i = 0; i < kFiles; ++i)
            if (!rec.has("+r" + std::to_string(i) + ".au"))
                return false;
        return true;
    };
    ASSERT_TRUE(driveUntil(monitor, allAdded));
    // One more long cycle lets any duplicate add arrive before the counting.
    monitor.process(1500);
    const auto added = std::count_if(rec.events.begin(), rec.events.end(),
        [](const std::string &event) { return event.starts_with('+'); });
    // Adds of any name are counted, so there must be exactly one per file and no others.
    EXPECT_EQ(added, kFiles);
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(rec.count("+r" + std::to_string(i) + ".au"), 1) << i;
}

TEST(PollMonitorTest, DestroyingIsPromptEvenWithAPollerBlockedOnAFullQueue)
{
    testsupport::TempDir root;
    for (const char *folder : { "A", "B", "C/D" })
        fs::create_directories(root / folder);
    for (int i = 0; i < 40; ++i)
        writeFile(root / "A" / std::to_string(i));

    recorder rec;
    auto monitor = std::make_unique<dirMonitorPoll>();
    ASSERT_TRUE(monitor->start(root.path().string(), &rec));
    std::this_thread::sleep_for(2500ms);
    // 40 files sit in A and nobody calls process, so the poller may be blocked posting;
    // destruction must still take under 2 s.
    EXPECT_LT(timeToDrop(monitor), 2s);
}

TEST(PollMonitorTest, MissingRootStartsAndStaysIdle)
{
    testsupport::TempDir root;
    dirMonitorPoll monitor;
    idleCounter visitor;
    // A missing root still starts, and each quiet process call counts one idle.
    ASSERT_TRUE(monitor.start((root / "missing").string(), &visitor));
    monitor.process(50);
    monitor.process(50);
    EXPECT_EQ(visitor.idles, 2);
}

} // namespace
