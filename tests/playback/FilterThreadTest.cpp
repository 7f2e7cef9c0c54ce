#include "FilterTestSupport.h"
#include "PlaybackTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

using namespace playbacktest;

namespace {

TEST(FilterWhilePlaying, BandEditedOnAnotherThreadTakesEffectAtOnce)
{
    std::mutex settingLock;
    FilterBands setting = bands({ { true, 1900, 2200 } });
    TestPostprocessor filter([&] {
        std::lock_guard lock(settingLock);
        return setting;
    });

    constexpr int kBlock = 1023;
    const auto input = tone(2000, 10000, kBlock * 8); // whole periods per block
    const double inputLevel = rms(input, 0, kBlock);
    std::atomic<int> blocks = 0;
    std::atomic<int> stopAt = 1 << 30;
    std::vector<double> levels;
    std::thread audio([&] {
        // The thread that pulls audio filters block after block.
        for (int b = 0; b < stopAt.load(); ++b) {
            std::vector<std::int16_t> block(input.begin() + (b % 8) * kBlock, input.begin() + (b % 8 + 1) * kBlock);
            filter.process(qint64(b) * 2 * kBlock, reinterpret_cast<char *>(block.data()), 2 * kBlock);
            levels.push_back(rms(block, 0, kBlock) / inputLevel);
            blocks.store(b + 1);
        }
    });
    while (blocks.load() < 20)
        std::this_thread::yield();
    // The audio thread goes on meanwhile: blocks finished before the edit
    // had the old band, blocks begun after reload() have the new one.
    const int finishedBeforeEdit = blocks.load();
    {
        std::lock_guard lock(settingLock);
        setting = bands({ { true, 2900, 3100 } });
    }
    filter.reload();
    const int editedAt = blocks.load();
    stopAt.store(editedAt + 20);
    audio.join();

    for (int b = 3; b < finishedBeforeEdit - 1; ++b)
        EXPECT_LT(decibels(levels[std::size_t(b)]), -40) << "block " << b;
    // One block to design the new taps and flush the old tail.
    for (std::size_t b = std::size_t(editedAt) + 2; b < levels.size(); ++b)
        EXPECT_NEAR(levels[b], AuFilter_FIR::kPassGain, 0.02) << "block " << b;
}

} // namespace
