/*
 * Tests C_ConfigFile, which opens an ini file in a TempDir for reading, or for reading and
 * writing. It parses the file into sections on opening unless told to skip, and writes it back
 * only on save. The tests cover missing and malformed files, saving with comments kept, cutting
 * off shorter contents, and the locks that let readers share while a writer keeps everyone else
 * out.
 */
#include "ConfigFile.h"
#include "ConfigurationExceptions.h"
#include "FileText.h"
#include "TempDir.h"
#include "file_error.h"
#include "temporarily_unavailable.h"

#include <gtest/gtest.h>

namespace {

class ConfigFileTest : public ::testing::Test {
protected:
    testsupport::TempDir m_dir;
    std::filesystem::path m_path = m_dir / "test.ini";
};

TEST_F(ConfigFileTest, MissingFileFailsForReadingAndIsCreatedForWriting)
{
    try {
        C_ConfigFile file(m_path, C_ConfigFile::ModeRead);
        FAIL() << "opened a missing file";
    } catch (const lowlevel_file::file_error &e) {
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
    }
    EXPECT_FALSE(std::filesystem::exists(m_path));

    {
        // ModeReadWrite creates the missing file instead, and the object starts with no sections.
        C_ConfigFile file(m_path, C_ConfigFile::ModeReadWrite);
        EXPECT_TRUE(file.sections().empty());
    }
    EXPECT_TRUE(std::filesystem::exists(m_path));
    EXPECT_EQ(readFile(m_path), "") << "closing does not save";
}

TEST_F(ConfigFileTest, UnknownModeIsRefused)
{
    EXPECT_THROW(C_ConfigFile(m_path, 2), std::invalid_argument);
}

TEST_F(ConfigFileTest, SaveKeepsCommentsBlankLinesAndUnknownKeys)
{
    writeFile(m_path,
        "# logger\n[System]\n; threshold tuned by hand\n\nDTMFStep=300\nOther = x \n[Lines]\nL1=Front "
        "desk\n");
    {
        C_ConfigFile file(m_path, C_ConfigFile::ModeReadWrite);
        // Lookup ignores case, so dtmfstep replaces DTMFStep=300 and keeps its spelling.
        // DTMFChunkSize is appended after Other, before [Lines], and Other's trailing blank is
        // trimmed on save.
        file.getSection("system").setValue("dtmfstep", "250");
        file.getSection("system").setValue("DTMFChunkSize", "180");
        file.save();
    }
    EXPECT_EQ(readFile(m_path),
        "# logger\r\n[System]\r\n; threshold tuned by hand\r\n\r\nDTMFStep=250\r\nOther= x\r\n"
        "DTMFChunkSize=180\r\n[Lines]\r\nL1=Front desk\r\n");
}

TEST_F(ConfigFileTest, SavingShorterContentsCutsOffTheRest)
{
    // The file shrinks by roughly 5000 of its about 45000 bytes, so save has to cut it to the new
    // length; a second save gives the same bytes.
    writeFile(m_path, "[s]\nk=" + std::string(5000, 'x') + "\n; " + std::string(40000, 'c') + "\n");
    {
        C_ConfigFile file(m_path, C_ConfigFile::ModeReadWrite);
        file.getSection("s").setValue("k", "short");
        file.save();
        file.save();
    }
    EXPECT_EQ(readFile(m_path), "[s]\r\nk=short\r\n; " + std::string(40000, 'c') + "\r\n");
}

TEST_F(ConfigFileTest, LoadReadsTheFileAgain)
{
    writeFile(m_path, "[s]\nk=1\n");
    C_ConfigFile file(m_path, C_ConfigFile::ModeReadWrite);
    file.getSection("s").setValue("k", "2");
    file.save();
    file.load();
    EXPECT_EQ(file.getSection("s").getValue("k"), "2");
}

TEST_F(ConfigFileTest, SkipLoadStartsEmpty)
{
    writeFile(m_path, "[s]\nk=1\n");
    // The fourth argument true skips the load in the constructor; load reads the file later.
    C_ConfigFile file(m_path, C_ConfigFile::ModeRead, true, true);
    EXPECT_TRUE(file.sections().empty());
    file.load();
    EXPECT_EQ(file.sections().size(), 1u);
}

TEST_F(ConfigFileTest, ReadOnlyFileCannotBeSaved)
{
    writeFile(m_path, "[s]\nk=1\n");
    C_ConfigFile file(m_path, C_ConfigFile::ModeRead);
    // In ModeRead the contents can still change in memory, but save throws logic_error and the
    // file stays as it was.
    file.getSection("s").setValue("k", "2");
    EXPECT_THROW(file.save(), std::logic_error);
    EXPECT_EQ(readFile(m_path), "[s]\nk=1\n");
}

TEST_F(ConfigFileTest, MalformedFileFailsToOpenAndStaysAsItWas)
{
    const std::string malformed = "[system]\r\nDTMFStep 300\r\n";
    writeFile(m_path, malformed);
    // The syntax error comes from loading in the constructor. The later open skips loading with
    // its fourth argument, so it only checks that the lock is free.
    EXPECT_THROW(C_ConfigFile(m_path, C_ConfigFile::ModeReadWrite), Configuration::SyntaxError);
    EXPECT_EQ(readFile(m_path), malformed);
    // The failed open released its lock.
    EXPECT_NO_THROW(C_ConfigFile(m_path, C_ConfigFile::ModeReadWrite, false, true));
}

TEST_F(ConfigFileTest, WriterExcludesOthersWhileItLivesReadersShare)
{
    writeFile(m_path, "[s]\n");
    {
        C_ConfigFile writer(m_path, C_ConfigFile::ModeReadWrite);
        // With the third argument false, an open that conflicts with a held lock throws
        // temporarily_unavailable; a live writer shuts out both readers and writers.
        EXPECT_THROW(
            C_ConfigFile(m_path, C_ConfigFile::ModeRead, false), lowlevel_file::temporarily_unavailable);
        EXPECT_THROW(
            C_ConfigFile(m_path, C_ConfigFile::ModeReadWrite, false), lowlevel_file::temporarily_unavailable);
    }
    // A live reader still lets further readers in but keeps a writer out.
    C_ConfigFile reader(m_path, C_ConfigFile::ModeRead);
    EXPECT_NO_THROW(C_ConfigFile(m_path, C_ConfigFile::ModeRead, false));
    EXPECT_THROW(
        C_ConfigFile(m_path, C_ConfigFile::ModeReadWrite, false), lowlevel_file::temporarily_unavailable);
}

} // namespace
