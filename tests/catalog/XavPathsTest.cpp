/*
 * Table-driven checks of the path helpers for recording folders. They cover cutting an absolute
 * path down to the part below a root, and parsing a relative path into line, day and
 * recording-file parts in the standard or Pellux layout. They also cover counting path parts and
 * recognising recording files by their extension. Each parameterised case carries its input and
 * the exact expected result; an absent optional, or an invalid QDate or QTime, means that part is
 * not expected.
 */
#include "XAV-paths.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One root-cutting case. An empty expected value means the path is not below the root, and the
// helper must return std::nullopt.
struct RelativeCase {
    std::string path;
    std::string root;
    std::optional<std::string> expected;
};

// googletest finds this through argument-dependent lookup, so a failing case is named by its path
// and root instead of a byte dump.
void PrintTo(const RelativeCase &c, std::ostream *os)
{
    *os << c.path << " under " << c.root;
}

class RelativePathTest : public ::testing::TestWithParam<RelativeCase> { };

TEST_P(RelativePathTest, CutsThePathAtTheRoot)
{
    const RelativeCase &c = GetParam();
    EXPECT_EQ(extractXAVRelativePathByRoot(c.path, c.root), c.expected);
}

// Doubled slashes after the root and a trailing slash on the root are both absorbed. A path equal
// to the root, with or without a trailing slash, comes back as ".". The root must match whole
// folder names, so a shorter path, or a folder that only starts with the root's text, is refused.
INSTANTIATE_TEST_SUITE_P(Layout, RelativePathTest,
    ::testing::Values(
        RelativeCase { "/rec/Line 1/20240131/101500ua.au", "/rec", "Line 1/20240131/101500ua.au" },
        RelativeCase { "/rec//Line 1/x.au", "/rec", "Line 1/x.au" },
        RelativeCase { "/rec/Line 1/x.au", "/rec/", "Line 1/x.au" }, RelativeCase { "/rec", "/rec", "." },
        RelativeCase { "/rec/", "/rec", "." },
        // Roots are compared exactly: case and spelling matter.
        RelativeCase { "/Rec/Line 1/x.au", "/rec", std::nullopt },
        RelativeCase { "/other/rec/x.au", "/rec", std::nullopt },
        // A longer folder name is not below the root.
        RelativeCase { "/recordings/x.au", "/rec", std::nullopt },
        RelativeCase { "/re", "/rec", std::nullopt },
        // Paths are bytes: different invalid UTF-8 bytes are different folders.
        RelativeCase { "\xfe/x.au", "\xff", std::nullopt },
        RelativeCase { "/rec\xfe/x.au", "/rec\xff", std::nullopt },
        RelativeCase { "/rec\xff/x.au", "/rec\xff", "x.au" }));

// The QString overload is expected to cut the same way, and to return an empty optional for a path
// outside the root.
TEST(RelativePathTest, QStringVariantAgrees)
{
    EXPECT_EQ(extractXAVRelativePathByRoot(QStringLiteral("/rec/a/b.au"), QStringLiteral("/rec")),
        std::optional<QString>(QStringLiteral("a/b.au")));
    EXPECT_FALSE(extractXAVRelativePathByRoot(QStringLiteral("/x/a/b.au"), QStringLiteral("/rec")));
}

// The optional fields default to empty, so a case simply leaves out whatever the parsed path is
// expected not to carry.
struct ParseCase {
    std::string path;
    bool isFolder;
    bool pellux;
    bool valid;
    std::optional<std::string> line = std::nullopt;
    QDate date = {};
    QTime time = {};
};

void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.path << (c.isFolder ? " folder" : " file") << (c.pellux ? " pellux" : "");
}

class ParseLayoutTest : public ::testing::TestWithParam<ParseCase> { };

TEST_P(ParseLayoutTest, ReadsLineDateAndTime)
{
    const ParseCase &c = GetParam();
    const auto parsed = parseLayoutPath(c.path, c.isFolder, c.pellux);
    // A mismatch in validity ends the case here, since the checks below would dereference an empty
    // result.
    ASSERT_EQ(parsed.has_value(), c.valid) << c.path;
    if (!parsed)
        return;
    EXPECT_EQ(parsed->relativePath, c.path);
    EXPECT_EQ(parsed->layout, c.pellux ? XAVLayout::pellux : XAVLayout::standard);
    EXPECT_EQ(parsed->line, c.line);
    // A missing date or time is compared as the invalid default value, so cases that give none
    // assert that the parser found none.
    EXPECT_EQ(parsed->date.value_or(QDate()), c.date);
    EXPECT_EQ(parsed->time ? parsed->time->time : QTime(), c.time);
}

