/*
 * Tests AudioDirectoryFileScanner against real folders under a temporary root, laid out as line
 * folders holding day folders of recordings. A scan walks the tree breadth first. It reads
 * recordings possibly on several cores, yet reports records in walk order, as seen through
 * ScanRecorder. Unless watching is switched off, it then keeps a folder monitor running until
 * stop, which reports new, renamed, rewritten and deleted files. The helpers write recordings with
 * XavFixture, move them in whole, wait until the monitor covers a folder, hold the walk at a
 * chosen folder with GateFilter, and capture debug output with DebugLog.
 */
#include "AudioDirectoryFileScanner.h"
#include "DefaultRecordingsFilter.h"
#include "ScanRecorder.h"
#include "TempDir.h"
#include "XavFixture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <thread>

using scantest::ScanRecorder;

namespace {

namespace fs = std::filesystem;

// Creates any missing folders, then writes a recording dated 10 January with the given channel and
// time. The walk test reads its 16000 bytes of audio as a length of 2 seconds.
void writeRecording(const fs::path &path, const std::string &channel, const std::string &time = "101500")
{
    fs::create_directories(path.parent_path());
    testsupport::XavFixture().value("CHANNEL", channel).value("DATE", "20240110").value("TIME", time)
        .audio(16000, 0xFF).writeTo(path);
}

/// A recording appears at once, complete, as when the logger moves it in.
void moveRecordingIn(const fs::path &scratch, const fs::path &path, const std::string &channel)
{
    writeRecording(scratch, channel);
    // Renaming the finished file into place makes the recording appear complete instead of growing
    // while it is written.
    fs::rename(scratch, path);
}

QString q(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

/// Moves recordings into `folder` until one is reported: the folder is
/// watched from the moment the walk entered it, and the monitor's thread
/// reports what it sees.
void waitUntilWatched(const ScanRecorder &recorder, const fs::path &folder)
{
    const fs::path probe = folder / "235959ua.au";
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Three parents up from a day folder is the temporary directory that holds the root, so
        // the scratch file lies outside the scanned tree. Each attempt replaces the previous
        // probe.
        moveRecordingIn(folder.parent_path().parent_path().parent_path() / "probe.au", probe, "probe");
        // A reported probe shows the monitor covers the folder; otherwise another copy is moved
        // in, for up to 100 tries of 100 ms each.
        if (scantest::eventually([&] { return recorder.count(q(probe)) > 0; }, std::chrono::milliseconds(100)))
            return;
    }
    FAIL() << "the folder is not watched";
}

/// Holds the walk before it lists one folder until the test lets it go.
class GateFilter : public RecordingsFilter {
public:
    GateFilter(std::string folder, std::shared_future<void> open) : m_folder(std::move(folder)), m_open(std::move(open)) {}

    // The walk calls this for each path. At the chosen folder it fulfils reached and blocks the
    // walk's thread for up to 20 s until the test fulfils the shared future. After that it defers
    // to a DefaultRecordingsFilter built without a cache.
    bool acceptPath(const std::string &relativePath, bool isFolder) const override
    {
        if (isFolder && relativePath == m_folder) {
            m_reached.set_value();
            m_open.wait_for(std::chrono::seconds(20));
        }
        return m_inner.acceptPath(relativePath, isFolder);
    }
    /// Ready once the walk waits at the folder.
    std::future<void> reached() { return m_reached.get_future(); }
    bool needsRecordContent() const override { return true; }
    bool accept(const RecordingInfoPtr &record, const std::string &relativePath) const override
    {
        return m_inner.accept(record, relativePath);
    }

private:
    std::string m_folder;
    std::shared_future<void> m_open;
    // mutable so that the const acceptPath can fulfil it.
    mutable std::promise<void> m_reached;
    DefaultRecordingsFilter m_inner{nullptr};
};

/// Captures debug lines (the scanner logs deletions there) while it lives.
class DebugLog {
public:
    // The comma operator sets s_self before installing the handler, so the static handle can reach
    // this instance. The previous handler is kept for the destructor.
    DebugLog() { s_self = this, m_previous = qInstallMessageHandler(&DebugLog::handle); }
    ~DebugLog()
    {
        // Restores the earlier handler, then clears s_self so any late call records nothing.
        qInstallMessageHandler(m_previous);
        s_self = nullptr;
    }
    bool contains(const QString &text) const
    {
        std::lock_guard lock(m_lock);
        return std::any_of(m_lines.begin(), m_lines.end(), [&](const QString &l) { return l.contains(text); });
    }

private:
    // Messages may come from scanner threads, hence the lock. Every message type is kept, not only
    // debug ones.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (s_self) {
            std::lock_guard lock(s_self->m_lock);
            s_self->m_lines.push_back(message);
        }
    }
    static inline DebugLog *s_self = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_lock;
    std::vector<QString> m_lines;
};

