/*
 * Tests RecordingInfo's defaults and adjustLineName; RecordingInfoBuilder, which gathers one
 * record between beginRecord and endRecord and hands it to a consumer whose answer endRecord
 * returns; the meta-type aliases and the hook run by registerTessmarMetaTypes; and LocalDateTime,
 * which reads and compares like a local QDateTime. The builder places each record beside the
 * catalog file set with setCatalogFile.
 */
#include "RecordingInfo.h"
#include "RecordingInfoBuilder.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <vector>

namespace {

TEST(RecordingInfoTest, DefaultRecordIsEmpty)
{
    const RecordingInfo r;
    EXPECT_TRUE(r.path.isEmpty());
    EXPECT_FALSE(r.start.isValid());
    // direction is an optional that is empty by default; lineNumber and length use -1 for unknown.
    EXPECT_FALSE(r.direction);
    EXPECT_EQ(r.lineNumber, -1);
    EXPECT_EQ(r.length, -1);
    EXPECT_FALSE(r.inProgress);
}

struct LineNameCase {
    const char *path;
    const char *lineName;
    bool inProgress;
    int mode;
    const char *expected;
};

void PrintTo(const LineNameCase &c, std::ostream *os)
{
    *os << c.path << " '" << c.lineName << "'" << (c.inProgress ? " in progress" : "") << " mode " << c.mode;
}

class AdjustLineNameTest : public ::testing::TestWithParam<LineNameCase> { };

TEST_P(AdjustLineNameTest, FollowsTheModeTable)
{
    const LineNameCase &c = GetParam();
    RecordingInfo r;
    r.path = QString::fromUtf8(c.path);
    r.lineName = QString::fromUtf8(c.lineName);
    r.inProgress = c.inProgress;
    // The mode is cast from an int, so an out-of-range value such as 7 can be passed.
    r.adjustLineName(static_cast<LineNameAdjustmentMode>(c.mode));
    EXPECT_EQ(r.lineName.toStdString(), c.expected);
}

constexpr const char *kFile = "/rec/Line 5/20240131/101500ua.au";

// An in-progress record takes the line folder under Never, IfNotSet and Always. Otherwise Never
// keeps the header name, IfNotSet fills only an empty one, and Always replaces it. Mode 7 changes
// nothing, even when in progress.
INSTANTIATE_TEST_SUITE_P(Modes, AdjustLineNameTest,
    ::testing::Values(LineNameCase { kFile, "Header", true, Never, "Line 5" },
        LineNameCase { kFile, "Header", true, IfNotSet, "Line 5" },
        LineNameCase { kFile, "Header", true, Always, "Line 5" },
        LineNameCase { kFile, "Header", false, Never, "Header" },
        LineNameCase { kFile, "", false, Never, "" },
        LineNameCase { kFile, "Header", false, IfNotSet, "Header" },
        LineNameCase { kFile, "", false, IfNotSet, "Line 5" },
        LineNameCase { kFile, "Header", false, Always, "Line 5" },
        LineNameCase { kFile, "Header", true, 7, "Header" },
        // Directly in a top folder: no grandparent folder with a name.
        LineNameCase { "/rec/101500ua.au", "Header", true, Always, "Header" },
        LineNameCase { "/101500ua.au", "", false, Always, "" },
        LineNameCase { "Line 2/20240131/101500ua.au", "", false, Always, "Line 2" }));

struct BuilderFixture : ::testing::Test {
    std::vector<RecordingInfoPtr> records;
    bool answer = true;
    // The consumer keeps each record and returns answer, which endRecord hands back to its caller.
    RecordingInfoBuilder builder { [this](RecordingInfoPtr r) {
        records.push_back(std::move(r));
        return answer;
    } };
};

TEST_F(BuilderFixture, BuildsRecordBesideTheCatalog)
{
    builder.setCatalogFile(QStringLiteral("/rec/Line 1/20240131/catalog.xml"));
    builder.beginRecord();
    builder.setFileName(QStringLiteral("C:/elsewhere/101500ua.au"));
    builder.setLineName(QStringLiteral("Line 1"));
    builder.setNumber(QStringLiteral("5551234"));
    builder.setDirection(incoming);
    builder.setLineNumber(3);
    builder.setNotes(QStringLiteral("n"));
    EXPECT_TRUE(builder.endRecord());

    ASSERT_EQ(records.size(), 1u);
    const RecordingInfo &r = *records[0];
    // The record's path is the catalog's folder joined with the last component of the given file
    // name; the "C:/elsewhere" part is dropped.
    EXPECT_EQ(r.path, QStringLiteral("/rec/Line 1/20240131/101500ua.au"));
    EXPECT_EQ(r.catalogPath, QStringLiteral("/rec/Line 1/20240131/catalog.xml"));
    EXPECT_EQ(r.number, QStringLiteral("5551234"));
    EXPECT_EQ(r.direction, incoming);
    EXPECT_EQ(r.lineNumber, 3);
    // No length was given: the logger is still writing it.
    EXPECT_TRUE(r.inProgress);
    // Without setLength, length stays at -1.
    EXPECT_EQ(r.length, -1);
}

TEST_F(BuilderFixture, KeepsOnlyTheLastComponentOfTheCatalogsFileName)
{
    // Loggers on Windows write their own folders with backslashes.
    const QString names[] = {
        QStringLiteral("101500ua.au"),
        QStringLiteral("C:/elsewhere/101500ua.au"),
        QStringLiteral("C:\\LOGGER AUDIO\\L1\\20240115\\101500ua.au"),
        QStringLiteral("\\\\server\\share/L1\\101500ua.au"),
    };
    builder.setCatalogFile(QStringLiteral("/rec/L1/20240115/catalog.xml"));
    for (const QString &name : names) {
        builder.beginRecord();
        builder.setFileName(name);
        builder.endRecord();
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back()->path.toStdString(), "/rec/L1/20240115/101500ua.au") << name.toStdString();
    }
}

