/*
 * Tests LiveRecordingFiles, which keeps state for each path from reads of recording files and
 * tells whether a file-system write calls for another read. A Read is scoped: while it lives, a
 * write to its path asks for a read, and another Read of the same path waits. What it records with
 * setHeaderMissing or setInProgress outlasts it until forget or clear drops it.
 */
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

    // The temporary Read ends at the semicolon, but the missing header stays recorded.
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
    // optional lets the first Read be ended on demand with reset.
    std::optional<LiveRecordingFiles::Read> first;
    first.emplace(files, "/rec/a.au");

    auto other = std::async(std::launch::async, [&] { LiveRecordingFiles::Read read(files, "/rec/b.au"); });
    EXPECT_EQ(other.wait_for(10s), std::future_status::ready);

    auto second = std::async(std::launch::async, [&] { LiveRecordingFiles::Read read(files, "/rec/a.au"); });
    // After 100 ms, the second Read of the same path is still blocked behind the first.
    EXPECT_EQ(second.wait_for(100ms), std::future_status::timeout);
    first.reset();
    EXPECT_EQ(second.wait_for(10s), std::future_status::ready);
}

TEST(LiveRecordingFilesTest, RecordingInProgressIsReadOnRewritesAtOnceAndOnGrowthOnceASecond)
{
    LiveRecordingFiles files;
    const auto read = std::chrono::steady_clock::now();
    // Marks live.au as in progress at 2000 bytes; done.au is recorded as finished.
    LiveRecordingFiles::Read(files, "/rec/live.au").setInProgress(true, 2000);
    LiveRecordingFiles::Read(files, "/rec/done.au").setInProgress(false, 2000);
    const auto interval = LiveRecordingFiles::kLiveReadInterval;

    struct Write {
        const char *path;
        std::int64_t size;
        std::chrono::milliseconds after;
        bool read;
    };
    // Times count from the read. At 20 ms, the size of 4000 becomes the one compared next, so at
    // 30 ms the unchanged 4000 counts as a rewrite. The true answer at 30 ms does not restart the
    // wait for growth, since growth at interval + 1 ms is still read.
    const Write writes[] = {
        { "/rec/done.au", 2000, 0ms, false }, // finished: writes are not the logger's
        { "/rec/other.au", 10, 0ms, false },
        { "/rec/live.au", 2000, 0ms, true }, // the size stays: a header rewrite
        { "/rec/live.au", 3000, 10ms, false }, // growth soon after a read
        { "/rec/live.au", 4000, 20ms, false },
        { "/rec/live.au", 4000, 30ms, true }, // the header written last, or the file closed
        { "/rec/live.au", 5000, interval + 1ms, true }, // growth, a second after the read
    };
    for (const Write &write : writes)
        EXPECT_EQ(files.wantsLiveRead(write.path, write.size, read + write.after), write.read)
            << write.path << " at " << write.size << " bytes after " << write.after.count() << " ms";

    files.forget("/rec/live.au");
    EXPECT_FALSE(files.wantsLiveRead("/rec/live.au", 5000, read + 2 * interval));

    // A folder that goes takes what lies below it, and only that, along.
    LiveRecordingFiles::Read(files, "/rec/day/a.au").setInProgress(true, 2000);
    LiveRecordingFiles::Read(files, "/rec/day/b.au").setHeaderMissing(true);
    LiveRecordingFiles::Read(files, "/rec/day2/c.au").setInProgress(true, 2000);
    // Forgetting a folder drops entries beneath it by whole path components: "/rec/day2/c.au"
    // shares the text prefix "/rec/day" yet stays.
    files.forget("/rec/day");
    EXPECT_FALSE(files.wantsLiveRead("/rec/day/a.au", 2000, read));
    EXPECT_FALSE(files.wantsReadAfterWrite("/rec/day/b.au"));
    EXPECT_TRUE(files.wantsLiveRead("/rec/day2/c.au", 2000, read));
}
