/*
 * Tests the Settings functions against a private settings file prepared by SettingsSandbox. A
 * table of KeyCase entries, built by the KEY macro, drives four parameterized checks per key:
 * defaults, file creation, round trips and repeated saves. Save activity is observed by counting
 * captured debug messages that start with "SAVE:". The file is also opened directly with QSettings
 * in INI format to inspect or alter what was stored. Further tests cover group isolation, outside
 * edits, type conversion, emptied lists, an unreadable file, the stock audio folder choice and
 * formatString patterns.
 */
#include "ProgramSettings.h"
#include "SettingsSandbox.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <functional>

namespace {

using SettingsTest = SettingsSandbox;

// The executable's own folder, found independently of the library.
QString executableFolder()
{
    // Resolves the /proc/self/exe link to the real binary path and drops the last segment. section
    // from 0 to -2 keeps every field but the file name, so the result has no trailing slash.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

// The installed data folder as seen from the executable's folder.
QString installedStockAudio()
{
    // TESSMAR_TEST_DATA_FROM_BIN is pasted between the two string literals at compile time.
    // cleanPath folds any .. segments it brings, so the result compares equal to a normalized
    // path.
    return QDir::cleanPath(executableFolder() + "/" TESSMAR_TEST_DATA_FROM_BIN "/timestamp");
}

// Mirrors the rule the StockAudio default must follow. A timestamp directory beside the executable
// wins when it exists; otherwise the installed data path is used.
QString expectedStockAudio()
{
    const QString beside = executableFolder() + "/timestamp";
    return QFileInfo(beside).isDir() ? beside : installedStockAudio();
}

// One settings key under test. group and key are the names as stored in the file. read and save
// wrap the typed accessors in QVariant so every type fits one table. expectedDefault is a
// function, so defaults such as the home path or the stock audio folder are computed when a test
// runs, not during static initialization.
struct KeyCase {
    const char *group;
    const char *key;
    std::function<QVariant()> read;
    std::function<void(const QVariant &)> save;
    std::function<QVariant()> expectedDefault;
    QVariant sample; // differs from the default
};

// gtest finds this overload by argument-dependent lookup in this namespace and uses it to name a
// parameter as group/key.
void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << c.group << "/" << c.key;
}

// Stringizes Group and Key for the file names and pastes them into the Settings::Group::readKey
// and saveKey calls, so a misspelt key fails to compile. Type converts both Default and Sample;
// for example, 0xFF000000u becomes quint32 and a character string becomes QString. An argument
// with a top-level comma, such as a braced list of several items, must be wrapped in parentheses.
#define KEY(Group, Key, Type, Default, Sample)                                                               \
    KeyCase                                                                                                  \
    {                                                                                                        \
#Group, #Key, [] { return QVariant::fromValue(Settings::Group::read##Key()); },                      \
            [](const QVariant &v) { Settings::Group::save##Key(v.value<Type>()); },                          \
                [] { return QVariant::fromValue(Type(Default)); }, QVariant::fromValue(Type(Sample))         \
    }

// Both commands serve as the TranscribeUtility default and sample, and together as the
// TranscribeUtilitiesList default.
const QString kAws = QStringLiteral("\"$APPDIR/transcribe-aws/transcribe-aws\" --profile default $AUFILE");
const QString kKaldi = QStringLiteral("\"$APPDIR/transcribe-au-kaldi/transcribe-au-kaldi\" $AUFILE");
// The explicit length 11 keeps the bytes after the embedded zero byte, so the byte-array keys are
// checked with content that a C string would cut short.
const QByteArray kBytes("\x01\x00geometry\xff", 11);
// An item with a comma and one with leading and trailing spaces check that list items survive the
// INI file unchanged.
const QStringList kList { "Line 1", "a,b", "  spaced  " };

// Position, OutputFile and OpenDestination appear in several groups. The per-key tests then check
// that each is stored only under its own group.
const KeyCase kKeys[] = {
    KEY(Preferences, RecordingsFolder, QString, QDir::homePath() + "/LOGGER AUDIO", "/rec"),
    KEY(Preferences, RecentFoldersList, QStringList, {}, kList),
    KEY(Preferences, FileMode, bool, false, true),
    KEY(Preferences, WatchAfterScan, bool, true, false),
    KEY(Preferences, TimeFormat24, bool, true, false),
    KEY(Preferences, Position, QByteArray, {}, kBytes),
    KEY(Preferences, WindowState, QByteArray, {}, kBytes),
    KEY(Preferences, PlayerSplitterState, QByteArray, {}, kBytes),
    KEY(Preferences, ColumnsState, QByteArray, {}, kBytes),
    KEY(Preferences, SortColumn, int, 0, 4),
    KEY(Preferences, SortAscending, bool, true, false),
    KEY(Preferences, TableSize, int, 1000, 640),
    KEY(Preferences, NotesSize, int, 50, 120),
    KEY(Preferences, AudioDeviceName, QString, "", "Null Output"),
    KEY(Preferences, LineNameAdjustment, int, 1, 2),
    KEY(Preferences, SoundEditor, QString, "", "/usr/bin/audacity"),
    KEY(Preferences, StockAudio, QString, expectedStockAudio(), "/srv/clips"),
    KEY(Preferences, OrganizationFile, QString, "", "/srv/org.au"),
    KEY(Preferences, WaveBackColor, quint32, 0xFF000000u, 0x80123456u),
    KEY(Preferences, WaveWaveformColor, quint32, 0xFF00FF00u, 0x80123456u),
    KEY(Preferences, WavePreviewColor, quint32, 0xFF008000u, 0x80123456u),
    KEY(Preferences, WaveAxisColor, quint32, 0xFF808080u, 0x80123456u),
    KEY(Preferences, WaveTicksColor, quint32, 0xFFA0A0A4u, 0x80123456u),
    KEY(Preferences, WaveTimelineColor, quint32, 0xFFFFFFFFu, 0x80123456u),
    KEY(Preferences, WaveTimelineBackColor, quint32, 0xFF404040u, 0x80123456u),
    KEY(Preferences, WavePositionMarkerColor, quint32, 0xFFFF0000u, 0xFFFFFFFEu),
    KEY(Playback, Volume, int, 100, 35),
    KEY(Playback, SpeedPercent, int, 100, 150),
    KEY(SearchFilter, Direction, QString, "", "IN"),
    KEY(SearchFilter, EnableDateFiltering, bool, false, true),
    KEY(SearchFilter, DateFrom, QDate, QDate(), QDate(2024, 2, 29)),
    KEY(SearchFilter, DateTo, QDate, QDate(), QDate(1999, 12, 31)),
    KEY(SearchFilter, EnableTimeFiltering, bool, false, true),
    KEY(SearchFilter, TimeFrom, QTime, QTime(), QTime(0, 0, 0)),
    KEY(SearchFilter, TimeTo, QTime, QTime(), QTime(23, 59, 59)),
    KEY(SearchFilter, ApplyTimeToEachDay, bool, false, true),
    KEY(SearchFilter, UseRegex, bool, false, true),
    KEY(SearchFilter, MinLength, int, 0, -5),
    KEY(SearchFilter, Content, QString, "", "caller = \"Smith\"; 50%"),
    KEY(SearchFilter, EnableLinesList, bool, false, true),
    KEY(SearchFilter, SelectedLines, QStringList, {}, QStringList { "only one" }),
    KEY(SearchFilter, SearchDepth, int, 3, 7),
    KEY(SearchFilter, XAVStructureOnly, bool, true, false),
    KEY(SearchFilter, PelluxMode, bool, false, true),
    KEY(Append, OutputFile, QString, "", "/out/all.au"),
    KEY(Append, CallsToTimestamp, QString, "none", "first"),
    KEY(Append, AddEndOfRecordingTo, QString, "none", "last"),
    KEY(Append, EqualizeVolume, bool, false, true),
    KEY(Append, Stretch, bool, false, true),
    KEY(Append, OpenDestination, bool, true, false),
    KEY(Copy, OutputFile, QString, "", "/out/copies"),
    KEY(Copy, ConvertToWav, bool, false, true),
    KEY(Copy, AddTimestamps, bool, false, true),
    KEY(Copy, OpenDestination, bool, true, false),
    KEY(Export, SelectedColumns, QStringList, {}, kList),
    KEY(Export, SelectedColumnsOnly, bool, false, true),
    KEY(Export, SelectedRecordingsOnly, bool, false, true),
    KEY(Export, ProtectAgainstFormulas, bool, true, false),
    KEY(Transcription, TranscribeUtility, QString, kAws, kKaldi),
    KEY(Transcription, TranscribeUtilitiesList, QStringList, (QStringList { kAws, kKaldi }),
        QStringList { kKaldi }),
    KEY(Transcription, DumpSTDERR, bool, false, true),
    KEY(Email, MessageSubject, QString, "", "Recording of $DATE"),
    KEY(Email, MessageBody, QString, "", "line one\nline two\r\n\ttabbed"),
    KEY(Filters, FiltersEnabled, QStringList, {}, (QStringList { "1", "0", "0", "1", "0" })),
    KEY(Filters, FiltersMinFreq, QStringList, {}, (QStringList { "1900", "300", "1900", "1900", "50" })),
    KEY(Filters, FiltersMaxFreq, QStringList, {}, (QStringList { "2200", "400", "2200", "2200", "60" })),
    KEY(Devices, Position, QByteArray, {}, kBytes),
};

#undef KEY

// Combines the sandbox fixture with a KeyCase parameter, so each key runs against an empty
// settings folder with fresh message capture.
class SettingsKeyTest : public SettingsSandbox, public ::testing::WithParamInterface<KeyCase> { };

TEST_P(SettingsKeyTest, FirstStartGivesDefaultAndCreatesNoFile)
{
    const KeyCase &c = GetParam();
    // With no file present, read must return the computed default, and reading alone must not
    // create the file.
    EXPECT_EQ(c.read(), c.expectedDefault());
    EXPECT_FALSE(QFile::exists(Settings::settingsFilePath()));
}

TEST_P(SettingsKeyTest, WritingTheDefaultOnAFreshFileWritesNothing)
{
    const KeyCase &c = GetParam();
    // Saving a value equal to the default while nothing is stored must be skipped: no SAVE line
    // and still no file.
    c.save(c.expectedDefault());
    EXPECT_EQ(saveLines(), 0);
    EXPECT_FALSE(QFile::exists(Settings::settingsFilePath()));
}

TEST_P(SettingsKeyTest, RoundTripUnderItsOwnGroupAndKey)
{
    const KeyCase &c = GetParam();
    // After one save and a matching read, the raw file is inspected. The group must contain only
    // this key, and allKeys equal in size to childKeys shows no nested subgroup was created under
    // it.
    c.save(c.sample);
    EXPECT_EQ(saveLines(), 1);
    EXPECT_EQ(c.read(), c.sample);

    QSettings direct(Settings::settingsFilePath(), QSettings::IniFormat);
    direct.beginGroup(c.group);
    EXPECT_EQ(direct.childKeys(), QStringList { c.key });
    EXPECT_EQ(direct.allKeys().size(), direct.childKeys().size());
}

TEST_P(SettingsKeyTest, SavingTheStoredValueAgainLeavesTheFileUntouched)
{
    const KeyCase &c = GetParam();
    // Messages are cleared after the first save so only later saves are counted. Saving the same
    // value again must log nothing and leave the file bytes identical. Returning to the default
    // must still be written, because a stored non-default value has to be replaced.
    c.save(c.sample);
    const QByteArray before = fileContents();
    clearSaveLines();

    c.save(c.sample);
    EXPECT_EQ(saveLines(), 0);
    EXPECT_EQ(fileContents(), before);

    c.save(c.expectedDefault());
    EXPECT_EQ(saveLines(), 1);
    EXPECT_EQ(c.read(), c.expectedDefault());
}

INSTANTIATE_TEST_SUITE_P(
    AllKeys, SettingsKeyTest, ::testing::ValuesIn(kKeys), [](const ::testing::TestParamInfo<KeyCase> &info) {
        // Names end in group_key, for example Preferences_Position and Devices_Position, which
        // keeps keys shared between groups distinct as test names.
        return std::string(info.param.group) + "_" + info.param.key;
    });

TEST_F(SettingsTest, SaveLineNamesGroupKeyAndValue)
{
    // The SAVE line must mention group, key and value; 42 is checked only as text inside the line,
    // not in any exact layout.
    Settings::Playback::saveVolume(42);
    ASSERT_EQ(saveLines(), 1);
    const QString line = messages().back();
    EXPECT_TRUE(line.startsWith("SAVE:")) << line.toStdString();
    EXPECT_TRUE(line.contains("Playback")) << line.toStdString();
    EXPECT_TRUE(line.contains("Volume")) << line.toStdString();
    EXPECT_TRUE(line.contains("42")) << line.toStdString();
}

TEST_F(SettingsTest, SameKeyInDifferentGroupsIsIndependent)
{
    // Writing Position, OutputFile and OpenDestination in one group must leave the same names in
    // other groups at their defaults; for example, Append OpenDestination still reads true after
    // Copy stored false.
    Settings::Preferences::savePosition("main");
    Settings::Copy::saveOutputFile("/copies");
    Settings::Copy::saveOpenDestination(false);
    EXPECT_EQ(Settings::Devices::readPosition(), QByteArray());
    EXPECT_EQ(Settings::Append::readOutputFile(), "");
    EXPECT_TRUE(Settings::Append::readOpenDestination());

    Settings::Devices::savePosition("devices");
    EXPECT_EQ(Settings::Preferences::readPosition(), "main");
    EXPECT_EQ(Settings::Devices::readPosition(), "devices");
}

TEST_F(SettingsTest, ChangesMadeBehindTheReadersBackAreSeen)
{
    Settings::Preferences::saveSortColumn(3);
    {
        // A second QSettings writes 5 over the stored 3 and is destroyed at the end of the block,
        // which writes it out. The next read must then see 5, so readers may not keep a value
        // apart from the file.
        QSettings other(Settings::settingsFilePath(), QSettings::IniFormat);
        other.setValue("Preferences/SortColumn", 5);
    }
    EXPECT_EQ(Settings::Preferences::readSortColumn(), 5);
}

TEST_F(SettingsTest, StoredValuesOfTheWrongTypeConvertLikeVariants)
{
    {
        // Values are planted through a separate QSettings. The expectations follow QVariant
        // conversion: text that is not a number gives 0 rather than the default, and the decimal
        // string gives the quint32 0xFF00FF00. An invalid variant falls back to the default of
        // 100, and a single string becomes a one-item list.
        QSettings other(Settings::settingsFilePath(), QSettings::IniFormat);
        other.setValue("Preferences/TableSize", "not a number");
        other.setValue("Preferences/WaveBackColor", "4278255360");
        other.setValue("Playback/Volume", QVariant());
        other.setValue("SearchFilter/SelectedLines", "single");
    }
    EXPECT_EQ(Settings::Preferences::readTableSize(), 0);
    EXPECT_EQ(Settings::Preferences::readWaveBackColor(), 0xFF00FF00u);
    EXPECT_EQ(Settings::Playback::readVolume(), 100) << "an invalid stored value reads as the default";
    EXPECT_EQ(Settings::SearchFilter::readSelectedLines(), QStringList { "single" });
}

// The file cannot tell an empty list from no value (the toolkit writes an
// invalid value), and an invalid value reads as the key's default.
TEST_F(SettingsTest, AnEmptiedListReadsAsItsDefaultNowAndAfterARestart)
{
    // TranscribeUtilitiesList has a default of two commands. Saving an empty list still logs one
    // SAVE line, yet both reads give the two defaults. SelectedLines, whose default is empty, is
    // stored non-empty and then emptied, and must read back empty after the reparse.
    const QStringList defaults = Settings::Transcription::readTranscribeUtilitiesList();
    ASSERT_EQ(defaults.size(), 2);
    Settings::Transcription::saveTranscribeUtilitiesList({});
    EXPECT_EQ(saveLines(), 1);
    EXPECT_EQ(Settings::Transcription::readTranscribeUtilitiesList(), defaults) << "in this run";
    Settings::SearchFilter::saveSelectedLines({ "Line 1" });
    Settings::SearchFilter::saveSelectedLines({});

    restart();
    EXPECT_EQ(Settings::Transcription::readTranscribeUtilitiesList(), defaults) << "after a restart";
    EXPECT_EQ(Settings::SearchFilter::readSelectedLines(), QStringList()) << "an empty default stays empty";
}

TEST_F(SettingsTest, GenericReaderFallsBackToTheGivenDefault)
{
    // readSetting takes its default from the caller: 17 comes back while the key is missing. Once
    // saveSettingRaw stores a string, the string itself is returned, not converted to the
    // default's type.
    EXPECT_EQ(Settings::readSetting("Nowhere", "Nothing", 17), QVariant(17));
    Settings::saveSettingRaw("Nowhere", "Nothing", "x");
    EXPECT_EQ(Settings::readSetting("Nowhere", "Nothing", 17), QVariant("x"));
    EXPECT_EQ(saveLines(), 1);
}

TEST_F(SettingsTest, UnreadableFileGivesDefaultsAndWritesDoNotThrow)
{
    // A directory at the settings file path makes the file impossible to open. Reads then give the
    // default of 1000, a save must not throw, and after the failed save reads still give the
    // default.
    ASSERT_TRUE(QDir().mkpath(Settings::settingsFilePath()));
    EXPECT_EQ(Settings::Preferences::readTableSize(), 1000);
    EXPECT_NO_THROW(Settings::Preferences::saveTableSize(5));
    EXPECT_EQ(Settings::Preferences::readTableSize(), 1000);
}

TEST_F(SettingsTest, StockAudioPrefersTheFolderBesideTheExecutable)
{
    const QString beside = executableFolder() + "/timestamp";
    // The test needs the folder beside the executable to be absent at first, so it skips instead
    // of touching one that already exists.
    if (QFileInfo::exists(beside))
        GTEST_SKIP() << beside.toStdString() << " exists already";
    EXPECT_EQ(Settings::Preferences::readStockAudio(), installedStockAudio());
    EXPECT_EQ(Settings::defaultStockAudioFolder(), installedStockAudio());

    ASSERT_TRUE(QDir().mkdir(beside));
    // The read happens while the new folder exists, and the folder is removed at once.
    // readStockAudio must reflect the folder's presence on each call, not a value fixed by an
    // earlier read.
    const QString withFolder = Settings::Preferences::readStockAudio();
    QDir().rmdir(beside);
    EXPECT_EQ(withFolder, beside);
}

// One expected pattern for a formatString kind and 24-hour flag.
struct FormatCase {
    Settings::TimeFormat kind;
    bool timeFormat24;
    const char *pattern;
};

void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << static_cast<int>(c.kind) << (c.timeFormat24 ? " 24h" : " 12h");
}

class FormatStringTest : public ::testing::TestWithParam<FormatCase> { };

TEST_P(FormatStringTest, Pattern)
{
    EXPECT_EQ(Settings::formatString(GetParam().kind, GetParam().timeFormat24), GetParam().pattern);
}

// FixedTime gives HH:mm:ss for either flag, while Time and DateTime switch to hh with an AP marker
// when the flag is false.
INSTANTIATE_TEST_SUITE_P(Kinds, FormatStringTest,
    ::testing::Values(FormatCase { Settings::TimeFormat::FixedTime, true, "HH:mm:ss" },
        FormatCase { Settings::TimeFormat::FixedTime, false, "HH:mm:ss" },
        FormatCase { Settings::TimeFormat::Time, true, "HH:mm:ss" },
        FormatCase { Settings::TimeFormat::Time, false, "hh:mm:ss AP" },
        FormatCase { Settings::TimeFormat::DateTime, true, "MM/dd/yyyy HH:mm:ss" },
        FormatCase { Settings::TimeFormat::DateTime, false, "MM/dd/yyyy hh:mm:ss AP" }));

TEST_F(SettingsTest, FormatStringTakesTheStoredTimeFormatAsItIs)
{
    // The lambda passes the stored preference to formatString on each call, so saving false in
    // between must change the pattern with no other step.
    const auto storedPattern = [] {
        return Settings::formatString(
            Settings::TimeFormat::DateTime, Settings::Preferences::readTimeFormat24());
    };
    EXPECT_EQ(storedPattern(), "MM/dd/yyyy HH:mm:ss") << "the first start shows 24 hours";
    Settings::Preferences::saveTimeFormat24(false);
    EXPECT_EQ(storedPattern(), "MM/dd/yyyy hh:mm:ss AP");
}

TEST(FormatString, InvalidKindIsAProgrammingError)
{
    // -1 and 3 are cast to TimeFormat, and both must be rejected with std::logic_error carrying
    // this exact message. A call that returns normally is recorded as a failure, and the loop goes
    // on to the next value.
    for (int kind : { -1, 3 }) {
        try {
            Settings::formatString(static_cast<Settings::TimeFormat>(kind), false);
            ADD_FAILURE() << "kind " << kind << " accepted";
        } catch (const std::logic_error &e) {
            EXPECT_STREQ(e.what(), "Invalid TimeFormat");
        }
    }
}

} // namespace
