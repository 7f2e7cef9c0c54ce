/*
 * Checks how copyDestinationName and copyDestinationPath name a copy of a recording. The name
 * joins the source file's stem, the start date as digits and the line name with underscores, and
 * ends in ".au" or ".wav". The cases pin how empty, path-like and control-character line names are
 * rewritten, so that the result is a single name inside the destination folder.
 */
#include "CopyDestination.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Only the path, line and start are set; the time of day is fixed because only the date reaches
// the name.
RecordingInfo recording(const char *path, const char *line, QDate date)
{
    RecordingInfo r;
    r.path = QString::fromUtf8(path);
    r.lineName = QString::fromUtf8(line);
    r.start = QDateTime(date, QTime(14, 7, 9));
    return r;
}

// One line-name case: the line, whether the copy is WAV, and the name expected.
struct nameCase {
    const char *line;
    bool wav;
    const char *name;
};

} // namespace

TEST(CopyDestination, NameCarriesStemDateAndLine)
{
    const QDate day(2020, 3, 5);
    // An empty line gives "(No_Line)", "a/b" becomes "a_b" and a bare ".." becomes one underscore;
    // no expected name holds a slash or a ".." component.
    for (const nameCase &c : {nameCase {"Line01", false, "342341sa_20200305_Line01.au"},
             nameCase {"Line01", true, "342341sa_20200305_Line01.wav"},
             nameCase {"", false, "342341sa_20200305_(No_Line).au"},
             nameCase {"../../etc", false, "342341sa_20200305_____etc.au"},
             nameCase {"a/b", true, "342341sa_20200305_a_b.wav"}, nameCase {"..", false, "342341sa_20200305__.au"}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(copyDestinationName(recording("/rec/Line01/342341sa.au", c.line, day), c.wav).toStdString(),
            c.name);
    }
    // Only the last extension is dropped, so the stem stays "r.1"; the year 987 is written as
    // "987", giving a seven-digit date field.
    EXPECT_EQ(copyDestinationName(recording("/rec/x/r.1.au", "L", QDate(987, 1, 2)), false).toStdString(),
        "r.1_9870102_L.au");
}

TEST(CopyDestination, CraftedLineNamesStayInsideTheFolder)
{
    // Relative, absolute and doubled-dot line names must all land directly in /out.
    for (const char *line : {"../x", "../../../../tmp/evil", "/abs/olute", "..", "a/../../b", "....//"}) {
        SCOPED_TRACE(line);
        const std::filesystem::path dest
            = copyDestinationPath(QStringLiteral("/out"), recording("/r/1.au", line, QDate(2021, 1, 1)), false)
                  .toStdString();
        // lexically_normal resolves any ".." left in the path, so a name that climbed out of /out
        // would show another parent here.
        EXPECT_EQ(dest.lexically_normal().parent_path(), "/out");
        EXPECT_NE(dest.filename(), "..");
    }
}

TEST(CopyDestination, ControlCharactersFromTheRecordingBecomeUnderscores)
{
    // A line name or file name from a crafted header or share: newline, ESC, DEL.
    const RecordingInfo r
        = recording("/rec/L/x\n\x1b[31mred\x7f.au", "x\n\x1b[31mred\t\x01\x1f\x7f", QDate(2021, 1, 1));
    const std::string name = copyDestinationName(r, false).toStdString();
    // Newline, ESC, tab, 0x01, 0x1f and DEL each become one underscore while the printable
    // "[31mred" stays, in the file name's stem as in the line name.
    EXPECT_EQ(name, "x__[31mred__20210101_x__[31mred____.au");
    // Text outside ASCII is a name like any other.
    const RecordingInfo accented = recording("/r/caf\u00e9.au", "L\u00ednea", QDate(2021, 1, 1));
    // Characters outside ASCII pass through unchanged.
    EXPECT_EQ(copyDestinationName(accented, false).toStdString(), "caf\u00e9_20210101_L\u00ednea.au");
}

TEST(CopyDestination, PathJoinsTheFolder)
{
    const RecordingInfo r = recording("/r/1.au", "L", QDate(2021, 1, 1));
    // With no folder the bare name is returned; a trailing slash on the folder is not doubled.
    EXPECT_EQ(copyDestinationPath(QString(), r, false).toStdString(), "1_20210101_L.au");
    EXPECT_EQ(copyDestinationPath(QStringLiteral("/out/"), r, false).toStdString(), "/out/1_20210101_L.au");
    EXPECT_EQ(copyDestinationPath(QStringLiteral("/out"), r, true).toStdString(), "/out/1_20210101_L.wav");
}