const QDate kJan31(2024, 1, 31);

// For a folder, "." and "./" stand for the root in either layout, but "." is never a file. In the
// standard layout the parts are line, eight-digit day and file, and the day and time must be real
// calendar values. In the Pellux layout there is no line part, so a line-named first folder is
// refused.
INSTANTIATE_TEST_SUITE_P(Layout, ParseLayoutTest,
    ::testing::Values(ParseCase { ".", true, false, true }, ParseCase { "./", true, true, true },
        ParseCase { ".", false, false, false }, ParseCase { "Line 1", true, false, true, "Line 1" },
        ParseCase { "Line 1/20240131", true, false, true, "Line 1", kJan31 },
        ParseCase { "Line 1/20241301", true, false, false }, // month 13
        ParseCase { "Line 1/20240230", true, false, false }, // no such day
        ParseCase { "Line 1/2024013", true, false, false }, // seven characters
        ParseCase { "Line 1/20240131/101500ua.au", false, false, true, "Line 1", kJan31, QTime(10, 15) },
        ParseCase { "Line 1/20240131/101500UA.AU", false, false, true, "Line 1", kJan31, QTime(10, 15) },
        ParseCase { "Line 1/20240131/101500sb.au", false, false, true, "Line 1", kJan31, QTime(10, 15) },
        ParseCase { "Line 1/20240131/256000ua.au", false, false, false }, // hour 25
        ParseCase { "Line 1/20240131/106000ua.au", false, false, false }, // minute 60
        ParseCase { "Line 1/20240131/101500xa.au", false, false, false }, // x is no kind
        ParseCase { "Line 1/20240131/101500u1.au", false, false, false }, // 1 is no letter
        ParseCase { "Line 1/20240131/10150xua.au", false, false, false },
        ParseCase { "Line 1/20240131/101500ua.wa", false, false, false },
        ParseCase { "Line 1/20240131/101500.au", false, false, true, "Line 1", kJan31, QTime(10, 15) },
        ParseCase { "Line 1/20240131/1015a0.au", false, false, false },
        // Other lengths are not checked for their form; "1015.au" reads 10:15:00.
        ParseCase { "Line 1/20240131/1015.au", false, false, true, "Line 1", kJan31, QTime(10, 15) },
        ParseCase { "Line 1/20240131/99.au", false, false, false },
        ParseCase { "Line 1/20240131", false, false, false }, // a file needs three parts
        ParseCase { "Line 1/20240131/101500.au/x", true, false, false },
        ParseCase { "a/Line 1/20240131/101500.au", false, false, false },
        ParseCase { "20240131/101500.au", false, true, true, std::nullopt, kJan31, QTime(10, 15) },
        ParseCase { "20240131", true, true, true, std::nullopt, kJan31 },
        ParseCase { "Line 1", true, true, false }, // Pellux has no line folders
        ParseCase { "Line 1/20240131/101500.au", false, true, false }));

TEST(ParseLayoutTest, KeepsTheFileName)
{
    const auto parsed = parseLayoutPath("L/20240131/235959dz.au", false, false);
    ASSERT_TRUE(parsed && parsed->time);
    EXPECT_EQ(parsed->time->fileName, "235959dz.au");
    EXPECT_EQ(parsed->time->time, QTime(23, 59, 59));
}

// Parts are counted by separators, so the empty part between two slashes counts, and "." counts as
// none.
TEST(PathDepthTest, CountsParts)
{
    EXPECT_EQ(pathDepth("."), 0);
    EXPECT_EQ(pathDepth("Line 1"), 1);
    EXPECT_EQ(pathDepth("Line 1/20240131"), 2);
    EXPECT_EQ(pathDepth("Line 1//20240131"), 3);
    EXPECT_EQ(pathDepth("a/b/c/d"), 4);
}

// Only the final extension counts, in any letter case; an extension on a folder part does not make
// the path a recording file.
TEST(IsRecordingFileTest, LooksAtTheLastExtension)
{
    EXPECT_TRUE(isRecordingFile("a/b/101500ua.au"));
    EXPECT_TRUE(isRecordingFile("a/b/101500ua.AU"));
    EXPECT_TRUE(isRecordingFile("x.tar.au"));
    EXPECT_FALSE(isRecordingFile("a/b/101500ua.au.bak"));
    EXPECT_FALSE(isRecordingFile("a.au/readme"));
    EXPECT_FALSE(isRecordingFile("a/b/noext"));
    EXPECT_FALSE(isRecordingFile(""));
}

} // namespace
