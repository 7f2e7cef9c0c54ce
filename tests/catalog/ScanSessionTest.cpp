/*
 * Drives a ScanSession against real files in a temporary tree, where the fixture writes five
 * recordings for one line and day. Each test starts a file scan, then pumps the Qt event loop so
 * the session's delivery timer hands records over. Received keeps the last object per path, the
 * removed paths and batch counts, so tests can check batch bounds, shared cache objects, refusals
 * and rereads. LiveRowsTest runs each after-scan scenario with the watch on and off, and expects
 * changes to show only while watching. The RecordingFlowGate counting is checked on its own,
 * without a session.
 */
#include "ScanSession.h"
#include "RecordingFlowGate.h"
#include "RecordingsCache.h"
#include "ScanRecorder.h"
#include "TempDir.h"
#include "XavFixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every expected path and row lookup goes through this conversion, so a row is found only if the
// session reports its path in the same string form.
QString q(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

// The channel, number and date are fixed and only the time varies, so the file name and the TIME
// value agree; the default number "5551234" is what the moved-in check expects to read back.
testsupport::XavFixture recording(const std::string &time, const std::string &number = "5551234")
{
    return testsupport::XavFixture()
        .value("CHANNEL", "Line 1")
        .value("NUMBER", number)
        .value("DATE", "20240110")
        .value("TIME", time);
}

void writeFile(const fs::path &path, const std::vector<std::uint8_t> &bytes)
{
    // The parent folders are created first so that writes into a new day folder succeed.
    fs::create_directories(path.parent_path());
    // Opening without append truncates, so writing an existing path replaces the whole file; the
    // reread test relies on this.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// What a session has handed over, as a table would show it: the last state
/// of each path, and the paths removed since.
class Received {
public:
    explicit Received(ScanSession &session)
    {
        // No context object is given, so each lambda runs inside the emitting call itself.
        QObject::connect(
            &session, &ScanSession::recordsArrived, [this](const std::vector<RecordingInfoPtr> &batch) {
                // Counts emissions, not records; with a batch limit of 3, five records need at
                // least two of them.
                ++batches;
                largestBatch = std::max(largestBatch, batch.size());
                for (const RecordingInfoPtr &record : batch) {
                    // A later state of a path replaces the earlier one, as a table row would, so
                    // records can exceed rows.size() when a path is delivered twice.
                    rows[record->path] = record;
                    ++records;
                }
            });
        QObject::connect(&session, &ScanSession::recordingRemoved, [this](const QString &path) {
            // The path stays in removed even if it comes back later, which lets the folder test
            // count removals separately from the current rows.
            rows.erase(path);
            removed.insert(path);
        });
    }

    // Returns nullptr for an unknown path, so callers must check before dereferencing unless a
    // finished scan guarantees the row.
    RecordingInfoPtr row(const fs::path &path) const
    {
        const auto found = rows.find(q(path));
        return found == rows.end() ? nullptr : found->second;
    }

    std::map<QString, RecordingInfoPtr> rows;
    std::set<QString> removed;
    std::size_t records = 0;
    std::size_t batches = 0;
    std::size_t largestBatch = 0;
};

/// Runs the owner's event loop (the session's delivery timer) until `done`.
bool pumpUntil(const std::function<bool()> &done, std::chrono::milliseconds limit = 10s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // The condition is checked before the deadline, so one that already holds returns true at
    // once; a condition that never holds turns this into a timed wait that still runs the event
    // loop.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        // Timers and queued signals fire only while events are processed, so waiting with a plain
        // sleep would never see a delivery.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

ScanSession::Options windowLike()
{
    ScanSession::Options options;
    // Large enough that all five test recordings stay cached.
    options.cacheCapacity = 1000;
    options.deliveryIntervalMs = 20;
    // Against five recordings this forces at least ceil(5 / 3) = 2 batches.
    options.maxBatch = 3;
    options.flowLimit = 4;
    return options;
}

class ScanSessionTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char *time : { "080000", "090000", "100000", "110000", "120000" })
            writeFile(m_day / (std::string(time) + "ua.au"), recording(time).audio(8000, 0xFF).bytes());
    }

    /// Starts a file scan of the root and waits for its five recordings.
    void scan(ScanSession &session, const Received &received)
    {
        // An empty optional means the session accepted the start; the last argument true selects
        // the file scan, while the catalog test passes false.
        ASSERT_FALSE(session.start(q(m_root), DefaultRecordingsFilter::Config(), true).has_value());
        // Waits for both conditions because scanning can finish before the timer has handed over
        // the last batch.
        ASSERT_TRUE(pumpUntil([&] { return !session.isScanning() && received.rows.size() >= 5; }));
    }

    testsupport::TempDir m_dir;
    // The members are initialized in declaration order, so m_dir exists before m_root is built
    // from its path.
    const fs::path m_root = m_dir.path() / "root";
    const fs::path m_day = m_root / "Line 1" / "20240110";
};

