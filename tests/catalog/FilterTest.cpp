/*
 * Exercises DefaultRecordingsFilter through its two checks. accept judges a built record together
 * with its path relative to the scan root. acceptPath judges a relative path before any record is
 * read. Table-driven suites cover the time window, the line list, content search and folder depth,
 * and several tests switch the same filter into the folder-layout mode with setConfig to check
 * that the path check reaches the record check's verdict. Other tests cover validation messages,
 * when record content is needed, what goes into the cache, NullRecordingsFilter, and four threads
 * sharing one filter and one cache.
 */
#include "CatalogTestSupport.h"
#include "DefaultRecordingsFilter.h"
#include "NullRecordingsFilter.h"
#include "RecordingsCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <ostream>

namespace {

using catalogtest::record;
using Config = DefaultRecordingsFilter::Config;

// kFrom and kTo bound a three-day range, the 10th to the 12th inclusive, shared by the window,
// date, layout and validity tests.
const QDate kFrom(2024, 1, 10);
const QDate kTo(2024, 1, 12);

// Turns on both date and time filtering for days 10 to 12 and hours 08:00 to 17:00. eachDay
// chooses between the hours applying on every day of the range or only opening the first day and
// closing the last.
Config windowConfig(bool eachDay)
{
    Config c;
    c.enableDateFiltering = true;
    c.dateFrom = kFrom;
    c.dateTo = kTo;
    c.enableTimeFiltering = true;
    c.timeFrom = QTime(8, 0);
    c.timeTo = QTime(17, 0);
    c.applyTimeToEachDay = eachDay;
    return c;
}

struct WindowCase {
    bool eachDay;
    QDateTime start;
    bool accepted;
};

// gtest finds these PrintTo overloads by argument lookup and uses them to name a failing parameter
// case in its output.
void PrintTo(const WindowCase &c, std::ostream *os)
{
    *os << (c.eachDay ? "each day " : "start/end ") << c.start.toString(Qt::ISODate).toStdString();
}

class TimeWindowTest : public ::testing::TestWithParam<WindowCase> { };

TEST_P(TimeWindowTest, RecordAndPathAgree)
{
    const WindowCase &c = GetParam();
    DefaultRecordingsFilter filter(nullptr, windowConfig(c.eachDay));
    const std::string relative = "Line 1/" + c.start.date().toString(QStringLiteral("yyyyMMdd")).toStdString()
        + "/" + c.start.time().toString(QStringLiteral("HHmmss")).toStdString() + "ua.au";
    // record builds a RecordingInfo at "/rec/" plus the relative path with the given start; the
    // filter is handed both the record and the relative path.
    EXPECT_EQ(filter.accept(record("/rec/" + relative, c.start), relative), c.accepted);

    Config layout = windowConfig(c.eachDay);
    // In layout mode acceptPath reads the date and time from the folder and file names. Reusing
    // the same expectation makes the path route and the record route agree on every case.
    layout.xavStructureOnly = true;
    filter.setConfig(layout);
    EXPECT_EQ(filter.acceptPath(relative, false), c.accepted);
}

QDateTime at(int day, int h, int m, int s)
{
    return QDateTime(QDate(2024, 1, day), QTime(h, m, s));
}

// In start/end mode, 08:00:00 on the 10th is refused but 08:00:01 passes, while 17:00:00 on the
// 12th still passes, so only the opening bound is exclusive. Any hour of the middle day passes, as
// do 23:00 on the first day and midnight on the last. Each-day mode accepts both 08:00:00 and
// 17:00:00 on every day and refuses 07:59:59 and 17:00:01.
INSTANTIATE_TEST_SUITE_P(Filter, TimeWindowTest,
    ::testing::Values(
        // Start/end: opens after 08:00:00 on the first day, closes at 17:00:00 on the last.
        WindowCase { false, at(10, 8, 0, 0), false }, WindowCase { false, at(10, 8, 0, 1), true },
        WindowCase { false, at(10, 3, 0, 0), false }, WindowCase { false, at(10, 23, 0, 0), true },
        WindowCase { false, at(11, 3, 0, 0), true }, WindowCase { false, at(12, 17, 0, 0), true },
        WindowCase { false, at(12, 17, 0, 1), false }, WindowCase { false, at(12, 0, 0, 0), true },
        WindowCase { false, at(9, 12, 0, 0), false }, WindowCase { false, at(13, 12, 0, 0), false },
        // Each day: the window is inclusive at both ends, on every day of the range.
        WindowCase { true, at(10, 8, 0, 0), true }, WindowCase { true, at(11, 8, 0, 0), true },
        WindowCase { true, at(11, 17, 0, 0), true }, WindowCase { true, at(11, 17, 0, 1), false },
        WindowCase { true, at(11, 7, 59, 59), false }, WindowCase { true, at(13, 8, 0, 0), false }));

// With only dates set, the time of day plays no part: 00:00 on the 10th and 23:59:59 on the 12th
// pass, and 00:00 on the 13th fails.
TEST(FilterDateTest, DateRangeIsInclusive)
{
    Config c;
    c.enableDateFiltering = true;
    c.dateFrom = kFrom;
    c.dateTo = kTo;
    DefaultRecordingsFilter filter(nullptr, c);
    EXPECT_TRUE(filter.accept(record("/r/a.au", at(10, 0, 0, 0)), "a.au"));
    EXPECT_TRUE(filter.accept(record("/r/a.au", at(12, 23, 59, 59)), "a.au"));
    EXPECT_FALSE(filter.accept(record("/r/a.au", at(13, 0, 0, 0)), "a.au"));
}

struct LineCase {
    std::string selected;
    std::string name;
    bool matches;
};

void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << "'" << c.selected << "' vs '" << c.name << "'";
}

