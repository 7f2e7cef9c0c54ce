/*
 * Tests RecordingsCache as a path-keyed store of shared RecordingInfo records, and
 * AudioDirectoryCacheScanner, which replays the cache's contents through a DefaultRecordingsFilter
 * as processRecording signals. The cache tests pin down several rules: add keeps the first record
 * for a path, while update only replaces paths already known; share returns the cached pointer for
 * an equal record and otherwise stores the new one; setRoot empties the cache only when the root
 * text differs; snapshots are detached copies; and adding to a full cache drops some entries. The
 * fixture fills one cache with three records and replays it under several filter configs.
 */
#include "AudioDirectoryCacheScanner.h"
#include "CatalogTestSupport.h"
#include "DefaultRecordingsFilter.h"
#include "RecordingsCache.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using catalogtest::record;
using catalogtest::waitFor;

TEST(RecordingsCacheTest, AddKeepsTheFirstUpdateReplacesKnownPathsOnly)
{
    RecordingsCache cache(100);
    const auto old = record("/rec/a.au", {}, [](RecordingInfo &r) { r.notes = QStringLiteral("old"); });
    const auto fresh = record("/rec/a.au", {}, [](RecordingInfo &r) { r.notes = QStringLiteral("new"); });
    cache.add(old);
    cache.add(fresh);
    // add on a path already present is ignored, so the entry is still the first pointer. EXPECT_EQ
    // on shared pointers compares identity, not contents.
    EXPECT_EQ(cache.snapshot().entries.value(QStringLiteral("/rec/a.au")), old);
    cache.update(fresh);
    EXPECT_EQ(cache.snapshot().entries.value(QStringLiteral("/rec/a.au")), fresh);
    cache.update(record("/rec/unknown.au"));
    EXPECT_EQ(cache.size(), 1);
}

TEST(RecordingsCacheTest, ShareHandsOutTheCachedRecordWhileItIsEqual)
{
    RecordingsCache cache(100);
    const auto cached = record("/rec/a.au", {}, [](RecordingInfo &r) { r.notes = QStringLiteral("old"); });
    cache.add(cached);
    EXPECT_EQ(cache.share(*cached), cached);

    RecordingInfo changed = *cached;
    changed.notes = QStringLiteral("new");
    // The copy differs from the cached record in notes, so share stores and returns a new pointer
    // in place of the cached one, as the snapshot check confirms.
    const RecordingInfoPtr shared = cache.share(changed);
    EXPECT_NE(shared, cached);
    EXPECT_EQ(*shared, changed);
    EXPECT_EQ(cache.snapshot().entries.value(QStringLiteral("/rec/a.au")), shared);

    // A path the cache does not know stays unknown.
    const RecordingInfoPtr unknown = cache.share(*record("/rec/b.au"));
    EXPECT_EQ(unknown->path, QStringLiteral("/rec/b.au"));
    EXPECT_EQ(cache.size(), 1);
}

TEST(RecordingsCacheTest, RootChangeByExactTextEmptiesTheCache)
{
    RecordingsCache cache(100);
    cache.setRoot(QStringLiteral("/rec"));
    cache.add(record("/rec/a.au"));
    // Setting the same text again keeps the entry; only a different string counts as a root
    // change.
    cache.setRoot(QStringLiteral("/rec"));
    EXPECT_EQ(cache.size(), 1);
    cache.setRoot(QStringLiteral("/rec/")); // another spelling of the same folder
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(cache.snapshot().root, QStringLiteral("/rec/"));

    cache.add(record("/rec/a.au"));
    // clear drops the entries but keeps the root last given to setRoot.
    cache.clear();
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(cache.snapshot().root, QStringLiteral("/rec/"));
}

TEST(RecordingsCacheTest, SnapshotIsUnaffectedByLaterChanges)
{
    RecordingsCache cache(100);
    cache.setRoot(QStringLiteral("/rec"));
    cache.add(record("/rec/a.au"));
    // This snapshot must not reflect the add, update and root change that follow.
    const auto snapshot = cache.snapshot();
    cache.add(record("/rec/b.au"));
    cache.update(record("/rec/a.au", {}, [](RecordingInfo &r) { r.notes = QStringLiteral("changed"); }));
    cache.setRoot(QStringLiteral("/other"));
    EXPECT_EQ(snapshot.entries.size(), 1);
    EXPECT_TRUE(snapshot.entries.value(QStringLiteral("/rec/a.au"))->notes.isEmpty());
    EXPECT_EQ(snapshot.root, QStringLiteral("/rec"));
}

TEST(RecordingsCacheTest, FullCacheThinsOutAboutOnePercent)
{
    constexpr int kCapacity = 5000;
    RecordingsCache cache(kCapacity);
    for (int i = 0; i < kCapacity; ++i)
        cache.add(record("/rec/" + std::to_string(i) + ".au"));
    ASSERT_EQ(cache.size(), kCapacity);
    // Adding one more to a cache holding 5000 makes the cache drop entries at random, but the
    // newly added path is kept.
    cache.add(record("/rec/new.au"));
    // 50 of 5000 go on average; none going has a chance of about 1e-22.
    EXPECT_LT(cache.size(), kCapacity + 1);
    // Together the two bounds allow between 1 and 200 removals around the expected 50.
    EXPECT_GT(cache.size(), kCapacity - 200);
    EXPECT_TRUE(cache.snapshot().entries.contains(QStringLiteral("/rec/new.au")));
}

