/*
 * Runs the scan and demo commands of the CLI binary named by TESSMAR_CLI as child processes and
 * checks their JSON-lines, CSV and exit-code output. The ScanDemoCommands fixture has the demo
 * command write one folder of 60 recordings once per suite, and its tests scan that folder in both
 * modes and with filters. The ScanCommand tests build small folders with XavFixture instead. Some
 * of them run a second thread that plays the logger, adding or growing a recording while the scan
 * is running. The scan helper requires exit code 0 and turns stdout into one JSON object per line.
 */
#include "JsonLinesParse.h"
#include "RunProcess.h"
#include "TempDir.h"
#include "XavFixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

using testsupport::runProcess;

namespace {

namespace fs = std::filesystem;

// Keys each record by its "path" value. A later record with the same path replaces the earlier
// one, so the map comes out smaller than the input whenever a path was printed twice.
std::map<QString, QJsonObject> byPath(const std::vector<QJsonObject> &records)
{
    std::map<QString, QJsonObject> out;
    for (const auto &r : records)
        out[r.value("path").toString()] = r;
    return out;
}

// Puts "scan" and the given options in front of the call. The exit code is checked with EXPECT
// rather than ASSERT, so a failure is reported with stderr and the test goes on with whatever
// stdout held.
std::vector<QJsonObject> scan(const std::vector<std::string> &args)
{
    std::vector<std::string> argv{TESSMAR_CLI, "scan"};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto r = runProcess(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return parseJsonLines(r.out);
}

/// One demo folder for the whole suite: writing it is the slow part.
class ScanDemoCommands : public ::testing::Test {
protected:
    // Builds the one folder the fixture tests share. The ASSERTs stop setup if the command fails
    // or prints more than one summary line. The recording count of 60 and the in-progress count of
    // 2 are the numbers that later tests compare against.
    static void SetUpTestSuite()
    {
        s_dir = new testsupport::TempDir;
        const auto r = runProcess({TESSMAR_CLI, "demo", root(), "--calls", "60", "--lines", "3", "--days", "4",
                                   "--seed", "11"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto summary = parseJsonLines(r.out);
        ASSERT_EQ(summary.size(), 1u);
        EXPECT_EQ(summary[0].value("recordings").toInt(), 60);
        EXPECT_EQ(summary[0].value("inProgress").toInt(), 2);
    }
    // Deletes the shared TempDir and clears the pointer, so root() cannot be used after the suite
    // ends.
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // The demo writes into a "LOGGER AUDIO" subfolder. The name has a space, which is why it is
    // always passed as one argv element.
    static std::string root() { return (s_dir->path() / "LOGGER AUDIO").string(); }

    static inline testsupport::TempDir *s_dir = nullptr;
};

} // namespace

TEST_F(ScanDemoCommands, BothModesFindTheSameRecordingsWithTheSameContents)
{
    // Without --mode, records carry a catalogPath ending in /catalog.xml; with "--mode file", the
    // records come from the recording files themselves.
    const auto xml = byPath(scan({root()}));
    const auto file = byPath(scan({"--mode", "file", root()}));
    ASSERT_EQ(xml.size(), 60u);
    ASSERT_EQ(file.size(), 60u);
    int inProgress = 0;
    for (const auto &[path, x] : xml) {
        // Every catalog record must have a file-mode record with the same path. The listed keys
        // must then match exactly, while length, catalogPath and lineNumber are checked on their
        // own below.
        ASSERT_TRUE(file.contains(path)) << path.toStdString();
        const QJsonObject &f = file.at(path);
        for (const char *key : {"lineName", "start", "direction", "number", "cidName", "dtmf", "cid", "notes",
                                "inProgress"})
            EXPECT_EQ(x.value(key), f.value(key)) << key << " of " << path.toStdString();
        // The catalog knows no length while the logger writes; the file has its bytes so far.
        if (x.value("inProgress").toBool()) {
            ++inProgress;
            EXPECT_EQ(x.value("length").toInt(), -1);
        } else {
            EXPECT_EQ(x.value("length"), f.value("length"));
        }
        // Only catalog-mode records name a catalog file and a line number; file mode leaves
        // catalogPath empty and lineNumber at -1.
        EXPECT_TRUE(x.value("catalogPath").toString().endsWith("/catalog.xml"));
        EXPECT_EQ(f.value("catalogPath").toString(), "");
        EXPECT_EQ(f.value("lineNumber").toInt(), -1);
        EXPECT_EQ(x.value("lineNumber").toInt(), x.value("lineName").toString().mid(5).toInt());
    }
    // This must match the inProgress count that the demo summary reported in setup.
    EXPECT_EQ(inProgress, 2);
}

TEST_F(ScanDemoCommands, FilterOptionsNarrowTheList)
{
    const auto all = scan({root()});
    // "start" has the form "yyyy-MM-dd HH:mm:ss", so left(10) keeps just the day, e.g. "2024-01-10
    // 11:15:00" gives "2024-01-10".
    const QString someDay = all.front().value("start").toString().left(10);
    const std::string day = someDay.toStdString();

    struct Case {
        std::vector<std::string> args;
        std::function<bool(const QJsonObject &)> expected;
    };
    // Each case pairs CLI filter options with a predicate over the unfiltered list. The scan must
    // return exactly the records the predicate accepts. The direction case also requires a known
    // length, which leaves out catalog records with length -1.
    const Case cases[] = {
        {{"--direction", "in"}, [](const QJsonObject &r) { return r.value("direction") == "in" && r.value("length").toInt() >= 0; }},
        {{"--date-from", day, "--date-to", day}, [&](const QJsonObject &r) { return r.value("start").toString().startsWith(someDay); }},
        {{"--lines", "line 2"}, [](const QJsonObject &r) { return r.value("lineName") == "Line 2"; }},
        {{"--time-from", "12:00", "--time-to", "13:00:00", "--each-day"},
         [](const QJsonObject &r) {
             // mid(11) keeps "HH:mm:ss". Because the times are zero-padded and fixed-width,
             // comparing them as strings orders them as times, and both ends count as inside.
             const QString t = r.value("start").toString().mid(11);
             return t >= "12:00:00" && t <= "13:00:00";
         }},
        {{"--content", "^[0-9]{3}555", "--regex", "--mode", "file"},
         [](const QJsonObject &r) { return QRegularExpression("^[0-9]{3}555").match(r.value("number").toString()).hasMatch() ||
                                           QRegularExpression("^[0-9]{3}555").match(r.value("cid").toString()).hasMatch() ||
                                           QRegularExpression("^[0-9]{3}555").match(r.value("dtmf").toString()).hasMatch(); }},
        {{"--min-length", "9"}, [](const QJsonObject &r) { return r.value("length").toInt() >= 9; }},
    };
    // The folder goes last, after the filter options.
    for (const auto &c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(root());
        const auto got = byPath(scan(args));
        std::size_t expected = 0;
        for (const auto &r : all) {
            if (c.expected(r)) {
                ++expected;
                EXPECT_TRUE(got.contains(r.value("path").toString())) << c.args[0] << " " << r.value("path").toString().toStdString();
            }
        }
        // The count check catches extra records that the per-record check above cannot see.
        EXPECT_EQ(got.size(), expected) << c.args[0];
        // Each filter must match at least one demo record, or the case would pass while testing
        // nothing.
        EXPECT_GT(expected, 0u) << c.args[0];
    }
}

TEST_F(ScanDemoCommands, CsvFormatIsTheExportWithAllColumns)
{
    // CSV output comes straight from stdout rather than through the JSON-lines helper.
    const auto r = runProcess({TESSMAR_CLI, "scan", "--format", "csv", root()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream in(r.out);
    std::string header;
    std::getline(in, header);
    // The header has eleven columns, each quoted, in this order; the later CSV test finds values
    // by that order.
    EXPECT_EQ(header, "\"Date\",\"Time\",\"Line\",\"Dir\",\"Duration\",\"Number\",\"DTMF\",\"CID\",\"CIDName\","
                      "\"Notes\",\"Path\"");
    int rows = 0;
    // Each getline after the header counts as one row. Notes that hold line breaks would add rows,
    // so exactly 60 rows means they stayed inside their field.
    for (std::string line; std::getline(in, line);)
        ++rows;
    EXPECT_EQ(rows, 60) << "notes with line breaks stay on one line";
}

TEST_F(ScanDemoCommands, DemoRefusesAFolderThatHoldsFiles)
{
    // A folder holding one file must make demo fail with exit code 1 and "not empty" on stderr.
    testsupport::TempDir dir;
    std::ofstream(dir / "keep.txt") << "precious";
    const auto r = runProcess({TESSMAR_CLI, "demo", dir.path().string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("not empty"), std::string::npos) << r.err;
    // The directory must still hold exactly one entry afterwards, so nothing was written next to
    // keep.txt.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ScanCommand, CsvKeepsRawValuesUnlessSpreadsheetSafe)
{
    testsupport::TempDir dir;
    // The recording sits directly in the temp folder, which is why the scans below use
    // --no-layout.
    const std::string file = (dir / "141516ua.au").string();
    testsupport::XavFixture()
        .value("CHANNEL", "Line 1")
        .value("DATE", "20240131")
        .value("TIME", "141516")
        .audio(std::vector<std::uint8_t>(800, 0x7f))
        .writeTo(file);
    // Writes values that begin with "=", "@" and "+", so the two CSV runs can be compared.
    const auto edit = runProcess({ TESSMAR_CLI, "edit", file, "--cid-name", "=HYPERLINK(\"http://x\")",
        "--number", "+1 (555) 123-4567", "--notes", "@SUM(A1)" });
    ASSERT_EQ(edit.exitCode, 0) << edit.err;
    // Runs a file-mode CSV scan of the folder, with --spreadsheet-safe added only when asked.
    const auto csv = [&](bool safe) {
        std::vector<std::string> args { TESSMAR_CLI, "scan", "--mode", "file", "--no-layout", "--format",
            "csv" };
        if (safe)
            args.push_back("--spreadsheet-safe");
        args.push_back(dir.path().string());
        const auto r = runProcess(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    const std::string raw = csv(false);
    // In header order the fields are Number, DTMF, CID, CIDName and Notes. DTMF and CID are empty,
    // and the quotes inside the formula are doubled by CSV quoting.
    EXPECT_NE(raw.find("\"+1 (555) 123-4567\",\"\",\"\",\"=HYPERLINK(\"\"http://x\"\")\",\"@SUM(A1)\""),
        std::string::npos)
        << raw;
    const std::string safe = csv(true);
    // With --spreadsheet-safe, the values starting with "=" and "@" gain a leading apostrophe. The
    // number starting with "+" is printed unchanged.
    EXPECT_NE(safe.find("\"+1 (555) 123-4567\",\"\",\"\",\"'=HYPERLINK(\"\"http://x\"\")\",\"'@SUM(A1)\""),
        std::string::npos)
        << safe;
}

TEST(ScanCommand, BadArgumentsExitTwoWithTheReason)
{
    testsupport::TempDir dir;
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each case pairs bad options with a piece of the expected stderr message.
    const Case cases[] = {
        {{"--date-from", "2024-02-01", "--date-to", "2024-01-01"}, "Invalid date range"},
        {{"--time-from", "17:00", "--time-to", "08:00", "--each-day"}, "Invalid time interval"},
        {{"--lines", ","}, "No lines selected"},
        {{"--date-from", "2024-02-01"}, "go together"},
        {{"--mode", "sql"}, "--mode"},
        {{"--date-from", "yesterday", "--date-to", "2024-01-01"}, "YYYY-MM-DD"},
        {{"--depth", "-1"}, "--depth"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> argv{TESSMAR_CLI, "scan"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.push_back(dir.path().string());
        const auto r = runProcess(argv);
        // A rejected argument must give exit code 2, the reason on stderr and nothing on stdout.
        EXPECT_EQ(r.exitCode, 2) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // A folder that does not exist is not an argument error: it gives exit code 1, not 2.
    const auto missing = runProcess({TESSMAR_CLI, "scan", (dir.path() / "nowhere").string()});
    EXPECT_EQ(missing.exitCode, 1);
}

TEST(ScanCommand, WatchReportsRecordingsThatArriveAfterTheWalk)
{
    testsupport::TempDir dir;
    // Uses the layout root/<line>/<yyyyMMdd>/<HHmmss>ua.au.
    const fs::path folder = dir.path() / "root" / "Line 1" / "20240110";
    fs::create_directories(folder);
    testsupport::XavFixture().value("CHANNEL", "Line 1").value("DATE", "20240110").value("TIME", "101500")
        .audio(8000, 0xFF).writeTo(folder / "101500ua.au");
    // Acts as the logger and adds a second recording 1.5 s after the scan starts, so it arrives
    // after the first walk has finished.
    std::thread logger([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        testsupport::XavFixture().value("CHANNEL", "Line 1").value("DATE", "20240110").value("TIME", "111500")
            .audio(8000, 0xFF).writeTo(dir.path() / "new.au");
        // The file is written outside the scanned root and then renamed in. It therefore appears
        // under the root complete, in one step.
        fs::rename(dir.path() / "new.au", folder / "111500ua.au");
    });
    // Blocks until the watching scan exits; the join afterwards waits for the thread in case the
    // scan ended first.
    const auto records = scan({"--mode", "file", "--watch", "4", (dir.path() / "root").string()});
    logger.join();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0].value("path").toString().endsWith("101500ua.au"));
    EXPECT_TRUE(records[1].value("path").toString().endsWith("111500ua.au"));
    // The start time comes from the header's DATE and TIME values, formatted as "yyyy-MM-dd
    // HH:mm:ss".
    EXPECT_EQ(records[1].value("start").toString(), "2024-01-10 11:15:00");
}

TEST(ScanCommand, WatchInCatalogModeReportsWhatTheLoggerWritesIntoItsCatalog)
{
    testsupport::TempDir dir;
    const fs::path catalog = dir.path() / "root" / "Line 1" / "20240110" / "catalog.xml";
    fs::create_directories(catalog.parent_path());
    // Builds one catalog entry whose file name, time and date point at a recording under the same
    // day folder.
    const auto entry = [](const std::string &time) {
        return "<file><hdr><xav_hdr><file_name>" + time + "ua.au</file_name><date>20240110</date><time>" + time
            + "</time><data_size>8000</data_size><sample_rate>8000</sample_rate></xav_hdr></hdr></file>\n";
    };
    // Rewrites the whole catalog each time, so the second write replaces the first instead of
    // adding to it.
    const auto write = [&](const std::string &entries) {
        std::ofstream(catalog) << "<?xml version=\"1.0\"?>\n<xav_catalog>\n" << entries << "</xav_catalog>\n";
    };
    write(entry("101500"));
    std::thread logger([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        write(entry("101500") + entry("111500"));
    });
    const auto records = scan({"--watch", "3", (dir.path() / "root").string()});
    logger.join();
    // More than two records are allowed, since the rewritten catalog still lists the first entry.
    // Only the first and last records are pinned.
    ASSERT_GE(records.size(), 2u);
    EXPECT_TRUE(records.front().value("path").toString().endsWith("101500ua.au"));
    EXPECT_TRUE(records.back().value("path").toString().endsWith("111500ua.au"));
    EXPECT_EQ(records.back().value("start").toString(), "2024-01-10 11:15:00");
}

TEST(ScanCommand, OneShotScanPrintsEachRecordingOnceWhileALoggerWritesOne)
{
    // Enough recordings that the walk is still under way while the logger
    // grows the live one and rewrites its header; only --watch repeats it.
    testsupport::TempDir dir;
    // Four lines with 100 recordings each, plus the live one, give the 401 records expected below.
    const fs::path root = dir.path() / "root";
    for (int line = 1; line <= 4; ++line) {
        const fs::path day = root / ("Line " + std::to_string(line)) / "20240110";
        fs::create_directories(day);
        for (int i = 0; i < 100; ++i) {
            char time[7];
            std::snprintf(time, sizeof time, "1%d%02d%02d", line, i / 60, i % 60);
            testsupport::XavFixture().value("CHANNEL", "Line").value("DATE", "20240110").value("TIME", time)
                .audio(800, 0xFF).writeTo(day / (std::string(time) + "ua.au"));
        }
    }
    // The name 090000 cannot clash with the generated names, which all begin with 1.
    const fs::path live = root / "Line 1" / "20240110" / "090000ua.au";
    // The size word is set to 0xFFFFFFFF, the value DemoFolderTest reads as a recording still in
    // progress. bytes() returns the header followed by the 800 audio bytes.
    const auto header = testsupport::XavFixture().value("CHANNEL", "Line 1").value("DATE", "20240110")
        .value("TIME", "090000").sizeWord(0xFFFFFFFFu).audio(800, 0xFF).bytes();
    std::ofstream(live, std::ios::binary)
        .write(reinterpret_cast<const char *>(header.data()), static_cast<std::streamsize>(header.size()));
    std::atomic<bool> done { false };
    std::thread logger([&] {
        // Opening with in|out keeps the existing bytes, where plain out would truncate the file.
        std::fstream out(live, std::ios::binary | std::ios::in | std::ios::out);
        const std::vector<char> audio(160, '\xFF');
        while (!done) {
            // Each pass appends 160 audio bytes at the end, then rewrites only the leading
            // header.size() - 800 bytes, leaving out the 800 audio bytes added by audio(800, ...).
            out.seekp(0, std::ios::end);
            out.write(audio.data(), static_cast<std::streamsize>(audio.size()));
            out.seekp(0);
            out.write(reinterpret_cast<const char *>(header.data()), static_cast<std::streamsize>(header.size() - 800));
            out.flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // A one-shot scan with no --watch, made while the thread keeps changing the live file.
    const auto records = scan({"--mode", "file", root.string()});
    // Stops the logger only after the scan has exited, so the file changes during the whole walk.
    done = true;
    logger.join();
    EXPECT_EQ(records.size(), 401u);
    const auto paths = byPath(records);
    // byPath collapses repeated paths, so equal sizes mean that no recording was printed twice.
    EXPECT_EQ(paths.size(), records.size()) << "a path printed twice";
    ASSERT_TRUE(paths.contains(QString::fromStdString(live.string())));
    // The live file keeps its in-progress size word throughout, so it must be reported as in
    // progress.
    EXPECT_TRUE(paths.at(QString::fromStdString(live.string())).value("inProgress").toBool());
}

TEST(ScanCommand, LineNameRuleAndFolderOptions)
{
    testsupport::TempDir dir;
    const fs::path root = dir.path() / "root";
    fs::create_directories(root / "Line 7" / "20240110");
    testsupport::XavFixture().value("CHANNEL", "Desk").value("DATE", "20240110").value("TIME", "101500")
        .audio(8000, 0xFF).writeTo(root / "Line 7" / "20240110" / "101500ua.au");
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> lineNames;
    };
    // Each case lists the line names expected in the output. An empty list means the file was not
    // found or was filtered out.
    const Case cases[] = {
        {{}, {"Desk"}},
        {{"--line-name", "never"}, {"Desk"}},
        {{"--line-name", "always"}, {"Line 7"}},
        {{"--no-layout", "--depth", "2"}, {"Desk"}},
        {{"--no-layout", "--depth", "1"}, {}},
        {{"--pellux"}, {}},
        // The lines list tests the record's line name too, so it needs the folder's name here.
        {{"--lines", "Desk"}, {}},
        {{"--line-name", "always", "--lines", "LINE 7 "}, {"Line 7"}},
        {{"--line-name", "always", "--lines", "Line 1"}, {}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args{"--mode", "file"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(root.string());
        std::vector<std::string> names;
        for (const auto &r : scan(args))
            names.push_back(r.value("lineName").toString().toStdString());
        // The failure message names the first and last option of the case, or "defaults" when
        // there are none.
        EXPECT_EQ(names, c.lineNames) << (c.args.empty() ? "defaults" : c.args[0] + " " + c.args.back());
    }
}
