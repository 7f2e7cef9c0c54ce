/*
 * Tests the scanner base class and the composite scanner using ListScanner parts, which emit a
 * fixed list of records and write start and join events to a ScanLog. Receiver collects emitted
 * paths through a queued connection bound to its own QObject, so records reach it only while the
 * test thread processes events. The tests check the order in which parts run, failing and stopped
 * parts, the flow limit that holds a part back until the receiver takes its records, restarting a
 * running scanner, and how the line-name rule and the emit pause reach each part.
 */
#include "AudioDirectoryCompositeScanner.h"
#include "CatalogTestSupport.h"
#include "ListScanner.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>

namespace {

using catalogtest::ListScanner;
using catalogtest::record;
using catalogtest::ScanLog;
using catalogtest::waitFor;

// Builds paths /rec/<prefix><i>.au; for example, records("a", 3) gives /rec/a0.au, /rec/a1.au and
// /rec/a2.au.
std::vector<RecordingInfoPtr> records(const std::string &prefix, int count)
{
    std::vector<RecordingInfoPtr> result;
    for (int i = 0; i < count; ++i)
        result.push_back(record("/rec/" + prefix + std::to_string(i) + ".au"));
    return result;
}

/// Collects what a scanner reports, through a queued connection as the main window does.
struct Receiver {
    QObject context;
    std::vector<std::string> paths;

    explicit Receiver(AudioDirectoryScanner &scanner)
    {
        catalogtest::app();
        // Queued to the context object, so each slot runs on the test thread when it processes
        // events, however many threads emit.
        QObject::connect(
            &scanner, &AudioDirectoryScanner::processRecording, &context,
            [this](const RecordingInfo &r) { paths.push_back(r.path.toStdString()); }, Qt::QueuedConnection);
    }
};

TEST(CompositeScannerTest, RunsItsPartsInOrderAndReEmitsOnItsThread)
{
    ScanLog log;
    auto first = std::make_shared<ListScanner>("cache", records("a", 3), &log);
    auto second = std::make_shared<ListScanner>("files", records("b", 2), &log);
    AudioDirectoryCompositeScanner composite({ first, second });
    Receiver receiver(composite);

    // Invalid before any start, and valid once a run has happened, as checked below.
    EXPECT_FALSE(composite.lastActivity().isValid());
    ASSERT_TRUE(composite.start("/rec"));
    ASSERT_TRUE(waitFor([&] { return !composite.isScanning() && receiver.paths.size() == 5; }));

    EXPECT_EQ(receiver.paths,
        (std::vector<std::string> { "/rec/a0.au", "/rec/a1.au", "/rec/a2.au", "/rec/b0.au", "/rec/b1.au" }));
    // The second part starts only after the first has been joined, so parts run one after another,
    // never side by side.
    EXPECT_EQ(log.copy(),
        (std::vector<std::string> {
            "cache start /rec", "cache joined", "files start /rec", "files joined" }));
    EXPECT_TRUE(composite.lastActivity().isValid());
    EXPECT_FALSE(first->isScanning());
    EXPECT_FALSE(second->isScanning());
}

TEST(CompositeScannerTest, FailingPartEndsTheRunSilently)
{
    ScanLog log;
    auto first = std::make_shared<ListScanner>("broken", records("a", 3), &log);
    // The start itself still reports success, since the composite starts its parts on its own
    // thread, yet nothing is emitted and the second part never starts.
    first->failStart = true;
    auto second = std::make_shared<ListScanner>("files", records("b", 2), &log);
    AudioDirectoryCompositeScanner composite({ first, second });
    Receiver receiver(composite);

    EXPECT_TRUE(composite.start("/rec"));
    ASSERT_TRUE(waitFor([&] { return !composite.isScanning(); }));
    // Flushes queued slots so that the empty check is not passed only because delivery is still
    // pending.
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.paths.empty());
    EXPECT_EQ(log.copy(), std::vector<std::string> { "broken start /rec" });
}

TEST(CompositeScannerTest, StopEndsTheWaitingPartAndJoins)
{
    ScanLog log;
    auto endless = std::make_shared<ListScanner>("endless", records("a", 1), &log);
    // This part never finishes by itself, so the second part can start only after a stop; the log
    // shows that it never does.
    endless->endless = true;
    auto never = std::make_shared<ListScanner>("never", records("b", 1), &log);
    AudioDirectoryCompositeScanner composite({ endless, never });

    composite.start("/rec");
    ASSERT_TRUE(waitFor([&] { return endless->isScanning(); }));
    QElapsedTimer timer;
    timer.start();
    composite.stop();
    // Stop must end the endless part and join it promptly instead of waiting for it to finish.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(composite.isScanning());
    EXPECT_TRUE(composite.isStopRequested());
    EXPECT_FALSE(endless->isScanning());
    EXPECT_EQ(log.copy(), (std::vector<std::string> { "endless start /rec", "endless joined" }));
}