struct CacheScannerFixture : ::testing::Test {
    std::shared_ptr<RecordingsCache> cache = std::make_shared<RecordingsCache>(1000);
    // The filter is built over the same cache object that the scanners in these tests replay.
    std::shared_ptr<DefaultRecordingsFilter> filter = std::make_shared<DefaultRecordingsFilter>(cache);
    std::vector<std::string> received;

    void SetUp() override
    {
        cache->setRoot(QStringLiteral("/rec"));
        cache->add(record("/rec/Line 1/20240110/101500.au", QDateTime(QDate(2024, 1, 10), QTime(10, 15))));
        cache->add(record("/rec/Line 2/20240111/090000.au", QDateTime(QDate(2024, 1, 11), QTime(9, 0)),
            [](RecordingInfo &r) { r.lineName = QStringLiteral("Line 2"); }));
        cache->add(record("/rec/Line 1/20240112/120000.au", QDateTime(QDate(2024, 1, 12), QTime(12, 0))));
    }

    // Runs one scan of the replaying scanner to its end and returns the reported paths sorted.
    // path only goes to start, since replays take their root from the cache, as
    // UsesTheCachesRootForRelativePaths shows.
    std::vector<std::string> replay(AudioDirectoryCacheScanner &scanner, const std::string &path = "/ignored")
    {
        std::vector<std::string> paths;
        std::mutex lock;
        // A functor connected without a context object runs in the emitting thread, which may be
        // the scanner's own, hence the mutex around paths.
        const auto connection = QObject::connect(
            &scanner, &AudioDirectoryScanner::processRecording, [&](const RecordingInfo &r) {
                std::lock_guard guard(lock);
                paths.push_back(r.path.toStdString());
            });
        EXPECT_TRUE(scanner.start(path));
        EXPECT_TRUE(waitFor([&] { return !scanner.isScanning(); }));
        scanner.stop();
        // Disconnecting keeps later replays on this scanner from writing into this call's local
        // vector after it goes out of scope.
        QObject::disconnect(connection);
        std::sort(paths.begin(), paths.end());
        return paths;
    }
};

TEST_F(CacheScannerFixture, ReplaysTheRecordsThatPassTheFilter)
{
    AudioDirectoryCacheScanner scanner(cache, filter);
    EXPECT_EQ(replay(scanner).size(), 3u);

    DefaultRecordingsFilter::Config narrow;
    narrow.enableLinesList = true;
    narrow.selectedLines = { "Line 1" };
    narrow.enableDateFiltering = true;
    narrow.dateFrom = QDate(2024, 1, 11);
    narrow.dateTo = QDate(2024, 1, 12);
    filter->setConfig(narrow);
    EXPECT_EQ(replay(scanner), std::vector<std::string> { "/rec/Line 1/20240112/120000.au" });

    // Widening again brings the refused records back at once.
    filter->setConfig({});
    // A default Config accepts all three again. The narrow replay only skipped records and removed
    // none from the cache.
    EXPECT_EQ(replay(scanner).size(), 3u);
    EXPECT_EQ(cache->size(), 3);
}

TEST_F(CacheScannerFixture, UsesTheCachesRootForRelativePaths)
{
    DefaultRecordingsFilter::Config layout;
    // xavStructureOnly makes the filter judge each path relative to the root. That root must come
    // from the cache's /rec, because the scanner is started with an unrelated path.
    layout.xavStructureOnly = true;
    filter->setConfig(layout);
    AudioDirectoryCacheScanner scanner(cache, filter);
    EXPECT_EQ(replay(scanner, "/somewhere/else").size(), 3u);

    // Entries outside the root have no relative path and are refused.
    cache->add(record("/elsewhere/Line 1/20240110/101500.au"));
    // The fourth entry lies under /elsewhere, outside /rec, so the replay still reports three.
    EXPECT_EQ(replay(scanner).size(), 3u);
}

TEST_F(CacheScannerFixture, CannotStartWithoutACache)
{
    AudioDirectoryCacheScanner scanner(nullptr, filter);
    EXPECT_FALSE(scanner.start("/rec"));
    EXPECT_FALSE(scanner.isScanning());
}

TEST_F(CacheScannerFixture, StopDuringAReplayJoins)
{
    // Adding 2000 records means the immediate stop below meets a replay that is still under way.
    for (int i = 0; i < 2000; ++i)
        cache->add(record("/rec/L/20240110/" + std::to_string(100000 + i) + ".au"));
    AudioDirectoryCacheScanner scanner(cache, filter);
    ASSERT_TRUE(scanner.start("/rec"));
    scanner.stop(); // the pause after every 20 records keeps the replay running for a while
    EXPECT_FALSE(scanner.isScanning());
    // Once stop returns, the scan has ended and the request to stop is still visible.
    EXPECT_TRUE(scanner.isStopRequested());
}

} // namespace
