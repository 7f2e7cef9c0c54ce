/*
 * Tests the two dirMonitor implementations directly, driving them from the test thread in most
 * cases. Each test starts a monitor on a temporary root with a recorder, changes files, and calls
 * process through driveUntil until the expected event is recorded or a 15 s deadline passes.
 * Recorded names are relative to the root. The parameterised MonitorTest runs every case against
 * both the inotify and the polling monitor. The remaining tests cover inotify-only behaviour
 * (renamed and moved-out folders, walk-driven watching), interruption of an unbounded wait, and
 * the default factory's choice of monitor by file system type.
 */
#include "MonitorTestSupport.h"

#include "TempDir.h"
#include "defaultMonitorFactory.h"
#include "dirMonitorInotify.h"
#include "dirMonitorPoll.h"
#include "interruption.h"
#include "launchWorker.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace fs = std::filesystem;
using namespace dirmonitor;
using namespace dirmonitor::test;

namespace {

// Plain function pointers let the parameter list be a constant array of captureless lambdas.
struct monitorKind {
    const char *name;
    std::unique_ptr<dirMonitor> (*make)();
};

const monitorKind kKinds[] = {
    { "Inotify", [] { return std::unique_ptr<dirMonitor>(new dirMonitorInotify); } },
    { "Poll", [] { return std::unique_ptr<dirMonitor>(new dirMonitorPoll); } },
};

void PrintTo(const monitorKind &kind, std::ostream *out)
{
    *out << kind.name;
}

class MonitorTest : public ::testing::TestWithParam<monitorKind> {
protected:
    // Line02 exists before the monitor starts, so it belongs to the initial tree and its
    // appearance must never be reported; the first test checks this on "+Line02".
    void SetUp() override
    {
        fs::create_directories(m_root / "Line02");
        m_monitor = GetParam().make();
    }

    // A fatal assertion inside a helper returns only from the helper. A failed start still marks
    // the test failed, but the calling test body carries on.
    void start() { ASSERT_TRUE(m_monitor->start(m_root.path().string(), &m_rec)); }
    // Maps event strings in the recorder's notation, such as "+Line02/x.au", onto driveUntilSeen
    // with this test's monitor.
    bool seen(const std::string &event) { return driveUntilSeen(*m_monitor, m_rec, event); }

