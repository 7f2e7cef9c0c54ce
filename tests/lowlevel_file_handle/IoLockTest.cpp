/*
 * Tests read_lock and write_lock, the shared and exclusive whole-file locks that io_lock takes on
 * a handle_lock, against a LockHolder of either Kind. The tests check sharing between readers, a
 * writer waiting for every reader, timeouts that throw temporarily_unavailable with a nested
 * file_error cause, and conflicts between handles of one process. They also check counting by
 * type, and that destroying an old lock object cannot release a later lock on a reused descriptor
 * number. Further tests cover truncation at the current offset and that failed locks leak no
 * descriptor.
 */
#include "ChildProcess.h"
#include "TempDir.h"
#include "TraceRecorder.h"
#include "read_lock.h"
#include "write_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using lowlevel_file::file_error;
using lowlevel_file::handle_lock;
using lowlevel_file::read_lock;
using lowlevel_file::temporarily_unavailable;
using lowlevel_file::write_lock;
using Kind = lftest::LockHolder::Kind;

namespace {

class IoLock : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(m_path, std::ios::binary) << "0123456789abcdefghij"; }

    testsupport::TempDir m_dir;
    std::filesystem::path m_path = m_dir / "call.au";
};

TEST_F(IoLock, ReadersShareAndAWriterWaitsForAllOfThem)
{
    // Two shared holders of different kinds, so the writer has to wait for both.
    auto first = std::make_unique<lftest::LockHolder>(m_path, false);
    auto second = std::make_unique<lftest::LockHolder>(m_path, false, Kind::ProcessAssociated);

    handle_lock reader(m_path, true, false, false, false);
    // A shared lock beside shared holders is granted at once and leaves the handle read-only.
    EXPECT_NO_THROW(read_lock(reader, 0ms));
    EXPECT_FALSE(reader.writable());

    std::atomic<bool> written { false };
    // Without a timeout the writer blocks until every reader is gone.
    std::thread writer([&] {
        handle_lock handle(m_path, true, false, false, false);
        write_lock lock(handle);
        written = true;
    });
    // The sleeps give a wrongly granted writer time to show up before `written` is checked.
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(written);
    first.reset();
    std::this_thread::sleep_for(150ms);
    EXPECT_FALSE(written) << "the writer did not wait for the second reader";
    second.reset();
    writer.join();
    EXPECT_TRUE(written);
}

// The holder's lock mode and kind, and whether the lock tried on the handle is exclusive.
struct TimeoutCase {
    const char *name;
    bool holderExclusive;
    Kind holderKind;
    bool exclusive;
};

void PrintTo(const TimeoutCase &c, std::ostream *os)
{
    *os << c.name;
}

// Each case puts an exclusive lock on at least one side, so each attempt must be refused.
const TimeoutCase kTimeoutCases[] = {
    { "ReaderAgainstWriter", true, Kind::OpenFileDescription, false },
    { "WriterAgainstWriter", true, Kind::OpenFileDescription, true },
    { "WriterAgainstReader", false, Kind::OpenFileDescription, true },
    { "WriterAgainstClassicReader", false, Kind::ProcessAssociated, true },
    { "ReaderAgainstClassicWriter", true, Kind::ProcessAssociated, false },
};

class IoLockTimeout : public IoLock, public ::testing::WithParamInterface<TimeoutCase> { };

TEST_P(IoLockTimeout, GivesUpAfterTheTimeOut)
{
    const TimeoutCase &c = GetParam();
    lftest::LockHolder holder(m_path, c.holderExclusive, c.holderKind);
    handle_lock handle(m_path, true, false, false, false);

    const auto start = std::chrono::steady_clock::now();
    try {
        lowlevel_file::io_lock lock(handle, c.exclusive, 100ms);
        FAIL() << "the lock was granted";
    } catch (const temporarily_unavailable &e) {
        const auto waited = std::chrono::steady_clock::now() - start;
        // The wait lasts about the 100 ms asked for, with 10 ms slack below and a generous bound
        // above.
        EXPECT_GE(waited, 90ms);
        EXPECT_LT(waited, 2s);
        EXPECT_STREQ(e.what(), "File temporarily unavailable");
        try {
            // rethrow_if_nested throws the nested cause if there is one; if it returns, there was
            // no cause.
            std::rethrow_if_nested(e);
            ADD_FAILURE() << "no nested cause";
        } catch (const file_error &cause) {
            // A refused fcntl lock may report EAGAIN or EACCES, so either is accepted.
            EXPECT_TRUE(cause.code().value() == EAGAIN || cause.code().value() == EACCES) << cause.code();
            EXPECT_EQ(cause.code().category(), std::system_category());
            EXPECT_EQ(std::string(cause.what()).rfind("File open failed", 0), 0u) << cause.what();
            EXPECT_STREQ(cause.call(), "fcntl");
            EXPECT_EQ(cause.fileName(), m_path);
        }
    }
    // The upgrade made before waiting stays.
    EXPECT_TRUE(handle.io());
    EXPECT_EQ(handle.writable(), c.exclusive);
}