TEST_F(ScanSessionTest, RefusalLeavesTheRunningScanAlone)
{
    ScanSession session(windowLike());
    Received received(session);
    scan(session, received);
    // Kept to prove that a refused start does not replace the scanner or touch the cache.
    const AudioDirectoryScanner *running = session.scanner();

    DefaultRecordingsFilter::Config backwards;
    backwards.enableDateFiltering = true;
    // From 12 January back to 10 January: the range ends before it begins, so the configuration is
    // refused before any scan starts.
    backwards.dateFrom = QDate(2024, 1, 12);
    backwards.dateTo = QDate(2024, 1, 10);
    const auto invalid = session.start(q(m_root), backwards, true);
    ASSERT_TRUE(invalid.has_value());
    EXPECT_EQ(invalid->reason, ScanSession::Refusal::InvalidConfiguration);
    EXPECT_EQ(invalid->message, QString("Invalid date range\n"));

    const auto missing = session.start(q(m_root / "nowhere"), DefaultRecordingsFilter::Config(), true);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(missing->reason, ScanSession::Refusal::NoFolder);

    EXPECT_EQ(session.scanner(), running);
    EXPECT_EQ(session.cache()->size(), 5);
}

TEST_F(ScanSessionTest, BatchesAreBoundedAndShareTheCachedRecords)
{
    ScanSession session(windowLike());
    Received received(session);
    scan(session, received);
    EXPECT_LE(received.largestBatch, 3u);
    // Five records with at most three per batch need at least two batches.
    EXPECT_GE(received.batches, 2u);
    const RecordingsCache::Snapshot cached = session.cache()->snapshot();
    ASSERT_EQ(cached.entries.size(), 5);
    for (const auto &[path, record] : received.rows)
        EXPECT_EQ(cached.entries.value(path), record) << "one object for the table and the cache";

    // Scanned again, the folder first comes from the cache: the same objects.
    const RecordingInfoPtr before = received.row(m_day / "080000ua.au");
    // Clearing the rows forces the second scan to fill them again, so the pointer check below sees
    // what that scan delivered.
    received.rows.clear();
    scan(session, received);
    EXPECT_EQ(received.row(m_day / "080000ua.au"), before);
}

TEST_F(ScanSessionTest, ABudgetFeedsSmallBatchesUntilTheScanIsCaughtUp)
{
    ScanSession::Options options = windowLike();
    // With a batch limit of 1 and this budget, each delivery gives exactly one record, and a total
    // of 5 shows that none was repeated or lost.
    options.deliveryBudgetMs = 20;
    options.maxBatch = 1;
    ScanSession session(options);
    Received received(session);
    scan(session, received);
    EXPECT_EQ(received.largestBatch, 1u);
    EXPECT_EQ(received.records, 5u);
}

TEST(RecordingFlowGateTest, BatchesPassWhileThereIsRoomAndWaitersWakeWhenItReturns)
{
    // The limit is 4; the numbers below trace how inFlight moves.
    RecordingFlowGate gate(4);
    gate.enter(3);
    // 3 in flight is below 4, so a batch of 5 still passes whole and the count overshoots to 8.
    gate.enter(5); // room for one: the batch passes whole
    EXPECT_EQ(gate.inFlight(), 8);
    std::atomic<bool> passed{false};
    std::thread source([&] {
        // Blocks, since 8 is not below the limit of 4.
        gate.enter(2);
        passed = true;
    });
    // 8 - 4 = 4, which is still not below the limit, so the waiter stays blocked.
    gate.leave(4); // still full
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(passed.load());
    // 4 - 1 = 3 is below 4, so the waiter passes and adds 2, making 5.
    gate.leave(1);
    source.join();
    EXPECT_TRUE(passed.load());
    EXPECT_EQ(gate.inFlight(), 5);
    // Leaving more than is in flight stops at 0 rather than going negative.
    gate.leave(100);
    EXPECT_EQ(gate.inFlight(), 0);
}

