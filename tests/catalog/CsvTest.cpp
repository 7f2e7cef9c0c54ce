/*
 * Tests the CSV export pieces. durationText formats seconds as mm:ss, growing to hours and days.
 * spreadsheetSafeCell prefixes an apostrophe to values whose first character a spreadsheet would
 * read as a formula. escapeNotes turns line breaks into backslash sequences and doubles quotes.
 * ColumnListRecordingAdapter maps a RecordingInfo to cells for chosen columns in a fixed order.
 * writeCsv writes a quoted header and rows to a file path or a QIODevice. sample supplies one
 * record whose fields contain commas, quotes and line breaks.
 */
#include "CatalogTestSupport.h"
#include "ColumnListRecordingAdapter.h"
#include "CsvExport.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include <ostream>

namespace {

using catalogtest::record;

struct DurationCase {
    qint64 seconds;
    bool hours;
    const char *text;
};

// PrintTo lets gtest name a failing parameter case by its input rather than by raw bytes.
void PrintTo(const DurationCase &c, std::ostream *os)
{
    *os << c.seconds << (c.hours ? " with hours" : "");
}

class DurationTextTest : public ::testing::TestWithParam<DurationCase> { };

TEST_P(DurationTextTest, Formats)
{
    EXPECT_EQ(durationText(GetParam().seconds, GetParam().hours).toStdString(), GetParam().text);
}

// 3725 s is 1 h 2 min 5 s, giving 01:02:05. 90000 s is one day and one hour, printed as
// days:hours:minutes:seconds. hours=true forces an hour field even below an hour. A negative
// length gives an empty string.
INSTANTIATE_TEST_SUITE_P(Csv, DurationTextTest,
    ::testing::Values(DurationCase { 0, false, "00:00" }, DurationCase { 59, false, "00:59" },
        DurationCase { 75, false, "01:15" }, DurationCase { 3599, false, "59:59" },
        DurationCase { 3600, false, "01:00:00" }, DurationCase { 3725, false, "01:02:05" },
        DurationCase { 75, true, "00:01:15" }, DurationCase { 86399, false, "23:59:59" },
        DurationCase { 90000, false, "01:01:00:00" }, DurationCase { 100 * 86400 + 5, false, "100:00:00:05" },
        DurationCase { -1, false, "" }));

struct FormulaCase {
    const char *value;
    const char *safe;
};

void PrintTo(const FormulaCase &c, std::ostream *os)
{
    *os << '"' << c.value << '"';
}

class SpreadsheetSafeCellTest : public ::testing::TestWithParam<FormulaCase> { };

TEST_P(SpreadsheetSafeCellTest, PrefixesWhatASpreadsheetWouldRun)
{
    EXPECT_EQ(spreadsheetSafeCell(QString::fromUtf8(GetParam().value)).toStdString(), GetParam().safe);
}

// A leading =, +, -, @, tab or carriage return gets an apostrophe. A leading + or - stays bare
// only when the rest looks like a phone number, so a second + or a trailing letter still gets the
// prefix.
INSTANTIATE_TEST_SUITE_P(Csv, SpreadsheetSafeCellTest,
    ::testing::Values(
        FormulaCase { "=HYPERLINK(\"http://x\",\"call\")", "'=HYPERLINK(\"http://x\",\"call\")" },
        FormulaCase { "+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0" }, FormulaCase { "-2+3", "'-2+3" },
        FormulaCase { "@SUM(A1)|cmd", "'@SUM(A1)|cmd" }, FormulaCase { "\t=1", "'\t=1" },
        FormulaCase { "\r=1", "'\r=1" },
        // Plain phone numbers stay as they are.
        FormulaCase { "+1 (555) 123-4567", "+1 (555) 123-4567" }, FormulaCase { "-555-1234", "-555-1234" },
        FormulaCase { "++15551234", "'++15551234" }, FormulaCase { "+1 555 1234 x", "'+1 555 1234 x" },
        FormulaCase { "+", "'+" },
        // Only the first character counts.
        FormulaCase { "ACME = best", "ACME = best" }, FormulaCase { "5551234", "5551234" },
        FormulaCase { "", "" }));

TEST(EscapeNotesTest, EscapesBreaksAndDoublesQuotes)
{
    EXPECT_EQ(escapeNotes(QStringLiteral("Call \"Bob\"\nback\r\nsoon")),
        QStringLiteral("Call \"\"Bob\"\"\\nback\\r\\nsoon"));
    // Backslashes and commas pass through unchanged; only quotes and line breaks are escaped.
    EXPECT_EQ(escapeNotes(QStringLiteral("back\\slash, comma")), QStringLiteral("back\\slash, comma"));
}

RecordingInfoPtr sample()
{
    return record("/rec/Line 1/20240131/141516ua.au", QDateTime(QDate(2024, 1, 31), QTime(14, 15, 16)),
        [](RecordingInfo &r) {
            r.direction = incoming;
            r.length = 59;
            // The comma in number and the quotes in cidName and notes exercise quoting in the
            // adapter and writer tests.
            r.number = QStringLiteral("555,1234");
            r.dtmf = QStringLiteral("42#");
            r.cid = QStringLiteral("2125550199");
            r.cidName = QStringLiteral("\"ACME\"");
            r.notes = QStringLiteral("two\nlines \"quoted\"");
        });
}

TEST(ColumnListRecordingAdapterTest, AllColumnsInTheirOrder)
{
    // An empty column list means an empty header but every column in each row.
    const ColumnListRecordingAdapter all({});
    EXPECT_TRUE(all.header().isEmpty());
    // The CID name and notes come back with doubled quotes, and the 59-second length prints as
    // 00:59.
    EXPECT_EQ(all.row(*sample()),
        (QStringList { "01/31/2024", "14:15:16", "Line 1", "IN", "00:59", "555,1234", "42#", "2125550199",
            "\"\"ACME\"\"", "two\\nlines \"\"quoted\"\"", "/rec/Line 1/20240131/141516ua.au" }));

    RecordingInfo outgoingRecord = *sample();
    outgoingRecord.direction = outgoing;
    EXPECT_EQ(all.row(outgoingRecord).at(3), QStringLiteral("OUT"));
    outgoingRecord.direction.reset();
    // A direction that is not set gives an empty Dir cell.
    EXPECT_EQ(all.row(outgoingRecord).at(3), QString());
}

TEST(ColumnListRecordingAdapterTest, DatesAndTimesArePadded)
{
    const ColumnListRecordingAdapter dateTime({ QStringLiteral("Date"), QStringLiteral("Time") });
    RecordingInfo r;
    EXPECT_EQ(dateTime.row(r), (QStringList { QString(), QString() }));
    // Year 987 is zero-padded to four digits, and month, day and time fields to two.
    r.start = QDateTime(QDate(987, 2, 3), QTime(4, 5, 6));
    EXPECT_EQ(dateTime.row(r), (QStringList { "02/03/0987", "04:05:06" }));
    r.start = QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59));
    EXPECT_EQ(dateTime.row(r), (QStringList { "12/31/2024", "23:59:59" }));
}