INSTANTIATE_TEST_SUITE_P(Holders, IoLockTimeout, ::testing::ValuesIn(kTimeoutCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(IoLock, WithoutTimeOutWaitsUntilTheHolderLetsGo)
{
    lftest::LockHolder holder(m_path, true);
    // The holder lets go after 200 ms; 150 ms as the lower bound leaves room for timer slack.
    std::thread releaser([&] {
        std::this_thread::sleep_for(200ms);
        holder.release();
    });
    handle_lock handle(m_path, true, false, false, false);
    const auto start = std::chrono::steady_clock::now();
    {
        read_lock lock(handle);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
    }
    releaser.join();
}

// Two handles of the same process conflict just as two processes would.
TEST_F(IoLock, SerialisesHandlesOfThisProcessAndReleasesOnDestruction)
{
    handle_lock first(m_path, true, false, false, false);
    handle_lock second(m_path, true, false, false, false);
    {
        read_lock shared(first);
        EXPECT_NO_THROW(read_lock(second, 0ms));
        EXPECT_THROW(write_lock(second, 0ms), temporarily_unavailable);
    }
    {
        write_lock exclusive(second, 0ms);
        EXPECT_THROW(read_lock(first, 0ms), temporarily_unavailable);
    }
    EXPECT_NO_THROW(write_lock(first, 0ms));
}

TEST_F(IoLock, CountsLiveLocksByType)
{
    lftest::TraceRecorder recorder;
    handle_lock handle(m_path, true, false, false, false);
    {
        read_lock shared(handle);
        EXPECT_EQ(recorder.objectCount["lowlevel_file::read_lock"], 1);
    }
    {
        write_lock exclusive(handle);
        EXPECT_EQ(recorder.objectCount["lowlevel_file::write_lock"], 1);
        handle_lock other(m_path, true, false, false, false);
        EXPECT_THROW(write_lock(other, 0ms), temporarily_unavailable);
        // A refused lock leaves no counted object behind.
        EXPECT_EQ(recorder.objectCount["lowlevel_file::write_lock"], 1);
    }
    EXPECT_EQ(recorder.objectCount["lowlevel_file::read_lock"], 0);
    EXPECT_EQ(recorder.objectCount["lowlevel_file::write_lock"], 0);
    // Only `handle` is still alive; `other` ended with its block.
    EXPECT_EQ(recorder.objectCount["lowlevel_file::handle_lock"], 1);
}

TEST_F(IoLock, AStaleLockDoesNotReleaseALaterOne)
{
    handle_lock handle(m_path, true, false, false, false);
    handle_lock other(m_path, true, false, false, false);
    auto stale = std::make_unique<read_lock>(handle);
    // Closing the locked descriptor drops its lock; the write lock that
    // follows may get the same descriptor number.
    handle.downgrade(false, false);
    // The write lock re-opens the handle, and its descriptor may have the number the stale lock
    // was taken on. Destroying the stale object must not unlock it, so `other` is still refused.
    write_lock current(handle);
    stale.reset();
    EXPECT_THROW(read_lock(other, 0ms), temporarily_unavailable);
}

TEST_F(IoLock, ClosingTheHandleDropsItsLocksAndTheLockObjectsLeaveLaterOnesAlone)
{
    auto handle = std::make_unique<handle_lock>(m_path, true, false, true, false);
    handle_lock other(m_path, true, false, false, false);
    auto early = std::make_unique<read_lock>(*handle);
    // The close releases the early read lock at once, so `other` can take a write lock.
    handle->close();
    EXPECT_NO_THROW(write_lock(other, 0ms)) << "the lock outlived its descriptor";
    // The next descriptor may get the closed one's number.
    handle_lock later(m_path, true, false, true, false);
    // Destroying the early lock and its closed handle afterwards must not touch the lock held
    // through `later`.
    read_lock current(later);
    early.reset();
    handle.reset();
    EXPECT_THROW(write_lock(other, 0ms), temporarily_unavailable);
}

TEST_F(IoLock, TruncateCutsAtTheCurrentOffset)
{
    handle_lock handle(m_path, true, false, false, false);
    {
        write_lock lock(handle);
        ASSERT_EQ(::lseek(handle.handle(), 7, SEEK_SET), 7);
        // Cuts the 20-byte file at offset 7.
        lock.truncate();
    }
    EXPECT_EQ(std::filesystem::file_size(m_path), 7u);

    // A size limit makes the system refuse to grow the file.
    const int result = lftest::runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // With a 4-byte limit, growing the file to 100 bytes fails with EFBIG and the file keeps
        // its 7 bytes; codes 30 to 32 tell which step failed.
        const rlimit limit { 4, 4 };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 30;
        write_lock lock(handle);
        ::lseek(handle.handle(), 100, SEEK_SET);
        try {
            lock.truncate();
        } catch (const file_error &e) {
            return e.code().value() == EFBIG && std::string(e.what()).rfind("File truncation failed", 0) == 0
                    && std::string(e.call()) == "ftruncate"
                ? 0
                : 31;
        }
        return 32;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::filesystem::file_size(m_path), 7u);
}

TEST_F(IoLock, FailedLocksLeaveNoDescriptorBehind)
{
    lftest::LockHolder holder(m_path, true);
    const int before = lftest::openDescriptorCount();
    {
        handle_lock handle(m_path, true, false, false, false);
        // Both a short wait and no wait fail against the exclusive holder, and neither may leave a
        // re-opened descriptor open.
        EXPECT_THROW(read_lock(handle, 20ms), temporarily_unavailable);
        EXPECT_THROW(write_lock(handle, 0ms), temporarily_unavailable);
    }
    EXPECT_EQ(lftest::openDescriptorCount(), before);
}

} // namespace