class FileScannerTest : public ::testing::Test {
protected:
    testsupport::TempDir m_dir;
    // Each test gets a fresh temporary directory. The root and the two day folders, one per line,
    // exist only once a test writes into them.
    const fs::path m_root = m_dir.path() / "LOGGER AUDIO";
    const fs::path m_day1 = m_root / "Line 1" / "20240110";
    const fs::path m_day2 = m_root / "Line 2" / "20240110";
};

} // namespace

TEST_F(FileScannerTest, WalkReportsEveryRecordingFileAndReadsImpostorsWithDefaults)
{
    writeRecording(m_day1 / "101500ua.au", "Front desk");
    writeRecording(m_day1 / "111500da.au", "");
    writeRecording(m_day2 / "121500ua.au", "Back office");
    // A file named like a recording but holding text is still reported, with length 0 and a start
    // time taken from the clock.
    std::ofstream(m_day2 / "131500ua.au") << "just some text, named like a recording";
    std::ofstream(m_day2 / "notes.txt") << "not a recording";

    // A filter with no cache and the default config, which accepts every file written here.
    AudioDirectoryFileScanner scanner(std::make_shared<DefaultRecordingsFilter>(nullptr));
    ScanRecorder recorder(scanner);
    // One second of slack on each side brackets the impostor's start time.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(scantest::scanToEnd(scanner, m_root.string()));

    std::map<QString, RecordingInfo> byPath;
    for (const auto &r : recorder.records())
        byPath[r.path] = r;
    ASSERT_EQ(byPath.size(), 4u);
    // Four records for four distinct paths means each recording was reported exactly once and
    // notes.txt not at all.
    EXPECT_EQ(recorder.records().size(), 4u);
    EXPECT_EQ(byPath.at(q(m_day1 / "101500ua.au")).lineName, "Front desk");
    EXPECT_EQ(byPath.at(q(m_day1 / "101500ua.au")).start, QDateTime(QDate(2024, 1, 10), QTime(10, 15)));
    // 16000 audio bytes come out as 2 seconds.
    EXPECT_EQ(byPath.at(q(m_day1 / "101500ua.au")).length, 2);
    EXPECT_EQ(byPath.at(q(m_day1 / "111500da.au")).lineName, "Line 1") << "an empty channel takes the line folder";
    const RecordingInfo &impostor = byPath.at(q(m_day2 / "131500ua.au"));
    EXPECT_EQ(impostor.length, 0);
    EXPECT_GE(impostor.start, before);
    EXPECT_LE(impostor.start, QDateTime::currentDateTime().addSecs(1));
    EXPECT_FALSE(scanner.isScanning());
}

TEST_F(FileScannerTest, RecordingsThatArriveDuringTheWalkAreReportedByTheWalkOrTheMonitor)
{
    writeRecording(m_day1 / "101500ua.au", "Line 1");
    writeRecording(m_day2 / "111500ua.au", "Line 2");
    std::promise<void> gate;
    // Breadth first: when the walk waits before Line 2's day, it has listed
    // the root and both line folders, and watches them.
    auto filter = std::make_shared<GateFilter>("Line 2/20240110", gate.get_future().share());
    // Fetched before start because a promise's future can be taken only once, and the walk may
    // reach the gate at once.
    auto waiting = filter->reached();
    AudioDirectoryFileScanner scanner(filter);
    ScanRecorder recorder(scanner);
    ASSERT_TRUE(scanner.start(m_root.string()));
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(20)), std::future_status::ready);

    // A day moved into a line folder the walk has listed: only the monitor
    // can see it, and does, as the folder was watched before it was listed.
    const fs::path newDay = m_root / "Line 1" / "20240111" / "090000ua.au";
    writeRecording(m_dir.path() / "staging" / newDay.filename(), "Line 1");
    // The day folder is written under staging and renamed whole, so the new day and its file
    // appear in one step.
    fs::rename(m_dir.path() / "staging", newDay.parent_path());
    ASSERT_TRUE(scantest::eventually([&] { return recorder.count(q(newDay)) == 1; }));

    // A recording moved into the folder the walk is about to list: the walk
    // reads it, and nobody else.
    const fs::path arrived = m_day2 / "121500ua.au";
    moveRecordingIn(m_dir.path() / "incoming.au", arrived, "Line 2");
    gate.set_value();
    ASSERT_TRUE(scantest::eventually([&] { return !scanner.isScanning(); }));
    // Exactly once: the walk read it, and the monitor did not report it as new as well.
    EXPECT_EQ(recorder.count(q(arrived)), 1u);
    EXPECT_EQ(recorder.count(q(newDay)), 1u);
    EXPECT_EQ(recorder.count(q(m_day2 / "111500ua.au")), 1u);

    // The monitor runs until stop: a second arrival under the same name is news.
    moveRecordingIn(m_dir.path() / "again.au", arrived, "Line 2");
    EXPECT_TRUE(scantest::eventually([&] { return recorder.count(q(arrived)) == 2; }));
    scanner.stop();
    // Files present before start were reported once, by the walk, even though the monitor ran
    // alongside it.
    EXPECT_EQ(recorder.count(q(m_day1 / "101500ua.au")), 1u);
}

