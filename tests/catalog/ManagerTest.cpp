/*
 * Tests auManagerImplementation, which hands out shared recording objects through open and a
 * promise and keeps an entry per path that expires when no holder is left. The file also tests
 * makeRecordingInfo, which fills a RecordingInfo from a header written by XavFixture, and a
 * scanner's rescanFile, which emits a freshly read record.
 */
#include "AudioDirectoryScannerBase.h"
#include "CRecording.h"
#include "CatalogTestSupport.h"
#include "TempDir.h"
#include "XavFixture.h"
#include "auManagerImplementation.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TempDir;
using testsupport::XavFixture;

// open fulfils the promise, and future.get blocks until it does, so each test gets the recording
// synchronously.
recording openRecording(auManager &manager, const std::string &path, bool refresh = false)
{
    auto promise = std::make_shared<std::promise<recording>>();
    auto future = promise->get_future();
    manager.open(path, refresh, promise);
    return future.get();
}

TEST(RecordingManagerTest, SharesARecordingWhileItIsHeld)
{
    TempDir dir;
    const std::string path = (dir / "a.au").string();
    auManagerImplementation manager;

    recording first = openRecording(manager, path);
    // Opening with refresh set still returns the same object while it is held.
    recording second = openRecording(manager, path, true);
    EXPECT_TRUE(first == second);

    // Once both holders are reset, the weak reference expires, so the manager holds no strong
    // reference of its own.
    recording::weak released = first;
    first = {};
    second = {};
    EXPECT_TRUE(released.expired());
    recording third = openRecording(manager, path);
    EXPECT_FALSE(third == released.lock());
    EXPECT_EQ(third.lock()->file.path.get(), path);
    // After the release, a new object is made for the path, and the size of 1 shows it took the
    // expired entry's place.
    EXPECT_EQ(manager.cacheSize(), 1u);
}

TEST(RecordingManagerTest, SweepsExpiredEntriesPastSixtyFour)
{
    TempDir dir;
    auManagerImplementation manager;
    const recording kept = openRecording(manager, (dir / "kept.au").string());
    for (int i = 0; i < 63; ++i)
        openRecording(manager, (dir / (std::to_string(i) + ".au")).string());
    EXPECT_EQ(manager.cacheSize(), 64u); // not past the limit yet: expired entries stay
    openRecording(manager, (dir / "new.au").string());
    // The 65th entry triggers the sweep; live at that moment were the kept
    // recording and the one being handed out.
    EXPECT_EQ(manager.cacheSize(), 2u);
    // The held recording survived the sweep and is the one handed out again.
    EXPECT_TRUE(kept == openRecording(manager, (dir / "kept.au").string()));
}

TEST(RecordingManagerTest, SameFileInTwoManagersIsTwoObjects)
{
    TempDir dir;
    const std::string path = (dir / "a.au").string();
    auManagerImplementation one;
    auManagerImplementation two;
    const recording a = openRecording(one, path);
    const recording b = openRecording(two, path);
    EXPECT_FALSE(a == b);
}

TEST(RecordingManagerTest, RefreshReadsChangesOfTheFile)
{
    TempDir dir;
    const auto path = dir / "a.au";
    XavFixture().value("NUMBER", "5551234").audio(8000, 0xFF).writeTo(path);
    auManagerImplementation manager;
    const recording held = openRecording(manager, path.string(), true);
    EXPECT_EQ(held.lock()->decoding.number.get(), "5551234");

    XavFixture().value("NUMBER", "5559999").audio(8000, 0xFF).writeTo(path);
    // The rewritten number is read even though a recording for the path is still held.
    EXPECT_EQ(makeRecordingInfo(manager, path.string(), IfNotSet)->number, QStringLiteral("5559999"));
}

// The header supplies each field except the start, which comes from the date folder and the time
// in the file name.
TEST(RecordingInfoFromFileTest, FillsTheFieldsFromTheHeader)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "Line 5" / "20240115");
    const auto path = dir / "Line 5" / "20240115" / "083000ua.au";
    XavFixture()
        .value("CHANNEL", "Header line")
        .value("DIR", "In")
        .value("NUMBER", "5551234")
        .addEntry("NOTES          :", "first note")
        .addEntry("CID_NAME       :", "ACME")
        .addEntry("INCOMING_CID   :", "2125550199")
        .addEntry("OUTGOING_DTMF  :", "42#")
        .audio(8000 * 12 + 100, 0xFF)
        .writeTo(path);

    auManagerImplementation manager;
    const RecordingInfoPtr r = makeRecordingInfo(manager, path.string(), IfNotSet);
    EXPECT_EQ(r->path.toStdString(), path.string());
    EXPECT_EQ(r->lineName, QStringLiteral("Header line"));
    EXPECT_EQ(r->start, QDateTime(QDate(2024, 1, 15), QTime(8, 30)));
    // 8000 × 12 + 100 audio bytes give 12 seconds, with the 100-byte remainder dropped.
    EXPECT_EQ(r->length, 12);
    EXPECT_EQ(r->direction, incoming);
    EXPECT_EQ(r->number, QStringLiteral("5551234"));
    EXPECT_EQ(r->notes, QStringLiteral("first note"));
    EXPECT_EQ(r->cidName, QStringLiteral("ACME"));
    EXPECT_EQ(r->cid, QStringLiteral("2125550199"));
    EXPECT_EQ(r->dtmf, QStringLiteral("42#"));
    EXPECT_FALSE(r->inProgress);
    // Fields the header lacks keep their defaults: lineNumber -1, an empty time zone and an empty
    // catalog path.
    EXPECT_EQ(r->lineNumber, -1);
    EXPECT_TRUE(r->timeZone.isEmpty());
    EXPECT_TRUE(r->catalogPath.isEmpty());

    // Always replaces the header's line name with the grandparent folder's name.
    EXPECT_EQ(makeRecordingInfo(manager, path.string(), Always)->lineName, QStringLiteral("Line 5"));
}