TEST_F(BuilderFixture, LengthFinishesTheRecord)
{
    builder.beginRecord();
    builder.setLength(0);
    builder.endRecord();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FALSE(records[0]->inProgress);
    // A length of 0 is enough to mark the record finished.
    EXPECT_EQ(records[0]->length, 0);
}

TEST_F(BuilderFixture, IgnoresSettersOutsideARecordAndStartsFresh)
{
    // Setters outside beginRecord and endRecord are ignored, and each beginRecord starts from
    // defaults.
    builder.setNumber(QStringLiteral("before"));
    builder.beginRecord();
    builder.setNumber(QStringLiteral("first"));
    builder.setLineNumber(4);
    builder.endRecord();
    builder.setNumber(QStringLiteral("after"));
    builder.beginRecord();
    answer = false;
    // With answer set to false, the consumer's refusal comes back from endRecord; the record is
    // still handed over.
    EXPECT_FALSE(builder.endRecord());

    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->number, QStringLiteral("first"));
    EXPECT_TRUE(records[1]->number.isEmpty());
    EXPECT_EQ(records[1]->lineNumber, -1);
    // A record handed on is never changed afterwards.
    EXPECT_EQ(records[0]->number, QStringLiteral("first"));
}

TEST(RecordingInfoBuilderTest, EndRecordWithoutConsumerThrows)
{
    RecordingInfoBuilder builder;
    builder.beginRecord();
    // A default builder has an empty std::function for a consumer, and calling it throws
    // std::bad_function_call.
    EXPECT_THROW(builder.endRecord(), std::bad_function_call);
}

} // namespace

#include "CatalogMetaTypes.h"

#include <QMetaType>

namespace {

TEST(MetaTypesTest, AliasesNameTheTypesAndTheHookRunsInItsPlace)
{
    std::vector<std::string> order;
    // The hook runs once, inside registration and after the record types; its int result is not
    // checked here.
    registerTessmarMetaTypes([&] {
        order.push_back("analysis");
        // Runs after the record types are registered.
        EXPECT_EQ(QMetaType::fromName("recording_info"), QMetaType::fromType<RecordingInfo>());
        return 0;
    });
    EXPECT_EQ(order, std::vector<std::string> { "analysis" });
    EXPECT_EQ(QMetaType::fromName("recording_info"), QMetaType::fromType<RecordingInfo>());
    EXPECT_EQ(QMetaType::fromName("boost_shared_ptr_recordinginfo"), QMetaType::fromType<RecordingInfoPtr>());
    EXPECT_EQ(
        QMetaType::fromName("boost_optional_direction_t"), QMetaType::fromType<std::optional<direction_t>>());
    EXPECT_EQ(
        QMetaType::fromName("line_name_adjustment_mode"), QMetaType::fromType<LineNameAdjustmentMode>());
}

} // namespace