TEST_F(FileScannerTest, CopyRenamedIntoPlaceInsideTheTreeIsReported)
{
    writeRecording(m_day1 / "101500ua.au", "Line 1");
    fs::create_directories(m_day2);
    AudioDirectoryFileScanner scanner(std::make_shared<DefaultRecordingsFilter>(nullptr));
    ScanRecorder recorder(scanner);
    ASSERT_TRUE(scanner.start(m_root.string()));
    // After the walk only the monitor reports.
    ASSERT_TRUE(scantest::eventually([&] { return !scanner.isScanning(); }));
    waitUntilWatched(recorder, m_day2);

    // As copy and append write their outputs: aside first, then renamed.
    const fs::path copy = m_day2 / "121500ua.au";
    // The file is written under the name with ~xav appended, then renamed, and the final name must
    // then be reported.
    writeRecording(fs::path(copy.string() + "~xav"), "Line 2");
    fs::rename(copy.string() + "~xav", copy);
    EXPECT_TRUE(scantest::eventually([&] { return recorder.count(q(copy)) == 1; }));
    scanner.stop();
}

TEST_F(FileScannerTest, CallStartedDuringTheScanShowsItsHeaderOnceTheLoggerHasWrittenIt)
{
    writeRecording(m_day1 / "101500ua.au", "Line 1");
    AudioDirectoryFileScanner scanner(std::make_shared<DefaultRecordingsFilter>(nullptr));
    ScanRecorder recorder(scanner);
    ASSERT_TRUE(scanner.start(m_root.string()));
    // After the walk only the monitor reports.
    ASSERT_TRUE(scantest::eventually([&] { return !scanner.isScanning(); }));
    waitUntilWatched(recorder, m_day1);

    // As a logger does: the file first, the header in two writes, then audio.
    const fs::path live = m_day1 / "121500ua.au";
    // The whole file is built in memory first so it can be written in pieces below.
    const auto bytes = testsupport::XavFixture()
                           .value("CHANNEL", "Front desk")
                           .value("NUMBER", "5551234")
                           .value("DATE", "20240110")
                           .value("TIME", "121500")
                           .sizeWord(0xFFFFFFFFu)
                           .audio(4000, 0xFF)
                           .bytes();
    // Merely creating the empty file is enough for the monitor to report it, before any header
    // exists.
    std::ofstream out(live, std::ios::binary);
    ASSERT_TRUE(scantest::eventually([&] { return recorder.count(q(live)) > 0; }));
    EXPECT_TRUE(recorder.last(q(live))->number.isEmpty()) << "read before the header was written";
    const auto write = [&](std::size_t from, std::size_t to) {
        out.write(
            reinterpret_cast<const char *>(bytes.data() + from), static_cast<std::streamsize>(to - from));
        out.flush();
    };
    write(0, 600);
    // The pause leaves room for the monitor to see the header only partly written between the
    // writes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    write(600, 2048);
    write(2048, bytes.size());

    ASSERT_TRUE(scantest::eventually([&] { return recorder.last(q(live))->number == "5551234"; }));
    // Writes after the header need no further reads; let any straggler arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const RecordingInfo shown = *recorder.last(q(live));
    EXPECT_EQ(shown.number, "5551234");
    EXPECT_EQ(shown.lineName, "Line 1") << "a recording in progress is named after its line folder";
    EXPECT_EQ(shown.start, QDateTime(QDate(2024, 1, 10), QTime(12, 15)));
    EXPECT_TRUE(shown.inProgress);
    scanner.stop();
}