TEST(RecordingInfoFromFileTest, InProgressTakesTheLineFolderEvenWithNever)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "Line 5" / "20240115");
    const auto path = dir / "Line 5" / "20240115" / "083000ua.au";
    // With the size word set to 0xFFFFFFFF, the file reads as in progress, and an in-progress
    // recording takes the line folder even under Never.
    XavFixture().value("CHANNEL", "Header line").sizeWord(0xFFFFFFFF).audio(800, 0xFF).writeTo(path);
    auManagerImplementation manager;
    const RecordingInfoPtr r = makeRecordingInfo(manager, path.string(), Never);
    EXPECT_TRUE(r->inProgress);
    EXPECT_EQ(r->lineName, QStringLiteral("Line 5"));
}

struct LengthCase {
    std::uint32_t rate;
    std::size_t audioBytes;
    qint64 length;
};

class RecordingLengthTest : public ::testing::TestWithParam<LengthCase> { };

TEST_P(RecordingLengthTest, DividesSizeByRate)
{
    TempDir dir;
    const auto path = dir / "a.au";
    XavFixture().sampleRate(GetParam().rate).audio(GetParam().audioBytes, 0xFF).writeTo(path);
    auManagerImplementation manager;
    EXPECT_EQ(makeRecordingInfo(manager, path.string(), IfNotSet)->length, GetParam().length);
}

void PrintTo(const LengthCase &c, std::ostream *os)
{
    *os << c.audioBytes << " bytes at " << c.rate;
}

// Length is audio bytes divided by the rate, rounded down: 7999 bytes at 8000 give 0. A rate of 0
// gives 0.
INSTANTIATE_TEST_SUITE_P(Manager, RecordingLengthTest,
    ::testing::Values(LengthCase { 8000, 0, 0 }, LengthCase { 8000, 7999, 0 }, LengthCase { 8000, 16000, 2 },
        LengthCase { 0, 16000, 0 }));

TEST(RecordingInfoFromFileTest, MissingFileGivesDefaults)
{
    TempDir dir;
    auManagerImplementation manager;
    // before allows two seconds of slack for a default start taken from the clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const RecordingInfoPtr r = makeRecordingInfo(manager, (dir / "missing.au").string(), IfNotSet);
    EXPECT_EQ(r->length, 0);
    EXPECT_FALSE(r->inProgress);
    EXPECT_GE(r->start, before); // the default start is the current local time
}

// Refuses every path and record, so a record that still arrives cannot have come through the
// filter.
class RefusingFilter final : public RecordingsFilter {
public:
    bool acceptPath(const std::string &, bool) const override { return false; }
    bool needsRecordContent() const override { return true; }
    bool accept(const RecordingInfoPtr &, const std::string &) const override { return false; }
};

class IdleScanner final : public AudioDirectoryScannerBase {
public:
    IdleScanner()
        : AudioDirectoryScannerBase(std::make_shared<RefusingFilter>())
    {
    }
    ~IdleScanner() override { stop(); }

protected:
    // Starts nothing, so the scanner stays idle and rescanFile is the only source of records.
    bool beginScan(const std::string &) override { return true; }
    void endScan() override { }
};

TEST(RescanFileTest, EmitsTheFreshRecordWithoutTheFilter)
{
    TempDir dir;
    const auto path = dir / "a.au";
    XavFixture().value("NUMBER", "5551234").writeTo(path);
    IdleScanner scanner;
    std::vector<RecordingInfo> seen;
    // The lambda has no context object, so it runs in the emitting thread; the assert expects the
    // record by the time rescanFile returns.
    QObject::connect(&scanner, &AudioDirectoryScanner::processRecording,
        [&](const RecordingInfo &r) { seen.push_back(r); });
    scanner.rescanFile(path.string());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].number, QStringLiteral("5551234"));
    EXPECT_TRUE(scanner.lastActivity().isValid());
}

} // namespace
