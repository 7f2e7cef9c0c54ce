/*
 * Tests finishedOutput::temporaryPath, which names the file that output is written to before it is
 * finished, and moveIntoPlace, which moves that file over the final name. Short names simply get a
 * suffix. Long names must keep the result within 255 bytes, stay in the same folder and stay
 * distinct for distinct targets. Each long case is also written and moved, so the generated name
 * must be usable on disk.
 */
#include "finishedOutput.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Writes and reads whole files as raw bytes, with no newline conversion.
void writeText(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(FinishedOutput, ShortNamesGetTheSuffix)
{
    EXPECT_EQ(finishedOutput::temporaryPath("/tmp/out/all.au"), fs::path("/tmp/out/all.au~xav"));
    EXPECT_EQ(finishedOutput::temporaryPath("all.au"), fs::path("all.au~xav"));
}

TEST(FinishedOutput, LongNamesStayWithinTheNameLimitAndApart)
{
    testsupport::TempDir dir;
    // "é" is two bytes: a cut must not split it.
    for (const std::size_t length : {250u, 251u, 252u, 255u}) {
        SCOPED_TRACE(length);
        // The stem, the two-byte accented letter and ".au" add up to `length` bytes, e.g. 245 + 2
        // + 3 = 250.
        const std::string stem(length - 5, 'x');
        const fs::path a = dir / (stem + "é.au");
        const fs::path b = dir / (stem + "è.au");
        ASSERT_EQ(a.filename().string().size(), length);
        const fs::path ta = finishedOutput::temporaryPath(a);
        const fs::path tb = finishedOutput::temporaryPath(b);
        EXPECT_EQ(ta.parent_path(), dir.path());
        // At 252 bytes, simply appending "~xav" would give 256, so the name has to be cut.
        EXPECT_LE(ta.filename().string().size(), 255u);
        // The two names differ only near the end, where a cut falls, yet their temporary names
        // must still differ.
        EXPECT_NE(ta, tb);
        EXPECT_NE(ta, a);
        writeText(ta, "complete");
        finishedOutput::moveIntoPlace(ta, a);
        EXPECT_EQ(readText(a), "complete");
        EXPECT_FALSE(fs::exists(ta));
    }
}

TEST(FinishedOutput, MoveReplacesTheOldFileAndFailsWithoutATemporaryOne)
{
    testsupport::TempDir dir;
    writeText(dir / "out.au", "old");
    writeText(dir / "out.au~xav", "new");
    finishedOutput::moveIntoPlace(dir / "out.au~xav", dir / "out.au");
    EXPECT_EQ(readText(dir / "out.au"), "new");
    // The first move consumed the temporary, so a second move throws and leaves the finished file
    // untouched.
    EXPECT_THROW(finishedOutput::moveIntoPlace(dir / "out.au~xav", dir / "out.au"), fs::filesystem_error);
    EXPECT_EQ(readText(dir / "out.au"), "new");
}
