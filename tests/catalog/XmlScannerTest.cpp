/*
 * Runs AudioDirectoryXMLScanner over temporary folder trees of catalog XML files and checks which
 * recordings it reports, through a ScanRecorder attached to the scanner. Each test writes catalogs
 * under a LOGGER AUDIO root and starts the scan. It then either waits for the scan's end with
 * scanToEnd or stops it midway, and compares the recorded paths, fields and order. Together the
 * tests cover which files count as catalogs, broken catalogs, stopping, filtering, line-name
 * adjustment and the order in which records arrive.
 */
#include "AudioDirectoryXMLScanner.h"
#include "DefaultRecordingsFilter.h"
#include "NullRecordingsFilter.h"
#include "ScanRecorder.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

using scantest::ScanRecorder;

namespace {

namespace fs = std::filesystem;

// Every entry gets the same day and time and a one-second length (8000 bytes at 8000 Hz), with
// `more` appended inside <xav_hdr>.
std::string entry(const std::string &fileName, const std::string &more = {})
{
    return "<file><hdr><xav_hdr><file_name>" + fileName + "</file_name><date>20240110</date><time>081500</time>" +
           "<data_size>8000</data_size><sample_rate>8000</sample_rate>" + more + "</xav_hdr></hdr></file>\n";
}

// With closed set to false the root is left open, so the catalog is malformed at its end.
void writeCatalog(const fs::path &path, const std::string &entries, bool closed = true)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "<?xml version=\"1.0\"?>\n<xav_catalog>\n" << entries << (closed ? "</xav_catalog>\n" : "");
}

// A set, so tests that do not care about arrival order compare the paths alone.
std::set<QString> paths(const std::vector<RecordingInfo> &records)
{
    std::set<QString> out;
    for (const auto &r : records)
        out.insert(r.path);
    return out;
}

QString q(const fs::path &path)
{
    return QString::fromStdString(path.string());
}

class XmlScannerTest : public ::testing::Test {
protected:
    testsupport::TempDir m_dir;
    const fs::path m_root = m_dir.path() / "LOGGER AUDIO";
};

} // namespace

// The .xml suffix is matched in any letter case, but a further extension after it is not. An audio
// file beside a catalog is not reported on its own, and the Windows-style file_name is expected to
// resolve to the catalog's folder.
TEST_F(XmlScannerTest, ReadsEveryCatalogEndingInXmlAndNothingElse)
{
    const fs::path day1 = m_root / "Line 1" / "20240110";
    const fs::path day2 = m_root / "Line 2" / "20240111";
    writeCatalog(day1 / "catalog.xml", entry("081500ua.au") + entry("091500da.au", "<dir>out</dir>"));
    writeCatalog(day1 / "EXTRA.XML", entry("101500ua.au"));
    writeCatalog(day1 / "catalog.xml.bak", entry("111500ua.au"));
    writeCatalog(day2 / "catalog.xml", entry("C:\\LOGGER AUDIO\\Line 2\\20240111/121500ua.au", "<dir>In</dir>"));
    std::ofstream(day2 / "121500ua.au") << "audio of no interest to the catalog scan";

    AudioDirectoryXMLScanner scanner(std::make_shared<NullRecordingsFilter>());
    ScanRecorder recorder(scanner);
    ASSERT_TRUE(scantest::scanToEnd(scanner, m_root.string()));

    const auto records = recorder.records();
    EXPECT_EQ(paths(records), (std::set<QString>{q(day1 / "081500ua.au"), q(day1 / "091500da.au"),
                                                 q(day1 / "101500ua.au"), q(day2 / "121500ua.au")}));
    for (const auto &r : records) {
        if (r.path.endsWith("091500da.au")) {
            EXPECT_EQ(r.direction, outgoing);
        }
        if (r.path.endsWith("121500ua.au")) {
            EXPECT_EQ(r.direction, incoming);
            EXPECT_EQ(r.catalogPath, q(day2 / "catalog.xml"));
        }
    }
    EXPECT_FALSE(scanner.isScanning());
}

// A catalog that breaks partway still delivers the entries completed before the fault. The scan
// then goes on to read the next day's catalog and reports success.
TEST_F(XmlScannerTest, BrokenCatalogYieldsItsFirstRecordsAndTheScanGoesOn)
{
    const fs::path day1 = m_root / "Line 1" / "20240110";
    const fs::path day2 = m_root / "Line 1" / "20240111";
    writeCatalog(day1 / "catalog.xml",
                 entry("081500ua.au") + entry("091500ua.au") + "<file><hdr><xav_hdr><file_name>bad.au</file_n", false);
    writeCatalog(day2 / "catalog.xml", entry("101500ua.au"));

    AudioDirectoryXMLScanner scanner(std::make_shared<NullRecordingsFilter>());
    ScanRecorder recorder(scanner);
    ASSERT_TRUE(scantest::scanToEnd(scanner, m_root.string()));
    EXPECT_EQ(paths(recorder.records()),
              (std::set<QString>{q(day1 / "081500ua.au"), q(day1 / "091500ua.au"), q(day2 / "101500ua.au")}));
}