TEST_F(ScanSessionTest, RereadHandsOverNewStatesAndReportsFailures)
{
    ScanSession session(windowLike());
    Received received(session);
    scan(session, received);
    // Same path with a new number, so the changed state can be told apart from the scanned one.
    writeFile(m_day / "090000ua.au", recording("090000", "5550000").audio(8000, 0xFF).bytes());
    // A folder carrying an audio file name, which gives reread a path that exists but is not a
    // readable file.
    fs::create_directories(m_day / "100500ua.au");

    const auto failures
        = session.reread({ q(m_day / "090000ua.au"), q(m_day / "gone.au"), q(m_day / "100500ua.au") });
    // The failures come back in request order, and the readable path is not among them.
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0].path, q(m_day / "gone.au"));
    EXPECT_EQ(failures[1].path, q(m_day / "100500ua.au"));
    EXPECT_FALSE(failures[0].reason.isEmpty());
    // The new state is not returned by reread; it arrives later through the delivery, so the loop
    // must be pumped to see it.
    ASSERT_TRUE(pumpUntil([&] { return received.row(m_day / "090000ua.au")->number == "5550000"; }));
    EXPECT_EQ(session.cache()->snapshot().entries.value(q(m_day / "090000ua.au"))->number, "5550000");
}

TEST_F(ScanSessionTest, OwnerWithoutEventLoopTakesEverythingAndNoWatchRuns)
{
    // As the command-line scan does: no cache, no timer, no monitor.
    ScanSession::Options options;
    // No delivery timer, so this test calls waitForArrivals and deliver itself instead of pumping
    // events.
    options.deliveryIntervalMs = 0;
    options.watch = false;
    ScanSession session(options);
    // Asking to keep watching has no effect while options.watch is off, as the isWatching check
    // below shows.
    session.setKeepWatching(true);
    Received received(session);
    ASSERT_FALSE(session.start(q(m_root), DefaultRecordingsFilter::Config(), true).has_value());
    while (session.isScanning()) {
        // Waits up to 10 ms for arrivals, then hands over whatever has come in.
        session.waitForArrivals(256, 10ms);
        session.deliver();
    }
    // One more delivery after scanning ends picks up records that arrived after the last loop
    // pass.
    session.deliver();
    EXPECT_EQ(received.rows.size(), 5u);
    // The options leave the cache capacity at its default, and the session is expected to keep no
    // cache.
    EXPECT_EQ(session.cache(), nullptr);
    EXPECT_FALSE(session.isWatching());

    writeFile(m_day / "130000ua.au", recording("130000").audio(800, 0xFF).bytes());
    std::this_thread::sleep_for(300ms);
    // deliver returns false when there is nothing to hand over; the new file must not show, since
    // nothing watches the tree.
    EXPECT_FALSE(session.deliver());
    EXPECT_EQ(received.rows.size(), 5u);
}

/// A logger at work after the scan: a recording is created in progress,
/// grows, is finished and deleted; with the watch on each step shows within
/// two seconds, with it off none does.
class LiveRowsTest : public ScanSessionTest, public testing::WithParamInterface<bool> { };

