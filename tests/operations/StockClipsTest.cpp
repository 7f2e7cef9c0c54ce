#include "stockClips.h"
#include "xavRecording.h"

#include "g711.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {

/// Every clip name that speaking the times of a whole year, and every year
/// the clips cover, can ask for.
std::set<std::string> namesOfAYear()
{
    using namespace std::chrono;
    std::set<std::string> names;
    const sys_days first = year {2024} / January / 1;
    const auto add = [&](const CVEKDateTime &t) {
        for (const std::string &n : stockClips::timestamp(t))
            names.insert(n);
    };
    // The date and the time are spoken apart: every day, then every second of a day.
    for (sys_days day = first; day < first + days {366}; day += days {1}) {
        const year_month_day ymd(day);
        add(CVEKDateTime(int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())), 0, 0, 0));
    }
    for (int second = 0; second < 24 * 3600; ++second)
        add(CVEKDateTime(2024, 1, 1, second / 3600, second / 60 % 60, second % 60));
    for (int y = 1900; y <= 2099; ++y)
        for (const std::string &n : stockClips::year(y))
            names.insert(n);
    names.insert(stockClips::kEndOfRecording);
    return names;
}

} // namespace

TEST(StockClips, EveryClipOfAYearIsAValidRecording)
{
    const std::set<std::string> names = namesOfAYear();
    EXPECT_EQ(names.size(), stockClips::all().size());
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        const fs::path path = fs::path(TESSMAR_STOCK_CLIPS_DIR) / (name + ".au");
        ASSERT_TRUE(fs::is_regular_file(path));
        xavRecording clip(path.string());
        EXPECT_EQ(clip.internals.state(), baseRecording::headerState::plain);
        EXPECT_EQ(clip.audio.sampleEncoding.get(), 1u);
        EXPECT_EQ(clip.audio.sampleRate.get(), 8000u);
        EXPECT_EQ(clip.audio.numChannels.get(), 1u);
        const std::int64_t size = clip.audio.dataSize.get();
        // A spoken word or two: not empty, not a long pause.
        EXPECT_GT(size, 8000 / 5);
        EXPECT_LT(size, 8000 * 2);

        // Level-matched: every clip peaks near the same level (-3 dB of full scale).
        std::vector<std::uint8_t> audio(std::size_t(std::max<std::int64_t>(size, 0)));
        ASSERT_EQ(clip.audio.read(0, audio.data(), size), size);
        int peak = 0;
        for (const std::uint8_t b : audio)
            peak = std::max(peak, std::abs(int(dsp::ulawToLinear(b))));
        EXPECT_GT(peak, 18000);
        EXPECT_LE(peak, 32124);
    }
}