class LineTest : public ::testing::TestWithParam<LineCase> { };

TEST_P(LineTest, IgnoresCaseOfAsciiLettersAndBlanksAtTheEnds)
{
    const LineCase &c = GetParam();
    Config config;
    config.enableLinesList = true;
    // "Other" comes first, so a match has to be found anywhere in the list rather than only at its
    // first entry.
    config.selectedLines = { "Other", c.selected };
    DefaultRecordingsFilter filter(nullptr, config);
    EXPECT_EQ(filter.accept(record("/r/x.au", {},
                                [&](RecordingInfo &r) { r.lineName = QString::fromStdString(c.name); }),
                  "x.au"),
        c.matches);

    config.xavStructureOnly = true;
    filter.setConfig(config);
    // The path here is the line folder alone (isFolder is true), which layout mode compares with
    // the same list. An empty folder name never passes.
    EXPECT_EQ(filter.acceptPath(c.name, true), c.matches && !c.name.empty());
}

INSTANTIATE_TEST_SUITE_P(Filter, LineTest,
    ::testing::Values(LineCase { "Line 1", "Line 1", true }, LineCase { "Line 1", "LINE 1", true },
        LineCase { "Line 1", "line 1 ", true }, LineCase { " Line 1\t", "LINE 1", true },
        LineCase { "Line 1", "Line 10", false }, LineCase { "Line 1", "Line  1", false },
        LineCase { "Line 1", "", false },
        // Only A to Z change case.
        LineCase { "Ligne É", "ligne é", false }, LineCase { "Ligne É", "LIGNE É", true }));

TEST(LineTest, PelluxLayoutIgnoresTheList)
{
    Config config;
    config.enableLinesList = true;
    config.pelluxMode = true;
    config.selectedLines = { "Line 1" };
    DefaultRecordingsFilter filter(nullptr, config);
    EXPECT_TRUE(filter.accept(
        record("/r/x.au", {}, [](RecordingInfo &r) { r.lineName = QStringLiteral("Line 9"); }), "x.au"));
    config.xavStructureOnly = true;
    filter.setConfig(config);
    EXPECT_TRUE(filter.acceptPath("20240111/101500.au", false));
}

struct ContentCase {
    std::string content;
    bool regex;
    bool caseSensitive;
    bool matches;
};

void PrintTo(const ContentCase &c, std::ostream *os)
{
    *os << (c.regex ? "regex '" : "text '") << c.content << "'" << (c.caseSensitive ? " case" : "");
}

