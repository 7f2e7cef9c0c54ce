/*
 * Checks BatchRunner from the caller's side. run(count, work) must call work exactly once for each
 * index in [0, count) and return only after all of them have run. This is tested with 0, 1 and 3
 * helper threads and counts from 0 to 300. With one helper, both the helper and the calling thread
 * must take items. The optional second callback must get indices in ascending order, one call at a
 * time, and each only after that item's work has finished. Each runner serves several run calls in
 * a row, so one runner must handle successive batches.
 */
#include "BatchRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(BatchRunnerTest, EveryItemOfEveryBatchRunsOnceBeforeRunReturns)
{
    for (const unsigned helpers : {0u, 1u, 3u}) {
        BatchRunner runner(helpers);
        for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(300)}) {
            // std::atomic cannot be copied, but vector's count constructor value-initialises each
            // slot to zero. Helper threads can then increment different slots at the same time
            // without a data race, and a duplicate run shows up as 2.
            std::vector<std::atomic<int>> runs(count);
            runner.run(count, [&](std::size_t i) { ++runs[i]; });
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(runs[i].load(), 1) << "item " << i << " of " << count << ", helpers " << helpers;
        }
    }
}

TEST(BatchRunnerTest, HelpersShareTheItemsWithTheCaller)
{
    BatchRunner runner(1);
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::atomic<bool> helperSeen{false};
    const auto caller = std::this_thread::get_id();
    // Each item waits until both threads have taken one, so the batch cannot
    // end on the caller alone.
    runner.run(2, [&](std::size_t) {
        {
            std::lock_guard guard(lock);
            threads.insert(std::this_thread::get_id());
            if (std::this_thread::get_id() != caller)
                helperSeen = true;
        }
        const auto bothSeen = [&] {
            std::lock_guard guard(lock);
            return threads.size() >= 2;
        };
        // The wait is capped at 2000 sleeps of one millisecond. A runner that lets the caller take
        // both items then ends in a failed expectation instead of a hang.
        for (int i = 0; i < 2000 && !bothSeen(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_TRUE(helperSeen.load());
}

TEST(BatchRunnerTest, ResultsAreHandedOnInIndexOrderWhateverOrderItemsFinishIn)
{
    for (const unsigned helpers : {0u, 1u, 3u}) {
        BatchRunner runner(helpers);
        for (const std::size_t count : {std::size_t(1), std::size_t(2), std::size_t(40)}) {
            std::vector<std::atomic<bool>> done(count);
            std::vector<std::size_t> handedOn;
            std::atomic<int> handing{0};
            bool overlapped = false, early = false;
            runner.run(
                count,
                [&](std::size_t i) {
                    // Early items take longest, so later ones finish first.
                    std::this_thread::sleep_for(std::chrono::microseconds((count - i) % 4 * 300));
                    // With count 2, item 0 sleeps 600 µs and item 1 sleeps 300 µs. With count 40,
                    // the delays cycle 0, 900, 600, 300 µs from item 0 onward, so items finish out
                    // of index order.
                    done[i] = true;
                },
                [&](std::size_t i) {
                    // handing counts the hand-on callbacks currently running; a value above 1
                    // means two ran at once. The 200 µs sleep below widens the window in which an
                    // overlap could be seen.
                    overlapped = overlapped || ++handing > 1;
                    // done[i] is set as the last step of the work, so reading false here means the
                    // item was handed on before its work ended.
                    early = early || !done[i];
                    handedOn.push_back(i);
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    --handing;
                });
            std::vector<std::size_t> expected(count);
            for (std::size_t i = 0; i < count; ++i)
                expected[i] = i;
            EXPECT_EQ(handedOn, expected) << count << " items, helpers " << helpers;
            EXPECT_FALSE(overlapped) << "two threads handed on at once";
            EXPECT_FALSE(early) << "an item was handed on before it had finished";
        }
    }
}

} // namespace