TEST(CompositeScannerTest, FlowLimitHoldsAPartBackUntilTheReceiverTakesItsRecords)
{
    auto part = std::make_shared<ListScanner>("cache", records("a", 40));
    std::atomic<int> emitted = 0;
    // Direct connection on the part itself counts emissions on the part's own thread, independent
    // of what the receiver has taken.
    QObject::connect(part.get(), &AudioDirectoryScanner::processRecording, part.get(),
        [&emitted](const RecordingInfo &) { ++emitted; }, Qt::DirectConnection);
    AudioDirectoryCompositeScanner composite({ part });
    composite.setFlowLimit(3);
    Receiver receiver(composite);

    ASSERT_TRUE(composite.start("/rec"));
    // Nothing is taken while this thread does not run its event loop: the
    // part stops at the limit and stays there.
    for (int waited = 0; emitted.load() < 3 && waited < 10000; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The extra wait shows that the part stays held at 3 rather than merely being slow.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(emitted.load(), 3);
    // Once events are processed the receiver takes records, the gate reopens, and all 40 arrive in
    // order.
    ASSERT_TRUE(waitFor([&] { return !composite.isScanning() && receiver.paths.size() == 40; }));
    EXPECT_EQ(receiver.paths.front(), "/rec/a0.au");
    EXPECT_EQ(receiver.paths.back(), "/rec/a39.au");
}

TEST(CompositeScannerTest, StopReleasesAPartWaitingAtTheFlowLimit)
{
    auto part = std::make_shared<ListScanner>("cache", records("a", 40));
    std::atomic<int> emitted = 0;
    QObject::connect(part.get(), &AudioDirectoryScanner::processRecording, part.get(),
        [&emitted](const RecordingInfo &) { ++emitted; }, Qt::DirectConnection);
    AudioDirectoryCompositeScanner composite({ part });
    composite.setFlowLimit(2);

    ASSERT_TRUE(composite.start("/rec"));
    while (emitted.load() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Stop must also release a part blocked at the gate before it joins.
    composite.stop(); // would wait forever for a part stuck at the gate
    EXPECT_FALSE(composite.isScanning());
    EXPECT_FALSE(part->isScanning());
}

TEST(ScannerBaseTest, StartStopsTheRunningScanFirst)
{
    ScanLog log;
    ListScanner scanner("s", {}, &log);
    scanner.endless = true;
    ASSERT_TRUE(scanner.start("/one"));
    EXPECT_TRUE(scanner.isScanning());
    EXPECT_FALSE(scanner.isStopRequested());
    ASSERT_TRUE(scanner.start("/two"));
    // The second start joins the running scan before starting again, and root() reports the new
    // folder.
    EXPECT_EQ(log.copy(), (std::vector<std::string> { "s start /one", "s joined", "s start /two" }));
    EXPECT_EQ(scanner.root(), "/two");
    EXPECT_TRUE(scanner.isScanning());
    scanner.stop();
    EXPECT_TRUE(scanner.isStopRequested());
    EXPECT_FALSE(scanner.isScanning());
}

TEST(ScannerBaseTest, FailedStartLeavesTheScannerIdle)
{
    ListScanner scanner("s", {});
    scanner.failStart = true;
    EXPECT_FALSE(scanner.start("/x"));
    EXPECT_FALSE(scanner.isScanning());
}

TEST(ScannerBaseTest, ReadsTheLineNameRuleAtEachStart)
{
    ListScanner scanner("s", {});
    EXPECT_EQ(scanner.lineNameMode(), IfNotSet);
    std::atomic<int> reads = 0;
    // Setting the source does not call it, so the mode stays IfNotSet until a start.
    scanner.setLineNameModeSource([&] {
        ++reads;
        return Always;
    });
    EXPECT_EQ(scanner.lineNameMode(), IfNotSet);
    scanner.start("/x");
    scanner.start("/x");
    // The source is read once per start: two starts give two reads.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(scanner.lineNameMode(), Always);
}

/// Runs a scanner to its end and returns the milliseconds it took.
qint64 timeScan(ListScanner &scanner)
{
    std::atomic<int> count = 0;
    // No context object, so the counter is incremented on the scanner's own thread; it is atomic
    // for that reason.
    QObject::connect(
        &scanner, &AudioDirectoryScanner::processRecording, [&](const RecordingInfo &) { ++count; });
    QElapsedTimer timer;
    timer.start();
    scanner.start("/x");
    // Timing ends once scanning stops; stop afterwards joins the finished thread.
    while (scanner.isScanning())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const qint64 elapsed = timer.elapsed();
    scanner.stop();
    return elapsed;
}

TEST(ScannerBaseTest, PausesAfterEveryTwentiethRecordUnlessSwitchedOff)
{
    ListScanner paused("p", records("a", 400));
    // 400 records with a pause after every 20 give 20 pauses of 10 ms; the bound of 190 leaves
    // slack for timer granularity.
    EXPECT_GE(timeScan(paused), 190); // 20 pauses of 10 ms

    ListScanner unpaused("u", records("a", 4000));
    unpaused.setEmitPause(false);
    EXPECT_LT(timeScan(unpaused), 1000); // 200 pauses would take 2 s
}

TEST(CompositeScannerTest, PassesPauseAndLineNameRuleToItsParts)
{
    auto early = std::make_shared<ListScanner>("early", records("a", 4000));
    AudioDirectoryCompositeScanner composite({ early });
    // Set before the late part is added, so the check below shows that both settings also reach
    // parts given later through setScanners.
    composite.setEmitPause(false);
    composite.setLineNameModeSource([] { return Never; });
    auto late = std::make_shared<ListScanner>("late", records("a", 4000));
    composite.setScanners({ early, late });

    for (ListScanner *part : { early.get(), late.get() }) {
        EXPECT_LT(timeScan(*part), 1000);
        EXPECT_EQ(part->lineNameMode(), Never);
    }
}

} // namespace