    testsupport::TempDir m_root;
    recorder m_rec;
    std::unique_ptr<dirMonitor> m_monitor;
};

TEST_P(MonitorTest, CreateRenameDeleteInSubfolder)
{
    start();
    writeFile(m_root / "Line02/x.au");
    ASSERT_TRUE(seen("+Line02/x.au"));

    // A renamed file is one entry gone and another come, as copies arrive.
    fs::rename(m_root / "Line02/x.au", m_root / "Line02/y.au");
    // A rename must produce both an add for the new name and a remove for the old one; their order
    // is not checked.
    ASSERT_TRUE(seen("+Line02/y.au"));
    ASSERT_TRUE(seen("-Line02/x.au"));

    fs::remove(m_root / "Line02/y.au");
    ASSERT_TRUE(seen("-Line02/y.au"));
    // The file was added once, and the rename must not produce a second "+Line02/x.au".
    EXPECT_EQ(m_rec.count("+Line02/x.au"), 1);
    EXPECT_FALSE(m_rec.has("+Line02"));
}

TEST_P(MonitorTest, FileRenamedOverAnotherIsReportedAsAdded)
{
    writeFile(m_root / "Line02/out.au", "old");
    writeFile(m_root / "staged", "new");
    start();
    // As a copy replaces an earlier one: written aside, then renamed into place.
    writeFile(m_root / "Line02/out.au~xav", "newer");
    // The rename replaces an existing entry, so out.au never disappears. An add is expected for it
    // here, and below no remove is.
    fs::rename(m_root / "Line02/out.au~xav", m_root / "Line02/out.au");
    ASSERT_TRUE(seen("+Line02/out.au"));
    // Also from another folder of the tree.
    fs::rename(m_root / "staged", m_root / "Line02/out.au");
    // The second replacement must raise the count of adds to two, counting the one from the first
    // rename.
    ASSERT_TRUE(driveUntil(*m_monitor, [&] { return m_rec.count("+Line02/out.au") == 2; }));
    EXPECT_FALSE(m_rec.has("-Line02/out.au"));
    // staged left the root through the rename, so its removal is reported.
    EXPECT_TRUE(seen("-staged"));
}

TEST_P(MonitorTest, WritesToANewFileAreReportedUntilItIsRemoved)
{
    start();
    // As a logger does: the file first, its header later, through one open stream.
    std::ofstream live(m_root / "Line02/live.au", std::ios::binary);
    ASSERT_TRUE(seen("+Line02/live.au"));
    live << std::string(600, 'h') << std::flush;
    ASSERT_TRUE(seen("~Line02/live.au"));
    // Remembers how many writes have been seen, so the next flush must raise the count rather than
    // match an earlier event.
    const auto writes = m_rec.count("~Line02/live.au");
    live << std::string(600, 'a') << std::flush;
    ASSERT_TRUE(driveUntil(*m_monitor, [&] { return m_rec.count("~Line02/live.au") > writes; }));
    live.close();

    fs::remove(m_root / "Line02/live.au");
    EXPECT_TRUE(seen("-Line02/live.au"));
}

TEST_P(MonitorTest, NewSubfolderThatAlreadyHoldsFilesReportsItThenItsFiles)
{
    testsupport::TempDir staging;
    fs::create_directories(staging / "New/Deep");
    writeFile(staging / "New/a.au");
    writeFile(staging / "New/Deep/b.au");
    start();

    // No file inside New is created under the root; only the folder arrives, yet every entry
    // beneath it must be reported.
    fs::rename(staging / "New", m_root / "New");
    ASSERT_TRUE(seen("+New/Deep/b.au"));
    ASSERT_TRUE(seen("+New/a.au"));
    // Gives the index of the first matching event, or events.size() when the event is absent. A
    // missing folder event therefore compares as greater and fails the checks below.
    const auto position = [&](const std::string &e) {
        return std::find(m_rec.events.begin(), m_rec.events.end(), e) - m_rec.events.begin();
    };
    EXPECT_LT(position("+New"), position("+New/a.au"));
    EXPECT_LT(position("+New/Deep"), position("+New/Deep/b.au"));

    // The new folders are watched from now on.
    writeFile(m_root / "New/Deep/c.au");
    ASSERT_TRUE(seen("+New/Deep/c.au"));
    // Each entry is reported exactly once, with no duplicate from the arrival of the folder and
    // the files inside it.
    for (const char *event : { "+New", "+New/a.au", "+New/Deep", "+New/Deep/b.au" })
        EXPECT_EQ(m_rec.count(event), 1) << event;
}

TEST_P(MonitorTest, FilesWrittenRightAfterMkdirAreReportedOnce)
{
    start();
    // The twenty files are written right after the folder is created, possibly before Fresh is
    // watched. Each must still be reported, and only once.
    fs::create_directory(m_root / "Fresh");
    for (int i = 0; i < 20; ++i)
        writeFile(m_root / "Fresh" / ("f" + std::to_string(i)));
    ASSERT_TRUE(driveUntil(*m_monitor, [&] {
        for (int i = 0; i < 20; ++i) {
            if (!m_rec.has("+Fresh/f" + std::to_string(i)))
                return false;
        }
        return true;
    }));
    // Late duplicates would arrive within the next cycle.
    m_monitor->process(1500);
    m_monitor->process(100);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(m_rec.count("+Fresh/f" + std::to_string(i)), 1) << i;
    EXPECT_EQ(m_rec.count("+Fresh"), 1);
}

TEST_P(MonitorTest, DeletedSubfolderIsReportedRemoved)
{
    fs::create_directories(m_root / "Old/Inner");
    writeFile(m_root / "Old/a.au");
    start();
    // remove_all also deletes Inner and a.au. Only "-Old" is required, and "+Old" must not appear,
    // since Old existed at start.
    fs::remove_all(m_root / "Old");
    ASSERT_TRUE(seen("-Old"));
    EXPECT_FALSE(m_rec.has("+Old"));
}

TEST_P(MonitorTest, SingleFileReportsItsNewSize)
{
    const fs::path file = m_root / "watched.au";
    writeFile(file, "1234");
    // An old time, so the change cannot fall in the same clock tick as the creation.
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    std::int64_t size = 0;
    // The third argument receives the file's size at start, which is 4 bytes for "1234".
    ASSERT_TRUE(m_monitor->start(file.string(), &m_rec, &size));
    EXPECT_EQ(size, 4);

    // Appending 4 bytes makes 8, and the event just before the last one must be "size 8".
    std::ofstream(file, std::ios::app) << "5678";
    ASSERT_TRUE(seen("changed"));
    ASSERT_GE(m_rec.events.size(), 2u);
    EXPECT_EQ(m_rec.events[m_rec.events.size() - 2], "size 8");
}

TEST_P(MonitorTest, InterruptionEndsAWaitWithoutTimeout)
{
    std::promise<void> waiting;
    // The worker starts the monitor itself, so start and every process call run on the worker
    // thread.
    auto handle = actor::launchWorker("monitor without timeout", [this, &waiting] {
        idleCounter visitor;
        if (!m_monitor->start(m_root.path().string(), &visitor))
            return;
        // Signals once the monitor has started, so the release below comes while process(-1) is
        // waiting or about to wait.
        waiting.set_value();
        for (;;) {
            actor::interruption_point();
            // -1 means a wait without timeout, so leaving this loop relies on the interruption
            // waking the wait.
            m_monitor->process(-1);
        }
    });
    waiting.get_future().wait();
    // Releasing the handle interrupts and joins the thread; without a wake-up
    // the wait would never end.
    auto released = std::async(std::launch::async, [&handle] { handle.reset(); });
    ASSERT_EQ(released.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

INSTANTIATE_TEST_SUITE_P(Monitors, MonitorTest, ::testing::ValuesIn(kKinds),
    [](const auto &info) { return std::string(info.param.name); });

TEST(InotifyMonitorTest, RenamedFolderReportsItsFilesUnderTheNewName)
{
    testsupport::TempDir root;
    fs::create_directories(root / "A/Sub");
    writeFile(root / "A/Sub/kept.au");
    dirMonitorInotify monitor;
    recorder rec;
    ASSERT_TRUE(monitor.start(root.path().string(), &rec));

    // The file is written only after the rename, so it can only be reported under the new name.
    fs::rename(root / "A", root / "B");
    writeFile(root / "B/Sub/x.au");
    ASSERT_TRUE(driveUntilSeen(monitor, rec, "+B/Sub/x.au"));
    // What was known under the old name goes, and comes back under the new
    // one (the listing's order, once each).
    std::vector<std::string> entries = rec.entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0], "-A");
    EXPECT_EQ(entries[1], "+B");
    // The first two entries have a fixed order. The rest follow the listing, so they are sorted
    // before the whole list is compared.
    std::sort(entries.begin() + 2, entries.end());
    EXPECT_EQ(entries, (std::vector<std::string> { "-A", "+B", "+B/Sub", "+B/Sub/kept.au", "+B/Sub/x.au" }));
}

TEST(InotifyMonitorTest, FolderMovedOutIsRemovedAndNoLongerWatched)
{
    testsupport::TempDir root;
    testsupport::TempDir outside;
    fs::create_directories(root / "Gone");
    dirMonitorInotify monitor;
    recorder rec;
    ASSERT_TRUE(monitor.start(root.path().string(), &rec));

    // The folder moved out of the root is reported removed. A file written later at its new place
    // must produce no event.
    fs::rename(root / "Gone", outside / "Gone");
    ASSERT_TRUE(driveUntilSeen(monitor, rec, "-Gone"));
    writeFile(outside / "Gone/late.au");
    // marker acts as a fence: once its add is seen, the entries must hold only the removal and the
    // marker.
    writeFile(root / "marker");
    ASSERT_TRUE(driveUntilSeen(monitor, rec, "+marker"));
    EXPECT_EQ(rec.entries(), (std::vector<std::string> { "-Gone", "+marker" }));
}

TEST(InotifyMonitorTest, StartedForAWalkWatchesTheFoldersTheWalkHandsItAndThoseThatAppearInThem)
{
    testsupport::TempDir root;
    testsupport::TempDir outside;
    fs::create_directories(root / "A");
    fs::create_directories(root / "B");
    dirMonitorInotify monitor;
    recorder rec;
    // After startForWalk, the entries must not include "before", written in the root before any
    // folder is handed over.
    ASSERT_TRUE(monitor.startForWalk(root.path().string(), &rec));
    writeFile(root / "before");

    // The walk has entered the root and A so far; B is still to be listed.
    monitor.watchFolder("");
    monitor.watchFolder("A");
    writeFile(root / "A/x.au");
    // B was never handed over, so y.au must not appear among the entries.
    writeFile(root / "B/y.au");
    fs::create_directories(outside / "New");
    writeFile(outside / "New/z.au");
    // A folder moved into a watched folder is reported along with its contents, and it is watched
    // from then on, as later.au shows.
    fs::rename(outside / "New", root / "A/New");
    writeFile(root / "marker");
    ASSERT_TRUE(driveUntilSeen(monitor, rec, "+marker"));
    EXPECT_EQ(rec.entries(), (std::vector<std::string> { "+A/x.au", "+A/New", "+A/New/z.au", "+marker" }));

    writeFile(root / "A/New/later.au");
    ASSERT_TRUE(driveUntilSeen(monitor, rec, "+A/New/later.au"));

    // A walk start on a missing path fails, and the polling monitor refuses walk starts
    // altogether.
    EXPECT_FALSE(dirMonitorInotify().startForWalk((root / "missing").string(), &rec));
    EXPECT_FALSE(dirMonitorPoll().startForWalk(root.path().string(), &rec)) << "it lists on its own";
}

TEST(InotifyMonitorTest, MissingPathCannotStart)
{
    testsupport::TempDir root;
    dirMonitorInotify monitor;
    recorder rec;
    EXPECT_FALSE(monitor.start((root / "missing").string(), &rec));
}

TEST(InotifyMonitorTest, QuietWaitCallsIdle)
{
    testsupport::TempDir root;
    dirMonitorInotify monitor;
    idleCounter visitor;
    ASSERT_TRUE(monitor.start(root.path().string(), &visitor));
    // One 50 ms wait with nothing happening must count exactly one idle call.
    monitor.process(50);
    EXPECT_EQ(visitor.idles, 1);
}

TEST(MonitorFactoryTest, PollsMissingPathsAndUsesInotifyOnLocalFolders)
{
    testsupport::TempDir root;
    defaultMonitorFactory factory;
    // A missing path gets the polling monitor.
    EXPECT_NE(dynamic_cast<dirMonitorPoll *>(factory((root / "missing").string()).get()), nullptr);
    // The test is skipped rather than failed when the temporary folder itself lies on a file
    // system that is polled.
    if (liesOnPolledFileSystem(root.path().string()))
        GTEST_SKIP() << "the temporary folder is on a network file system";
    EXPECT_NE(dynamic_cast<dirMonitorInotify *>(factory(root.path().string()).get()), nullptr);
    writeFile(root / "file.au");
    // A single file on a local file system also gets the inotify monitor.
    EXPECT_NE(dynamic_cast<dirMonitorInotify *>(factory((root / "file.au").string()).get()), nullptr);
}

TEST(MonitorFactoryTest, NetworkAndFuseFileSystemsArePolled)
{
    struct {
        std::uint32_t type;
        bool polled;
    } const cases[] = {
        { 0x6969, true }, // NFS
        { 0xFF534D42, true }, // CIFS
        { 0xFE534D42, true }, // SMB2
        { 0x517B, true }, // SMB
        { 0x65735546, true }, // FUSE
        { 0xEF53, false }, // ext4
        { 0x01021994, false }, // tmpfs
        { 0x58465342, false }, // XFS
        { 0x9123683E, false }, // Btrfs
    };
    // std::hex prints a failing case in the same notation as the table.
    for (const auto &c : cases)
        EXPECT_EQ(isPolledFileSystemType(c.type), c.polled) << std::hex << c.type;
}

} // namespace

