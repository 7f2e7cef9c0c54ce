#include "LiveRecordingFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

using namespace std::chrono_literals;

TEST(LiveRecordingFilesTest, AWriteCallsForAReadWhileTheHeaderIsMissingOrAReadIsUnderWay)
{
    LiveRecordingFiles files;
    EXPECT_FALSE(files.wantsReadAfterWrite("/rec/a.au"));
    {
        LiveRecordingFiles::Read read(files, "/rec/a.au");
        EXPECT_TRUE(files.wantsReadAfterWrite("/rec/a.au")) << "the read may have missed the write";
        read.setHeaderMissing(true);
    }
    EXPECT_TRUE(files.wantsReadAfterWrite("/rec/a.au"));
    EXPECT_FALSE(files.wantsReadAfterWrite("/rec/b.au"));
    {
        LiveRecordingFiles::Read read(files, "/rec/a.au");
        read.setHeaderMissing(false);
    }
    EXPECT_FALSE(files.wantsReadAfterWrite("/rec/a.au"));

    LiveRecordingFiles::Read(files, "/rec/c.au").setHeaderMissing(true);
    files.forget("/rec/c.au");
    EXPECT_FALSE(files.wantsReadAfterWrite("/rec/c.au"));
    LiveRecordingFiles::Read(files, "/rec/d.au").setHeaderMissing(true);
    files.clear();
    EXPECT_FALSE(files.wantsReadAfterWrite("/rec/d.au"));
}

TEST(LiveRecordingFilesTest, ReadsOfOneFileNeverOverlapButOtherFilesDoNotWait)
{
    LiveRecordingFiles files;
    std::optional<LiveRecordingFiles::Read> first;
    first.emplace(files, "/rec/a.au");

    auto other = std::async(std::launch::async, [&] { LiveRecordingFiles::Read read(files, "/rec/b.au"); });
    EXPECT_EQ(other.wait_for(10s), std::future_status::ready);

    auto second = std::async(std::launch::async, [&] { LiveRecordingFiles::Read read(files, "/rec/a.au"); });
    EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout);
    first.reset();
    EXPECT_EQ(second.wait_for(10s), std::future_status::ready);
}