TEST_P(LiveRowsTest, RecordingCreatedGrownFinishedAndDeletedAfterTheScan)
{
    const bool watch = GetParam();
    ScanSession session(windowLike());
    session.setKeepWatching(watch);
    Received received(session);
    scan(session, received);
    // The watch is expected to run after the scan only when it was asked for.
    EXPECT_EQ(session.isWatching(), watch);

    // A probe first: with the watch on, the monitor reports it.
    const fs::path probe = m_day / "070000ua.au";
    // Repeated until seen because the monitor may not report changes right after the scan; the
    // file is written under a temporary name and renamed, so it appears complete.
    const bool probed = pumpUntil(
        [&] {
            writeFile(m_root / "probe.tmp", recording("070000").audio(800, 0xFF).bytes());
            fs::rename(m_root / "probe.tmp", probe);
            return pumpUntil([&] { return received.row(probe) != nullptr; }, 200ms);
        },
        watch ? 10s : 1500ms);
    ASSERT_EQ(probed, watch);

    const fs::path live = m_day / "130000ua.au";
    // The fixture with its size word set to 0xFFFFFFFFu is what the test expects the session to
    // show as in progress.
    const auto inProgress = recording("130000").sizeWord(0xFFFFFFFFu).audio(4000, 0xFF).bytes();
    // The stream stays open across the steps below so that the file grows as a logger would write
    // it.
    std::ofstream out(live, std::ios::binary);
    out.write(
        reinterpret_cast<const char *>(inProgress.data()), static_cast<std::streamsize>(inProgress.size()));
    out.flush();
    const auto shows
        = [&](const std::function<bool()> &state) { return pumpUntil(state, watch ? 2s : 1500ms); };
    EXPECT_EQ(shows([&] { return received.row(live) && received.row(live)->inProgress; }), watch)
        << "created";

    const std::vector<std::uint8_t> more(8000, 0xFF);
    // Three 8000-byte writes 400 ms apart keep the file growing for about 1.2 s.
    for (int second = 0; second < 3; ++second) {
        out.write(reinterpret_cast<const char *>(more.data()), static_cast<std::streamsize>(more.size()));
        out.flush();
        std::this_thread::sleep_for(400ms);
    }
    // The logger writes the length into the header last.
    const auto finished = recording("130000").audio(4000 + 3 * 8000, 0xFF).bytes();
    out.seekp(0);
    // Rewrites the whole file from offset 0 with the finished header and 4000 + 3 * 8000 = 28000
    // audio bytes, the same size the file already has.
    out.write(reinterpret_cast<const char *>(finished.data()), static_cast<std::streamsize>(finished.size()));
    out.close();
    EXPECT_EQ(shows([&] { return received.row(live) && !received.row(live)->inProgress; }), watch)
        << "finished";
    if (watch) {
        EXPECT_EQ(received.row(live)->length, 3);
    }

    fs::remove(live);
    EXPECT_EQ(shows([&] { return received.removed.count(q(live)) > 0; }), watch) << "deleted";
    // Holds in both modes: with the watch on the removal purges the cached entry, and with it off
    // the entry was never added.
    EXPECT_EQ(session.cache()->snapshot().entries.contains(q(live)), false);

    // Switched off, the watch ends at once.
    session.setKeepWatching(false);
    EXPECT_FALSE(session.isWatching());
}

/// A day's folder moved out of the tree, moved back in under another name,
/// then deleted: with the watch on, its recordings' rows go, come and go
/// (and out of the cache), whether the session keeps a cache or not, or
/// dropped it after the scan; with the watch off, the table stays as scanned.
TEST_P(LiveRowsTest, FolderMovedOutMovedInAndDeletedAfterTheScan)
{
    const bool watch = GetParam();
    const fs::path otherDay = m_root / "Line 1" / "20240109";
    // A second day that is never moved, so six rows are expected and one must remain after the
    // moves.
    writeFile(otherDay / "080000ua.au", recording("080000").audio(800, 0xFF).bytes());
    // Outside the scanned root, so moving a folder there looks to the session like a removal.
    const fs::path away = m_dir.path() / "away";
    const fs::path back = m_root / "Line 1" / "20240111";
    struct Cache {
        qint64 capacity;
        bool dropped;
    };
    // Runs three sessions in turn: a kept cache, no cache (capacity 0), and a cache dropped after
    // the scan.
    for (const Cache cache : { Cache { 1000, false }, Cache { 0, false }, Cache { 1000, true } }) {
        SCOPED_TRACE(testing::Message() << "cache " << cache.capacity << (cache.dropped ? ", dropped" : ""));
        ScanSession::Options options = windowLike();
        options.cacheCapacity = cache.capacity;
        ScanSession session(options);
        session.setKeepWatching(watch);
        Received received(session);
        scan(session, received);
        ASSERT_TRUE(pumpUntil([&] { return received.rows.size() == 6; }));
        if (cache.dropped)
            session.dropCache();
        const auto below = [](const auto &paths, const fs::path &folder) {
            // The trailing '/' stops a folder from matching a sibling whose name starts with the
            // same characters.
            return std::count_if(paths.begin(), paths.end(),
                [&](const QString &path) { return path.startsWith(q(folder) + '/'); });
        };
        const auto rowsBelow = [&](const fs::path &folder) {
            QStringList paths;
            for (const auto &row : received.rows)
                paths.append(row.first);
            return below(paths, folder);
        };
        const auto cachedBelow = [&](const fs::path &folder) -> qsizetype {
            // A session without a cache counts as having nothing cached below the folder.
            return session.cache() ? below(session.cache()->snapshot().entries.keys(), folder) : 0;
        };

        fs::rename(m_day, away);
        // This return leaves the whole test, so with the watch off only the first cache setting
        // runs.
        if (!watch) { // nothing to tell apart: once is enough
            fs::rename(away, back);
            pumpUntil([] { return false; }, 1500ms);
            EXPECT_EQ(rowsBelow(m_day), 5);
            EXPECT_EQ(rowsBelow(back), 0);
            return;
        }
        ASSERT_TRUE(pumpUntil([&] { return rowsBelow(m_day) == 0; }, 2s)) << "moved out";
        // All five recordings of the moved day must be reported as removed.
        EXPECT_EQ(below(received.removed, m_day), 5);
        EXPECT_EQ(received.rows.size(), 1u) << "the other day stays";

        fs::rename(away, back);
        ASSERT_TRUE(pumpUntil([&] { return rowsBelow(back) == 5; }, 2s)) << "moved in";
        EXPECT_EQ(received.row(back / "090000ua.au")->number, "5551234");

        fs::remove_all(back);
        ASSERT_TRUE(pumpUntil([&] { return rowsBelow(back) == 0; }, 2s)) << "deleted";
        EXPECT_EQ(received.rows.size(), 1u);
        // Read once the monitor is gone: it writes into the cache.
        session.stop();
        EXPECT_EQ(cachedBelow(m_day), 0);
        EXPECT_EQ(cachedBelow(back), 0);

        // As it was, for the session without a cache.
        for (const char *time : { "080000", "090000", "100000", "110000", "120000" })
            writeFile(m_day / (std::string(time) + "ua.au"), recording(time).audio(8000, 0xFF).bytes());
    }
}

