/*
 * Tests the detector's configuration files. DtmfSettings and the CID length are read from and
 * written to the [system] section of ini files, and missing keys take defaults. Range checks name
 * the key, writes keep the rest of the file, and a backup is written from an existing logger file.
 * File paths lie under /etc or in the per-user data folder. Most tests write a file into a
 * TempDir, run one function, and compare the settings or the file's exact text.
 */
#include "DetectorConfigFiles.h"
#include "ConfigurationExceptions.h"
#include "FileText.h"
#include "LexicalCast.h"
#include "TempDir.h"
#include "file_error.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStandardPaths>

#include <functional>
#include <utility>

namespace {

class DetectorFilesTest : public ::testing::Test {
protected:
    testsupport::TempDir m_dir;
    std::filesystem::path m_path = m_dir / "DTMF.ini";
};

// Default-constructed settings, the values that missing keys fall back to.
const DtmfSettings kDefaults;

DtmfSettings custom()
{
    // Every scalar differs from its default, so a round trip that loses any key shows up. All of
    // them are exact in binary, so they are written back as typed.
    DtmfSettings s;
    s.chunkSize = 160;
    s.step = 80;
    s.threshold = 0.25f;
    s.minToneLength = 240;
    s.digitRelativeThreshold = 0.75f;
    s.interdigitDelay = 2.5f;
    s.analysisInterval = 12.0f;
    return s;
}

TEST(DtmfSettingsDefaults, MatchTheDetectorTable)
{
    EXPECT_EQ(kDefaults.analysisInterval, 30.0f);
    EXPECT_EQ(kDefaults.interdigitDelay, 5.0f);
    EXPECT_EQ(kDefaults.digitRelativeThreshold, 0.5f);
    EXPECT_EQ(kDefaults.minToneLength, 200);
    EXPECT_EQ(kDefaults.threshold, 0.3f);
    EXPECT_EQ(kDefaults.step, 200);
    EXPECT_EQ(kDefaults.chunkSize, 200);
    // The standard DTMF row and column tone frequencies, in hertz.
    EXPECT_EQ(kDefaults.rowFrequencies, (std::array<float, 4> { 697, 770, 852, 941 }));
    EXPECT_EQ(kDefaults.columnFrequencies, (std::array<float, 4> { 1209, 1336, 1477, 1633 }));
}

TEST_F(DetectorFilesTest, MissingDtmfFileIsCreatedWithTheSystemSection)
{
    // A missing file is created with only the section header, ending in a plain line feed.
    EXPECT_EQ(readDtmfSettings(m_path), kDefaults);
    EXPECT_EQ(readFile(m_path), "[system]\n");
}

TEST_F(DetectorFilesTest, EmptyFileReadsAsDefaults)
{
    writeFile(m_path, "");
    EXPECT_EQ(readDtmfSettings(m_path), kDefaults);
    // An empty file has no [system] section, so every value takes its default, 12.0 for the CID
    // length.
    EXPECT_EQ(readCidLength(m_path), 12.0f);
    EXPECT_EQ(readFile(m_path), "") << "reading never writes an existing file";
}

struct ReadCase {
    const char *name;
    const char *text;
    DtmfSettings expected;
};

DtmfSettings withStep(int step)
{
    // Default settings with only step changed; withThreshold does the same for threshold.
    DtmfSettings s;
    s.step = step;
    return s;
}

DtmfSettings withThreshold(float threshold)
{
    DtmfSettings s;
    s.threshold = threshold;
    return s;
}

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReadDtmfTest : public DetectorFilesTest, public ::testing::WithParamInterface<ReadCase> { };

TEST_P(ReadDtmfTest, Values)
{
    writeFile(m_path, GetParam().text);
    EXPECT_EQ(readDtmfSettings(m_path), GetParam().expected);
}

// Only [system] is read, so in OtherSectionsIgnored the DTMFStep=1 under [other] is skipped and 5
// wins. Without a [system] section, everything stays at its default.
INSTANTIATE_TEST_SUITE_P(Cases, ReadDtmfTest,
    ::testing::Values(ReadCase { "OneKeyCrLf", "[system]\r\nDTMFStep=300\r\n", withStep(300) },
        ReadCase { "CaseIgnored", "[SYSTEM]\ndtmfstep=300\n", withStep(300) },
        ReadCase { "TrailingBlanksAfterValue", "[system]\nDTMFThreshold=0.4   \n", withThreshold(0.4f) },
        ReadCase { "OtherSectionsIgnored", "[other]\nDTMFStep=1\n[system]\n; c\nDTMFStep=5\n", withStep(5) },
        ReadCase { "NoSystemSection", "[other]\nDTMFStep=1\n", DtmfSettings() },
        ReadCase { "AllKeys",
            "[system]\nDTMFChunkSize=160\nDTMFStep=80\nDTMFThreshold=0.25\nDTMFMinToneLength=240\n"
            "DTMFDigitRelativeThreshold=0.75\nDTMFInterdigitDelay=2.5\nDTMFAnalysisInterval=12\n",
            custom() }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DetectorFilesTest, MalformedValuesAndLinesFailTheRead)
{
    // Only trailing blanks are trimmed, so ' 0.4' keeps its leading space and fails the numeric
    // cast. 2.5 fails for the integer step, and a line without '=' fails during parsing.
    writeFile(m_path, "[system]\nDTMFThreshold= 0.4\n");
    EXPECT_THROW(readDtmfSettings(m_path), Configuration::bad_lexical_cast);
    writeFile(m_path, "[system]\nDTMFStep=2.5\n");
    EXPECT_THROW(readDtmfSettings(m_path), Configuration::bad_lexical_cast);
    writeFile(m_path, "[system]\nDTMFStep 300\n");
    EXPECT_THROW(readDtmfSettings(m_path), Configuration::SyntaxError);
}

TEST_F(DetectorFilesTest, ValuesOutsideTheirRangeAreRefusedNamingKeyAndRange)
{
    // Such values sized the detector's buffers and work (a minimum tone
    // length of 1e8 ended in bad_alloc minutes later).
    const struct {
        const char *line;
        const char *message;
    } cases[] = {
        { "DTMFMinToneLength=100000000", "DTMFMinToneLength=100000000 is out of range: allowed 0 to 9999" },
        { "DTMFChunkSize=10000", "DTMFChunkSize=10000 is out of range: allowed 0 to 9999" },
        { "dtmfstep=-1", "DTMFStep=-1 is out of range: allowed 4 to 9999" },
        // A block per sample or two costs more than ten times the default.
        { "DTMFStep=1", "DTMFStep=1 is out of range: allowed 4 to 9999" },
        { "DTMFStep=0", "DTMFStep=0 is out of range: allowed 4 to 9999" },
        { "DTMFThreshold=-0.5", "DTMFThreshold=-0.5 is out of range: allowed 0 to 9999" },
        { "DTMFDigitRelativeThreshold=nan", "DTMFDigitRelativeThreshold=nan is out of range: allowed 0 to 9999" },
        { "DTMFInterdigitDelay=1e30", "DTMFInterdigitDelay=1e30 is out of range: allowed 0 to 9999" },
        { "DTMFAnalysisInterval=inf", "DTMFAnalysisInterval=inf is out of range: allowed 0 to 99999" },
    };
    // The message gives the key in its canonical spelling even when the file writes dtmfstep,
    // quotes the value as written, and states the allowed range. nan and inf fall outside the
    // range.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        writeFile(m_path, std::string("[system]\n") + c.line + "\n");
        try {
            readDtmfSettings(m_path);
            ADD_FAILURE() << "accepted";
        } catch (const Configuration::ValueOutOfRangeError &e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    const auto cid = m_dir / "CID.ini";
    writeFile(cid, "[system]\nCIDLength=-3\n");
    // The CID length gets the same range check.
    EXPECT_THROW(readCidLength(cid), Configuration::ValueOutOfRangeError);

    // The ends of the ranges are allowed.
    writeFile(m_path,
        "[system]\nDTMFChunkSize=9999\nDTMFStep=4\nDTMFMinToneLength=9999\nDTMFThreshold=0\n"
        "DTMFAnalysisInterval=99999\n");
    // Both ends of each range are accepted: 9999, 4, 0 and 99999.
    const DtmfSettings read = readDtmfSettings(m_path);
    EXPECT_EQ(read.chunkSize, 9999);
    EXPECT_EQ(read.step, 4);
    EXPECT_EQ(read.minToneLength, 9999);
    EXPECT_EQ(read.analysisInterval, 99999.0f);
}

TEST_F(DetectorFilesTest, WritingTheDefaultsIntoANewFile)
{
    // Keys are written in a fixed order. 0.3f is not exact in binary, so it is written with nine
    // significant digits as 0.300000012, which still reads back as the same float.
    writeDtmfSettings(m_path, kDefaults);
    EXPECT_EQ(readFile(m_path),
        "[system]\r\nDTMFChunkSize=200\r\nDTMFStep=200\r\nDTMFThreshold=0.300000012\r\n"
        "DTMFMinToneLength=200\r\nDTMFDigitRelativeThreshold=0.5\r\n"
        "DTMFInterdigitDelay=5\r\nDTMFAnalysisInterval=30\r\n");
    EXPECT_EQ(readDtmfSettings(m_path), kDefaults);
}

TEST_F(DetectorFilesTest, WritingReplacesInPlaceAndKeepsEverythingElse)
{
    writeFile(m_path,
        "; logger file\r\n[Lines]\r\nL1=Desk\r\n[System]\r\n; tuned\r\n\r\ndtmfstep=300\r\n"
        "Volume=7\r\n[Tail]\r\nx=y\r\n");
    // [System] matches despite its case. dtmfstep keeps its place and spelling and takes the new
    // value, the other keys are appended after Volume=7 inside that section, and [Tail] is
    // untouched.
    writeDtmfSettings(m_path, custom());
    EXPECT_EQ(readFile(m_path),
        "; logger file\r\n[Lines]\r\nL1=Desk\r\n[System]\r\n; tuned\r\n\r\ndtmfstep=80\r\n"
        "Volume=7\r\nDTMFChunkSize=160\r\nDTMFThreshold=0.25\r\nDTMFMinToneLength=240\r\n"
        "DTMFDigitRelativeThreshold=0.75\r\nDTMFInterdigitDelay=2.5\r\n"
        "DTMFAnalysisInterval=12\r\n[Tail]\r\nx=y\r\n");
    EXPECT_EQ(readDtmfSettings(m_path), custom());
}

TEST_F(DetectorFilesTest, WritingIntoAMalformedFileChangesNothing)
{
    const std::string malformed = "[system]\nDTMFStep=300\n[broken\n";
    writeFile(m_path, malformed);
    // The unclosed [broken header fails the parse, and the file keeps its old bytes.
    EXPECT_THROW(writeDtmfSettings(m_path, custom()), Configuration::SyntaxError);
    EXPECT_EQ(readFile(m_path), malformed);
}

TEST_F(DetectorFilesTest, BackupHoldsTheOldSettingsBeforeTheNewOnesAreWritten)
{
    const auto logger = m_dir / "logger.ini";
    const auto backup = m_dir / "DTMF.ini.backup";
    writeFile(logger, "[system]\nDTMFStep=300\nDTMFThreshold=0.4\n");
    // The backup receives the logger file's current settings (step 300, threshold 0.4, the rest
    // default), and the logger file then gets the new ones.
    writeDtmfSettingsWithBackup(logger, backup, custom());

    DtmfSettings old;
    old.step = 300;
    old.threshold = 0.4f;
    EXPECT_EQ(readDtmfSettings(backup), old);
    EXPECT_EQ(readDtmfSettings(logger), custom());
}

TEST_F(DetectorFilesTest, FailedBackupLeavesTheTargetAlone)
{
    const auto logger = m_dir / "logger.ini";
    const std::string original = "[system]\nDTMFStep=300\n";
    writeFile(logger, original);
    // The backup's folder does not exist, so writing the backup throws file_error and the logger
    // file keeps its contents.
    EXPECT_THROW(writeDtmfSettingsWithBackup(logger, m_dir / "no-such-folder" / "DTMF.ini.backup", custom()),
        lowlevel_file::file_error);
    EXPECT_EQ(readFile(logger), original);
}

TEST_F(DetectorFilesTest, TheLoggersFileIsReadButNeverCreated)
{
    const auto logger = m_dir / "logger.ini";
    const auto backup = m_dir / "DTMF.ini.backup";
    try {
        // Unlike readDtmfSettings, this throws FileNotFoundError for a missing file instead of
        // creating it.
        readExistingDtmfSettings(logger);
        ADD_FAILURE() << "a missing file was read";
    } catch (const Configuration::FileNotFoundError &e) {
        EXPECT_EQ(e.what(), "File not found: " + logger.string());
    }
    // With no logger file there is nothing to back up, so the call throws and neither file exists
    // afterwards.
    EXPECT_THROW(writeDtmfSettingsWithBackup(logger, backup, custom()), Configuration::FileNotFoundError);
    EXPECT_FALSE(std::filesystem::exists(logger));
    EXPECT_FALSE(std::filesystem::exists(backup)) << "nothing is written when the backup has no source";

    writeFile(logger, "; logger\n[system]\nDTMFStep=300\n");
    EXPECT_EQ(readExistingDtmfSettings(logger), withStep(300));
    writeFile(logger, "");
    EXPECT_EQ(readExistingDtmfSettings(logger), kDefaults);
    EXPECT_EQ(readFile(logger), "") << "reading never writes";
}

TEST_F(DetectorFilesTest, CidLength)
{
    const auto cid = m_dir / "CID.ini";
    // A missing CID file reads as the default and, unlike the DTMF file, is not created.
    EXPECT_EQ(readCidLength(cid), kDefaultCidLength) << "a missing file reads as an empty one";
    EXPECT_FALSE(std::filesystem::exists(cid)) << "reading never creates the file";
    writeFile(cid, "[other]\nCIDLength=3\n");
    EXPECT_EQ(readCidLength(cid), 12.0f);
    writeFile(cid, "[System]\r\ncidlength=8.5\r\n");
    EXPECT_EQ(readCidLength(cid), 8.5f);
    writeFile(cid, "[system]\nCIDLength=eight\n");
    EXPECT_THROW(readCidLength(cid), Configuration::bad_lexical_cast);
}

TEST(LoggerConfigFilePath, NamesTheFilesInTheSystemConfigurationFolder)
{
    EXPECT_EQ(loggerConfigFilePath(LoggerIni), "/etc/logger.ini");
    EXPECT_EQ(loggerConfigFilePath(LoggerRes), "/etc/logger.res");
    EXPECT_EQ(loggerConfigFilePath(LoggerInf), "/etc/logger.inf");
    EXPECT_EQ(loggerConfigFilePath(RadioIni), "/etc/radio.ini");
    // -1 and 4 are cast to LoggerConfigFile to check that values other than the named ones are
    // refused with this exact message.
    for (int bad : { -1, 4 }) {
        try {
            loggerConfigFilePath(static_cast<LoggerConfigFile>(bad));
            ADD_FAILURE() << bad << " accepted";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "Invalid enum value for LoggerConfigFile");
        }
    }
}

/// A fresh account: the per-user data folder does not exist yet.
class FirstStartTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Test mode points QStandardPaths at a separate test area, and the process id in the
        // application name keeps runs that happen at the same time apart.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(
            QStringLiteral("utillib_configfile_tests-%1").arg(QCoreApplication::applicationPid()));
    }
    // Every test starts and ends without the data folder, as on a first start.
    void SetUp() override { removeDataFolder(); }
    void TearDown() override { removeDataFolder(); }

    static std::filesystem::path dataFolder()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation).toStdString();
    }

    static void removeDataFolder()
    {
        const std::filesystem::path folder = dataFolder();
        // Deletes nothing outside the test area. A failed ASSERT here only returns from this
        // helper, so remove_all is skipped.
        ASSERT_NE(folder.string().find(".qttest"), std::string::npos) << "not in test mode: " << folder;
        std::filesystem::remove_all(folder);
    }
};