TEST_F(XmlScannerTest, StopBetweenRecordsEndsTheCatalogAtTheNextRecord)
{
    // Three entries in one catalog. The stop is requested while the first record is being
    // delivered, so only that record is expected.
    writeCatalog(m_root / "Line 1" / "20240110" / "catalog.xml",
                 entry("081500ua.au") + entry("091500ua.au") + entry("101500ua.au"));
    AudioDirectoryXMLScanner scanner(std::make_shared<NullRecordingsFilter>());
    ScanRecorder recorder(scanner);
    std::thread stopper;
    std::atomic<bool> first{true};
    std::atomic<bool> started{false};
    std::atomic<bool> launched{false};
    recorder.onRecord([&](const RecordingInfo &) {
        if (!first.exchange(false))
            return;
        // stop() joins the thread this runs on, so it is called from another
        // thread once start() has returned; the parse goes on once the stop
        // request is visible.
        ASSERT_TRUE(scantest::eventually([&] { return started.load(); }));
        stopper = std::thread([&] { scanner.stop(); });
        launched = true;
        ASSERT_TRUE(scantest::eventually([&] { return scanner.isStopRequested(); }));
    });
    ASSERT_TRUE(scanner.start(m_root.string()));
    started = true;
    ASSERT_TRUE(scantest::eventually([&] { return launched.load(); }));
    stopper.join();
    EXPECT_EQ(recorder.records().size(), 1u);
    EXPECT_FALSE(scanner.isScanning());
}

// Only the .au entry that has a file name, in the folder inside the date range, is expected to
// survive. With the mode set to Always, its Desk channel name is replaced by the line folder's
// name.
TEST_F(XmlScannerTest, FilterAndLineNameRuleApplyToCatalogRecords)
{
    const fs::path inRange = m_root / "Line 1" / "20240110";
    const fs::path outOfRange = m_root / "Line 1" / "20240301";
    writeCatalog(inRange / "catalog.xml", entry("081500ua.au", "<channel_name>Desk</channel_name>") +
                                              entry("091500ua.wav") +
                                              "<file><hdr><xav_hdr><date>20240110</date></xav_hdr></hdr></file>");
    writeCatalog(outOfRange / "catalog.xml", entry("101500ua.au"));

    DefaultRecordingsFilter::Config config;
    config.xavStructureOnly = true;
    config.enableDateFiltering = true;
    config.dateFrom = QDate(2024, 1, 1);
    config.dateTo = QDate(2024, 1, 31);
    AudioDirectoryXMLScanner scanner(std::make_shared<DefaultRecordingsFilter>(nullptr, config));
    scanner.setLineNameModeSource([] { return LineNameAdjustmentMode::Always; });
    ScanRecorder recorder(scanner);
    ASSERT_TRUE(scantest::scanToEnd(scanner, m_root.string()));

    const auto records = recorder.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, q(inRange / "081500ua.au"));
    EXPECT_EQ(records[0].lineName, "Line 1");
}

TEST_F(XmlScannerTest, RecordsArriveInTheWalksOrderOfCatalogsWhicheverCoreReadThem)
{
    // More catalogs than are read at once, each with its records in a known order.
    for (int line = 1; line <= 5; ++line) {
        for (int day = 10; day < 20; ++day) {
            const fs::path folder = m_root / ("Line " + std::to_string(line)) / ("202401" + std::to_string(day));
            std::string entries;
            for (int i = 9; i >= 0; --i)
                entries += entry("0" + std::to_string(i) + "1500ua.au");
            writeCatalog(folder / "catalog.xml", entries);
        }
    }
    std::vector<QString> expected;
    for (const auto &catalog : scantest::walkOrder(m_root.string())) {
        for (int i = 9; i >= 0; --i)
            expected.push_back(q(fs::path(catalog).parent_path() / ("0" + std::to_string(i) + "1500ua.au")));
    }

    AudioDirectoryXMLScanner scanner(std::make_shared<NullRecordingsFilter>());
    ScanRecorder recorder(scanner);
    ASSERT_TRUE(scantest::scanToEnd(scanner, m_root.string()));
    std::vector<QString> reported;
    for (const auto &r : recorder.records()) {
        reported.push_back(r.path);
        EXPECT_EQ(r.catalogPath, q(fs::path(r.path.toStdString()).parent_path() / "catalog.xml"));
    }
    EXPECT_EQ(reported, expected);
}

// A root that does not exist makes start() fail at once, even with no filter given, and leaves
// nothing scanning.
TEST_F(XmlScannerTest, MissingRootDoesNotStart)
{
    AudioDirectoryXMLScanner scanner(nullptr);
    EXPECT_FALSE(scanner.start((m_root / "nowhere").string()));
    EXPECT_FALSE(scanner.isScanning());
}

TEST_F(XmlScannerTest, StopJoinsTheWalkSoNothingArrivesAfterwards)
{
    // 168 catalogs of 50 records, 8400 in all, so the scan is still running when the first record
    // arrives. After stop() returns, the count must be below the total, and it must not grow once
    // the scanner is destroyed and 100 ms have passed.
    std::string entries;
    for (int i = 0; i < 50; ++i)
        entries += entry(std::to_string(100000 + i) + "ua.au");
    for (int day = 1; day <= 28; ++day) {
        for (int line = 1; line <= 6; ++line)
            writeCatalog(m_root / ("Line " + std::to_string(line)) / ("202402" + std::string(day < 10 ? "0" : "") +
                                                                       std::to_string(day)) / "catalog.xml",
                         entries);
    }
    auto scanner = std::make_unique<AudioDirectoryXMLScanner>(std::make_shared<NullRecordingsFilter>());
    ScanRecorder recorder(*scanner);
    ASSERT_TRUE(scanner->start(m_root.string()));
    ASSERT_TRUE(scantest::eventually([&] { return !recorder.records().empty(); }));
    scanner->stop();
    const auto afterStop = recorder.records().size();
    EXPECT_LT(afterStop, 28u * 6u * 50u);
    EXPECT_FALSE(scanner->isScanning());
    EXPECT_TRUE(scanner->isStopRequested());
    scanner.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(recorder.records().size(), afterStop);
}