TEST_F(FileScannerTest, DeletedRecordingIsReportedAsRemoved)
{
    writeRecording(m_day1 / "101500ua.au", "Line 1");
    writeRecording(m_day1 / "111500ua.au", "Line 1");
    // Installed before the scanner starts, so deletion lines from its threads are captured.
    DebugLog log;
    AudioDirectoryFileScanner scanner(std::make_shared<DefaultRecordingsFilter>(nullptr));
    ScanRecorder recorder(scanner);
    std::mutex removedLock;
    QStringList removed;
    QObject::connect(&scanner, &AudioDirectoryScanner::recordingRemoved, [&](const QString &path) {
        std::lock_guard lock(removedLock);
        removed.append(path);
    });
    ASSERT_TRUE(scanner.start(m_root.string()));
    ASSERT_TRUE(scantest::eventually([&] { return !scanner.isScanning(); }));
    waitUntilWatched(recorder, m_day1);
    fs::remove(m_day1 / "111500ua.au");
    // The debug line shows the monitor handled the deletion. The recordingRemoved list is checked
    // only after stop has joined the scanner's threads.
    EXPECT_TRUE(scantest::eventually([&] { return log.contains("DELETED: " + q(m_day1 / "111500ua.au")); }));
    scanner.stop();
    EXPECT_EQ(removed, QStringList { q(m_day1 / "111500ua.au") }) << "as the walk spelled it";
    // A deletion adds no record; the removed file was reported once, by the walk.
    EXPECT_EQ(recorder.count(q(m_day1 / "111500ua.au")), 1u);
    EXPECT_EQ(recorder.records().size(), 3u) << "the two recordings and the probe";
}

TEST_F(FileScannerTest, StopJoinsWalkAndMonitorSoNothingArrivesAfterwards)
{
    // 240 recordings across four line folders give the walk enough work that stop lands mid-scan.
    for (int line = 1; line <= 4; ++line) {
        for (int i = 0; i < 60; ++i)
            writeRecording(m_root / ("Line " + std::to_string(line)) / "20240110" /
                               (std::to_string(100000 + i) + "ua.au"),
                           "Line");
    }
    auto scanner = std::make_unique<AudioDirectoryFileScanner>(std::make_shared<DefaultRecordingsFilter>(nullptr));
    ScanRecorder recorder(*scanner);
    ASSERT_TRUE(scanner->start(m_root.string()));
    ASSERT_TRUE(scantest::eventually([&] { return !recorder.records().empty(); }));
    // stop returns only once the walk and the monitor have ended, so the count taken next must
    // stay final.
    scanner->stop();
    const auto afterStop = recorder.records().size();
    EXPECT_FALSE(scanner->isScanning());
    // The scanner is destroyed before a new recording is written into a folder it used to watch.
    // After 200 ms the recorder must show no new record.
    scanner.reset();
    writeRecording(m_root / "Line 1" / "20240110" / "235959ua.au", "Line");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(recorder.records().size(), afterStop);
}

TEST_F(FileScannerTest, RecordsArriveInTheWalksOrderWhicheverCoreReadThem)
{
    // More files than one batch of the walk, so that batches are shared out too.
    for (int line = 1; line <= 3; ++line) {
        for (int i = 0; i < 100; ++i) {
            // Times run from 100000 to 100059 for i below 60 and from 100100 to 100139 after. For
            // example, i=65 gives 10, 01, 0 and 5, that is 100105.
            const std::string time = "10" + std::string(i < 60 ? "00" : "01") + (i % 60 < 10 ? "0" : "")
                                     + std::to_string(i % 60);
            writeRecording(m_root / ("Line " + std::to_string(line)) / "20240110" / (time + "ua.au"),
                           "Line " + std::to_string(line), time);
        }
    }
    std::vector<QString> expected;
    // walkOrder gives the path order that the breadth-first walk is expected to report.
    for (const auto &path : scantest::walkOrder(m_root.string()))
        expected.push_back(QString::fromStdString(path));

    // Runs once with the monitor off and once with it on; the reported order must match both
    // times.
    for (const bool watching : {false, true}) {
        AudioDirectoryFileScanner scanner(std::make_shared<DefaultRecordingsFilter>(nullptr));
        scanner.setWatching(watching);
        ScanRecorder recorder(scanner);
        ASSERT_TRUE(scantest::scanToEnd(scanner, m_root.string()));
        std::vector<QString> reported;
        for (const auto &r : recorder.records()) {
            reported.push_back(r.path);
            // Each record belongs to its own file, whichever core read it.
            EXPECT_EQ(r.start.time().toString("HHmmss"), QFileInfo(r.path).fileName().left(6)) << r.path.toStdString();
        }
        EXPECT_EQ(reported, expected) << "watching " << watching;
    }
}

TEST_F(FileScannerTest, MissingRootDoesNotStart)
{
    // With a null filter and a root that does not exist, start refuses and no scan begins.
    AudioDirectoryFileScanner scanner(nullptr);
    EXPECT_FALSE(scanner.start((m_root / "nowhere").string()));
    EXPECT_FALSE(scanner.isScanning());
}