/// A catalog entry: finished with a length, or still in progress.
std::string catalogEntry(const std::string &time, bool finished)
{
    // Only finished entries carry a data size and sample rate; an entry without them is what the
    // test expects to be shown as in progress.
    return "<file><hdr><xav_hdr><file_name>" + time + "ua.au</file_name><date>20240112</date><time>" + time
        + "</time>" + (finished ? "<data_size>16000</data_size><sample_rate>8000</sample_rate>" : "")
        + "</xav_hdr></hdr></file>\n";
}

void writeCatalog(const fs::path &path, const std::string &entries)
{
    fs::create_directories(path.parent_path());
    // The temporary stream is closed at the end of the statement, so the catalog is complete once
    // this returns; an existing catalog is truncated and rewritten in place.
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<xav_catalog>\n" << entries << "</xav_catalog>\n";
}

/// In catalog mode the logger writes its catalogs: rewritten in place, a
/// call it finished and a new one show; a day that appears with its catalog
/// shows; with the watch off, the table stays as scanned.
TEST_P(LiveRowsTest, CatalogsWrittenByTheLoggerAfterTheScan)
{
    const bool watch = GetParam();
    const fs::path day = m_root / "Line 1" / "20240112";
    writeCatalog(day / "catalog.xml", catalogEntry("080000", true) + catalogEntry("090000", false));
    ScanSession session(windowLike());
    session.setKeepWatching(watch);
    Received received(session);
    ASSERT_FALSE(session.start(q(m_root), DefaultRecordingsFilter::Config(), false).has_value());
    // Exactly two rows: one finished and one in progress, both taken from the catalog.
    ASSERT_TRUE(pumpUntil([&] { return !session.isScanning() && received.rows.size() == 2; }));
    ASSERT_TRUE(received.row(day / "090000ua.au")->inProgress);
    EXPECT_EQ(session.isWatching(), watch);
    const auto shows
        = [&](const std::function<bool()> &state) { return pumpUntil(state, watch ? 2s : 1500ms); };

    writeCatalog(day / "catalog.xml",
        catalogEntry("080000", true) + catalogEntry("090000", true) + catalogEntry("100000", false));
    EXPECT_EQ(shows([&] {
        return received.rows.size() == 3 && !received.row(day / "090000ua.au")->inProgress
            && received.row(day / "100000ua.au")->inProgress;
    }),
        watch)
        << "rewritten";

    const fs::path staged = m_dir.path() / "20240113";
    // Written with an upper-case name outside the root, then renamed in, so the day folder appears
    // with its catalog already inside.
    writeCatalog(staged / "CATALOG.XML", catalogEntry("110000", true));
    fs::rename(staged, m_root / "Line 1" / "20240113");
    EXPECT_EQ(shows([&] { return received.row(m_root / "Line 1" / "20240113" / "110000ua.au") != nullptr; }),
        watch)
        << "moved in";
}

// Names the two instances On and Off, after the watch setting.
INSTANTIATE_TEST_SUITE_P(Watch, LiveRowsTest, testing::Bool(),
    [](const testing::TestParamInfo<bool> &info) { return info.param ? "On" : "Off"; });

} // namespace
