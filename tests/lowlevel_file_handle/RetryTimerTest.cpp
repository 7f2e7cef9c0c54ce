/*
 * Checks retryTimer's timeout and its back-off. A timer given a timeout expires once that time has
 * passed, and one given nullopt never expires. wait() first spends ten fast retries that leave the
 * delay unchanged. After those, each wait sleeps the current delay and then adds 10 ms, up to a
 * cap of 100 ms above the starting delay.
 */
#include "retryTimer.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;
using lowlevel_file::retryTimer;

namespace {

TEST(RetryTimer, ExpiresOnlyWithATimeOut)
{
    retryTimer forever(std::nullopt);
    retryTimer now(0ms);
    retryTimer soon(50ms);
    EXPECT_FALSE(forever.expired());
    EXPECT_TRUE(now.expired());
    EXPECT_FALSE(soon.expired());
    // Sleeping 60 ms leaves a 10 ms margin past soon's 50 ms timeout.
    std::this_thread::sleep_for(60ms);
    EXPECT_TRUE(soon.expired());
    EXPECT_FALSE(forever.expired());
}

TEST(RetryTimer, YieldsTenTimesThenSleepsTenGrowingDelays)
{
    retryTimer timer(std::nullopt);
    const auto initial = timer.currentDelay();
    EXPECT_GT(initial, 0ms);

    const auto fastStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i)
        timer.wait();
    EXPECT_LT(std::chrono::steady_clock::now() - fastStart, initial * 10); // ten sleeps would take that long
    EXPECT_EQ(timer.fastRetriesLeft(), 0);
    EXPECT_EQ(timer.currentDelay(), initial);

    for (int step = 1; step <= 10; ++step) {
        const auto start = std::chrono::steady_clock::now();
        timer.wait();
        // Each step sleeps the delay it had before growing, initial + 10ms*(step-1). For example,
        // step 3 waits at least initial+20ms and leaves the delay at initial+30ms.
        EXPECT_GE(std::chrono::steady_clock::now() - start, initial + 10ms * (step - 1));
        EXPECT_EQ(timer.currentDelay(), initial + 10ms * step);
    }
    // An eleventh sleeping wait no longer grows the delay, which stays capped at initial+100ms.
    timer.wait();
    EXPECT_EQ(timer.currentDelay(), initial + 100ms);
}

} // namespace