class ContentTest : public ::testing::TestWithParam<ContentCase> { };

// The record fills all five searched texts (number, notes, caller name, caller id and DTMF digits)
// so each case can hit a different one.
TEST_P(ContentTest, SearchesTheFiveTexts)
{
    const ContentCase &c = GetParam();
    Config config;
    config.enableContentFiltering = true;
    config.content = c.content;
    config.useRegex = c.regex;
    config.caseSensitive = c.caseSensitive;
    DefaultRecordingsFilter filter(nullptr, config);
    const auto r = record("/r/x.au", {}, [](RecordingInfo &info) {
        info.number = QStringLiteral("5551234");
        info.notes = QStringLiteral("55 first words\nCall Back");
        info.cidName = QStringLiteral("ACME Corp");
        info.cid = QStringLiteral("2125550199");
        info.dtmf = QStringLiteral("#42*");
    });
    EXPECT_EQ(filter.accept(r, "x.au"), c.matches);
}

// Plain text is a substring search that ignores case unless caseSensitive is set. An empty text or
// an empty pattern matches every record. An anchored pattern succeeds when any one text matches
// it, as "^212" does through the caller id alone and "corp$" does through the caller name.
INSTANTIATE_TEST_SUITE_P(Filter, ContentTest,
    ::testing::Values(ContentCase { "", false, false, true }, ContentCase { "acme", false, false, true },
        ContentCase { "acme", false, true, false }, ContentCase { "call back", false, false, true },
        ContentCase { "#42", false, false, true }, ContentCase { "nothing", false, false, false },
        ContentCase { "^55", true, false, true }, ContentCase { "^212", true, false, true },
        ContentCase { "^back", true, false, false }, ContentCase { "corp$", true, false, true },
        ContentCase { "corp$", true, true, false }, ContentCase { "5{3}1", true, false, true },
        ContentCase { "", true, false, true },
        // A pattern that does not compile matches nothing.
        ContentCase { "(55", true, false, false }, ContentCase { "[", true, false, false }));

// "^55" needs the digits at the very start of the notes; "x55" fails because the number is empty
// here and no other text starts with them.
TEST(ContentTest, RegexFindsNotesBeginningWithTheDigits)
{
    Config config;
    config.enableContentFiltering = true;
    config.content = "^55";
    config.useRegex = true;
    DefaultRecordingsFilter filter(nullptr, config);
    EXPECT_TRUE(filter.accept(
        record("/r/x.au", {}, [](RecordingInfo &r) { r.notes = QStringLiteral("55 called"); }), "x.au"));
    EXPECT_FALSE(filter.accept(
        record("/r/x.au", {}, [](RecordingInfo &r) { r.notes = QStringLiteral("x55"); }), "x.au"));
}

TEST(ContentTest, DirectionAndMinimumLength)
{
    Config config;
    config.enableContentFiltering = true;
    DefaultRecordingsFilter filter(nullptr, config);
    // Empty text and minimum 0: a finished recording passes, one of unknown length fails.
    EXPECT_TRUE(filter.accept(record("/r/x.au", {}, [](RecordingInfo &r) { r.length = 0; }), "x.au"));
    // A length of -1 marks an unknown length. It fails even a minimum of 0, while a length of 0
    // passes.
    EXPECT_FALSE(filter.accept(record("/r/x.au", {}, [](RecordingInfo &r) { r.length = -1; }), "x.au"));

    config.minLength = 30;
    config.direction = outgoing;
    // Direction and minimum length belong to the content tests: with outgoing required, a record
    // without a direction fails, and 29 seconds falls short of the 30-second minimum.
    filter.setConfig(config);
    EXPECT_TRUE(
        filter.accept(record("/r/x.au", {}, [](RecordingInfo &r) { r.direction = outgoing; }), "x.au"));
    EXPECT_FALSE(
        filter.accept(record("/r/x.au", {}, [](RecordingInfo &r) { r.direction = incoming; }), "x.au"));
    EXPECT_FALSE(filter.accept(record("/r/x.au"), "x.au")); // no direction
    EXPECT_FALSE(filter.accept(record("/r/x.au", {},
                                   [](RecordingInfo &r) {
                                       r.direction = outgoing;
                                       r.length = 29;
                                   }),
        "x.au"));
    // The switch turns the content tests off as a whole.
    config.enableContentFiltering = false;
    // With content filtering off, the unknown length that failed above passes.
    filter.setConfig(config);
    EXPECT_TRUE(filter.accept(record("/r/x.au", {}, [](RecordingInfo &r) { r.length = -1; }), "x.au"));
}