TEST_F(FirstStartTest, DetectorFilesLieInTheLocalApplicationDataFolder)
{
    // All three detector files sit directly in the application's local data folder.
    EXPECT_EQ(cidConfigFilePath(), dataFolder() / "CID.ini");
    EXPECT_EQ(dtmfConfigFilePath(), dataFolder() / "DTMF.ini");
    EXPECT_EQ(dtmfBackupFilePath(), dataFolder() / "DTMF.ini.backup");
}

TEST_F(FirstStartTest, EachDetectorOperationWorksBeforeTheDataFolderExists)
{
    const std::pair<const char *, std::function<void()>> operations[] = {
        { "readCidLength", [] { EXPECT_EQ(readCidLength(cidConfigFilePath()), kDefaultCidLength); } },
        { "readDtmfSettings", [] { EXPECT_EQ(readDtmfSettings(dtmfConfigFilePath()), kDefaults); } },
        { "writeDtmfSettings",
            [] {
                writeDtmfSettings(dtmfConfigFilePath(), custom());
                EXPECT_EQ(readDtmfSettings(dtmfConfigFilePath()), custom());
            } },
    };
    // Each operation runs after the data folder is removed, so writeDtmfSettings has to create the
    // folder itself and the reads have to cope without it.
    for (const auto &[name, operation] : operations) {
        SCOPED_TRACE(name);
        removeDataFolder();
        ASSERT_FALSE(std::filesystem::exists(dataFolder()));
        EXPECT_NO_THROW(operation());
    }
}

} // namespace