TEST(ColumnListRecordingAdapterTest, ChosenColumnsKeepTheFixedOrder)
{
    const ColumnListRecordingAdapter some({ QStringLiteral("Path"), QStringLiteral("Date") });
    EXPECT_EQ(some.header(), (QStringList { "Path", "Date" }));
    // Columns come out in the adapter's fixed order, Date before Path, not in the order they were
    // requested.
    EXPECT_EQ(some.row(*sample()), (QStringList { "01/31/2024", "/rec/Line 1/20240131/141516ua.au" }));
}

TEST(WriteCsvTest, QuotesEveryValueAndEndsLinesWithLineFeeds)
{
    testsupport::TempDir dir;
    const QString path = QString::fromStdString((dir / "out.csv").string());
    const ColumnListRecordingAdapter adapter(ColumnListRecordingAdapter::allColumns());
    // writeCsv only wraps each cell in quotes; the doubled quotes in the output come from the
    // adapter. Every line, the last included, ends in a single line feed.
    ASSERT_TRUE(writeCsv(path, { sample() }, adapter));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(),
        "\"Date\",\"Time\",\"Line\",\"Dir\",\"Duration\",\"Number\",\"DTMF\",\"CID\",\"CIDName\",\"Notes\","
        "\"Path\"\n"
        "\"01/31/2024\",\"14:15:16\",\"Line 1\",\"IN\",\"00:59\",\"555,1234\",\"42#\",\"2125550199\","
        "\"\"\"ACME\"\"\",\"two\\nlines \"\"quoted\"\"\",\"/rec/Line 1/20240131/141516ua.au\"\n");
}

TEST(WriteCsvTest, SpreadsheetSafeCellsOnlyWhenAsked)
{
    auto r = sample();
    auto formula = std::make_shared<RecordingInfo>(*r);
    formula->cidName = QStringLiteral("=HYPERLINK(\"http://x\")");
    formula->number = QStringLiteral("+1 (555) 123-4567");
    const ColumnListRecordingAdapter adapter({ QStringLiteral("Number"), QStringLiteral("CIDName") });
    // Writes into an in-memory buffer so both cell modes can be compared without files.
    const auto written = [&](CsvCells cells) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(writeCsv(buffer, { formula }, adapter, cells));
        return buffer.data().toStdString();
    };
    EXPECT_EQ(written(CsvCells::raw),
        "\"Number\",\"CIDName\"\n\"+1 (555) 123-4567\",\"=HYPERLINK(\"\"http://x\"\")\"\n");
    // In spreadsheetSafe mode the formula-like CID name gets the apostrophe, while the phone-style
    // number stays bare.
    EXPECT_EQ(written(CsvCells::spreadsheetSafe),
        "\"Number\",\"CIDName\"\n\"+1 (555) 123-4567\",\"'=HYPERLINK(\"\"http://x\"\")\"\n");
}

TEST(WriteCsvTest, NoColumnsGiveAnEmptyHeaderAndFullRows)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeCsv(buffer, { sample(), sample() }, ColumnListRecordingAdapter({})));
    const QList<QByteArray> lines = buffer.data().split('\n');
    ASSERT_EQ(lines.size(), 4); // header, two rows, nothing after the last line feed
    // With no chosen columns the header line is empty, while each row still holds all columns.
    EXPECT_TRUE(lines[0].isEmpty());
    EXPECT_TRUE(lines[1].startsWith("\"01/31/2024\",\"14:15:16\""));
    EXPECT_TRUE(lines[3].isEmpty());
}

TEST(WriteCsvTest, FailsWhenTheFileCannotBeCreated)
{
    testsupport::TempDir dir;
    // The missing subfolder is not created, so writeCsv returns false and leaves no file behind.
    const QString path = QString::fromStdString((dir / "missing" / "out.csv").string());
    EXPECT_FALSE(writeCsv(path, { sample() }, ColumnListRecordingAdapter({})));
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