namespace {

// LocalDateTime converts, formats and does arithmetic like the local QDateTime it was built from,
// and compares with QDateTime in both directions.
TEST(LocalDateTimeTest, ReadsAndComparesLikeTheLocalQDateTime)
{
    const QDateTime a(QDate(2024, 1, 31), QTime(14, 15, 16));
    const QDateTime b(QDate(2024, 2, 1), QTime(0, 0, 0));
    const LocalDateTime la(a.date(), a.time());
    const LocalDateTime lb = b;
    EXPECT_EQ(la.toDateTime(), a);
    EXPECT_EQ(la, a);
    EXPECT_EQ(la.date(), a.date());
    EXPECT_EQ(la.time(), a.time());
    EXPECT_EQ(la.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), a.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    EXPECT_EQ(la.toMSecsSinceEpoch(), a.toMSecsSinceEpoch());
    EXPECT_EQ(la.msecsTo(b), a.msecsTo(b));
    EXPECT_EQ(la.addSecs(60), a.addSecs(60));
    EXPECT_TRUE(la < lb);
    EXPECT_TRUE(la < b);
    EXPECT_TRUE(a <= lb);
    EXPECT_FALSE(lb < la);
    // An earlier time of a later day is later; the same day compares by time.
    EXPECT_TRUE(LocalDateTime(QDate(2024, 1, 1), QTime(23, 0)) < LocalDateTime(QDate(2024, 1, 2), QTime(1, 0)));
    EXPECT_TRUE(LocalDateTime(QDate(2024, 1, 2), QTime(1, 0)) < LocalDateTime(QDate(2024, 1, 2), QTime(1, 0, 1)));
}

TEST(LocalDateTimeTest, InvalidValuesAreEqualAndComeFirst)
{
    const LocalDateTime none;
    const LocalDateTime badDay(QDate(2024, 2, 30), QTime(10, 0));
    const LocalDateTime badTime(QDate(2024, 2, 1), QTime(25, 0));
    const LocalDateTime valid(QDate(2024, 2, 1), QTime(10, 0));
    // An impossible day, an impossible time and the default all compare equal and sort before any
    // valid value.
    for (const auto &invalid : {none, badDay, badTime}) {
        EXPECT_FALSE(invalid.isValid());
        EXPECT_FALSE(invalid.toDateTime().isValid());
        EXPECT_FALSE(invalid.date().isValid());
        EXPECT_EQ(invalid, none);
        EXPECT_TRUE(invalid < valid);
    }
    EXPECT_EQ(LocalDateTime(QDateTime()), none);
}

TEST(LocalDateTimeTest, OrderKeysOrderAsTheValuesDo)
{
    const std::vector<LocalDateTime> values = {
        LocalDateTime(),
        LocalDateTime(QDate(1960, 5, 1), QTime(12, 0)), // before the epoch
        LocalDateTime(QDate(2024, 1, 1), QTime(23, 59, 59, 999)),
        LocalDateTime(QDate(2024, 1, 2), QTime(0, 0)), // across midnight
        LocalDateTime(QDate(2024, 1, 2), QTime(0, 0, 0, 1)),
        LocalDateTime(QDate(2024, 3, 1), QTime(0, 0)), // across a leap day
        LocalDateTime(QDate(9999, 12, 31), QTime(23, 59)),
    };
    // For every pair, including invalid, pre-epoch, millisecond steps across midnight, a leap day
    // and year 9999, orderKey compares the same way as the values, so sorting by the key gives the
    // values' order.
    for (const auto &a : values) {
        for (const auto &b : values)
            EXPECT_EQ(a.orderKey() <=> b.orderKey(), a <=> b) << a.toString().toStdString() << " / "
                                                            << b.toString().toStdString();
    }
}

} // namespace