// Every .au file that accept examines goes into the cache, even when the record is refused.
TEST(FilterCacheTest, EveryExaminedRecordingFileIsCached)
{
    auto cache = std::make_shared<RecordingsCache>(100);
    Config config;
    config.enableContentFiltering = true;
    config.content = "never";
    DefaultRecordingsFilter filter(cache, config);
    // accept refuses all three records because no text contains "never"; only a.au may add a cache
    // entry.
    EXPECT_FALSE(filter.accept(record("/r/a.au"), "a.au"));
    EXPECT_FALSE(filter.accept(record("/r/b.wav"), "b.wav")); // no recording file: not even cached
    EXPECT_FALSE(filter.accept(record("/r/c.au"), "")); // outside the root
    // Only a.au reaches the cache: b.wav is not a recording file, and c.au has an empty relative
    // path.
    EXPECT_EQ(cache->size(), 1);
    EXPECT_TRUE(cache->snapshot().entries.contains(QStringLiteral("/r/a.au")));
}

struct PathCase {
    std::string path;
    bool isFolder;
    int depth;
    bool accepted;
};

void PrintTo(const PathCase &c, std::ostream *os)
{
    *os << c.path << (c.isFolder ? " folder" : " file") << " depth " << c.depth;
}

class PathWithoutLayoutTest : public ::testing::TestWithParam<PathCase> { };

// Without layout mode, acceptPath checks only folder depth and file extension.
TEST_P(PathWithoutLayoutTest, ChecksDepthAndExtension)
{
    const PathCase &c = GetParam();
    Config config;
    config.searchDepth = c.depth;
    DefaultRecordingsFilter filter(nullptr, config);
    EXPECT_EQ(filter.acceptPath(c.path, c.isFolder), c.accepted);
}

// Depth 0 means no limit, and depth 1 admits "a" but not "a/b". A file at "a/b/x.au" passes at
// depth 1, so files are not held to the depth. The extension matches in any case, and .txt is
// refused.
INSTANTIATE_TEST_SUITE_P(Filter, PathWithoutLayoutTest,
    ::testing::Values(PathCase { ".", true, 1, true }, PathCase { "a", true, 1, true },
        PathCase { "a/b", true, 1, false }, PathCase { "a/b/c/d/e", true, 0, true },
        PathCase { "a/b", true, 2, true }, PathCase { "a/b/x.au", false, 1, true },
        PathCase { "a/b/x.AU", false, 1, true }, PathCase { "a/x.txt", false, 0, false }));

// Layout mode expects a line folder, then a yyyyMMdd folder inside the date range, then a file.
// Nothing may lie below a file name, and a folder that does not parse as a date is refused.
TEST(PathWithLayoutTest, RefusesWhatTheLayoutCannotRead)
{
    Config config;
    config.xavStructureOnly = true;
    config.enableDateFiltering = true;
    config.dateFrom = kFrom;
    config.dateTo = kTo;
    DefaultRecordingsFilter filter(nullptr, config);
    EXPECT_TRUE(filter.acceptPath(".", true));
    EXPECT_TRUE(filter.acceptPath("Line 1", true));
    EXPECT_TRUE(filter.acceptPath("Line 1/20240111", true));
    EXPECT_FALSE(filter.acceptPath("Line 1/20240113", true));
    EXPECT_FALSE(filter.acceptPath("Line 1/notadate", true));
    // Per the test's expectations, a file named "101500xa.au" is refused while "101500.au" passes.
    EXPECT_FALSE(filter.acceptPath("Line 1/20240111/101500xa.au", false));
    EXPECT_TRUE(filter.acceptPath("Line 1/20240111/101500.au", false));
    EXPECT_FALSE(filter.acceptPath("Line 1/20240111/101500.au/deeper", true));
}

TEST(FilterValidityTest, MessagesInOrder)
{
    Config c;
    EXPECT_TRUE(DefaultRecordingsFilter::isValid(c));
    EXPECT_TRUE(DefaultRecordingsFilter::validationMessage(c).isEmpty());

    c.enableDateFiltering = true;
    c.dateFrom = kTo;
    c.dateTo = kFrom;
    c.enableTimeFiltering = true;
    c.applyTimeToEachDay = true;
    c.timeFrom = QTime(17, 0);
    c.timeTo = QTime(8, 0);
    c.enableLinesList = true;
    // The message has one line per problem in a fixed order (dates, then times, then lines), each
    // ending in a newline. The reversed each-day times are reported because every day's window
    // would be empty.
    EXPECT_EQ(DefaultRecordingsFilter::validationMessage(c),
        QStringLiteral("Invalid date range\nInvalid time interval\nNo lines selected\n"));
    DefaultRecordingsFilter filter(nullptr);
    // setConfig returns false for an invalid config, and isValid then reports false.
    EXPECT_FALSE(filter.setConfig(c));
    EXPECT_FALSE(filter.isValid());

    // Start/end times may run backwards across days; Pellux needs no lines.
    c.dateFrom = kFrom;
    c.dateTo = kTo;
    c.applyTimeToEachDay = false;
    c.pelluxMode = true;
    EXPECT_TRUE(filter.setConfig(c));
    // A valid config is stored as given and read back equal.
    EXPECT_EQ(filter.config(), c);
}

TEST(FilterContentNeedTest, LayoutOnlyNeedsContentForContentTests)
{
    Config c;
    DefaultRecordingsFilter filter(nullptr, c);
    // A default config needs the record content. Layout mode decides from the path alone unless
    // content filtering is on.
    EXPECT_TRUE(filter.needsRecordContent());
    c.xavStructureOnly = true;
    filter.setConfig(c);
    EXPECT_FALSE(filter.needsRecordContent());
    c.enableContentFiltering = true;
    filter.setConfig(c);
    EXPECT_TRUE(filter.needsRecordContent());
}

TEST(NullRecordingsFilterTest, AcceptsEverything)
{
    NullRecordingsFilter filter;
    // NullRecordingsFilter accepts every path and record, even an empty path or a .wav file, but
    // isValid still reports false.
    EXPECT_FALSE(filter.isValid());
    EXPECT_FALSE(filter.needsRecordContent());
    EXPECT_TRUE(filter.acceptPath("", false));
    EXPECT_TRUE(filter.accept(record("/x.wav"), ""));
}

} // namespace

#include <thread>

namespace {

// Four threads each check 500 paths and records through one filter and one cache.
TEST(FilterConcurrencyTest, ScanThreadsShareOneFilterAndCache)
{
    auto cache = std::make_shared<RecordingsCache>(100000);
    Config config;
    config.enableContentFiltering = true;
    config.useRegex = true;
    config.content = "^55";
    config.enableLinesList = true;
    config.selectedLines = { "Line 1" };
    DefaultRecordingsFilter filter(cache, config);

    // The counter is atomic because all four threads increment it.
    std::atomic<int> accepted = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop moves on before the thread reads it.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                const std::string name = "L/20240111/" + std::to_string(t) + "_" + std::to_string(i) + ".au";
                const auto r = record("/rec/" + name, {}, [i](RecordingInfo &info) {
                    // Odd i gives a number matching "^55" and even i one that does not, so 1000 of
                    // the 2000 records pass.
                    info.number = i % 2 ? QStringLiteral("5551234") : QStringLiteral("4441234");
                });
                if (filter.acceptPath(name, false) && filter.accept(r, name))
                    ++accepted;
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(accepted, 1000);
    // Every examined record is cached, so 2000 entries show that no insertion was lost between
    // threads. A capacity of 100000 keeps eviction out of the count.
    EXPECT_EQ(cache->size(), 2000);
}

} // namespace
