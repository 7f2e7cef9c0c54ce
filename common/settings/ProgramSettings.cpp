/*
 * Reads and writes the program's settings, each a typed key in a group of one INI file in the
 * per-user application data folder. A macro turns each setting line into a default function plus
 * read and save functions, in a namespace named after the group. These functions go through
 * readTyped and saveTyped, which convert through QVariant and call readSetting and saveSettingRaw.
 * Each read and save builds its own QSettings object for the file. A save that would store the
 * value already in effect, the default included, writes nothing.
 */
#include "ProgramSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <stdexcept>
#include <type_traits>

namespace Settings {

namespace {

// Arithmetic types go by value, the rest (strings, lists, byte arrays, dates, times) by const
// reference; this is the parameter type of every save function.
template <typename T> using param_t = std::conditional_t<std::is_arithmetic_v<T>, T, const T &>;

// Uses Qt's own conversions, so a stored value that does not convert yields Qt's zero value (0,
// false, empty or null), not the setting's default. Any other T fails to compile, because the
// dependent static_assert fires only on instantiation.
template <typename T> T fromVariant(const QVariant &v)
{
    if constexpr (std::is_same_v<T, bool>)
        return v.toBool();
    else if constexpr (std::is_same_v<T, int>)
        return v.toInt();
    else if constexpr (std::is_same_v<T, quint32>)
        return v.toUInt();
    else if constexpr (std::is_same_v<T, QString>)
        return v.toString();
    else if constexpr (std::is_same_v<T, QStringList>)
        return v.toStringList();
    else if constexpr (std::is_same_v<T, QByteArray>)
        return v.toByteArray();
    else if constexpr (std::is_same_v<T, QDate>)
        return v.toDate();
    else if constexpr (std::is_same_v<T, QTime>)
        return v.toTime();
    else
        static_assert(!sizeof(T), "no conversion for this settings type");
}

// Defaults are functions so that computed ones (folders) are evaluated at read time.
template <typename T> T readTyped(const char *group, const char *key, T (*makeDefault)())
{
    // The default is built on every read, even when a stored value wins, because readSetting takes
    // it as an argument.
    return fromVariant<T>(
        readSetting(QLatin1String(group), QLatin1String(key), QVariant::fromValue(makeDefault())));
}

template <typename T> void saveTyped(const char *group, const char *key, T (*makeDefault)(), param_t<T> value)
{
    // The comparison is against the effective value, so saving the default onto an absent key
    // writes nothing; the key stays absent and keeps reading the computed default.
    if (readTyped<T>(group, key, makeDefault) == value)
        return;
    saveSettingRaw(QLatin1String(group), QLatin1String(key), QVariant::fromValue(value));
}

QString executableFolder()
{
    // applicationDirPath needs the application object; without one, the folder is taken from the
    // /proc link to the running binary.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // section(0, -2) keeps everything before the last '/': /opt/x/bin/prog gives /opt/x/bin. If
    // the link cannot be resolved, the result is empty.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
}

} // namespace

// Prefers a timestamp folder beside the binary. Otherwise it returns the path through the
// build-configured relative data folder, without checking that this one exists.
QString defaultStockAudioFolder()
{
    const QString beside = executableFolder() + QStringLiteral("/timestamp");
    if (QFileInfo(beside).isDir())
        return beside;
    // Found from the program's own place, so that an install into any prefix
    // (and the build tree, laid out the same way) finds its clips.
    return QDir::cleanPath(executableFolder() + QStringLiteral("/" TESSMAR_DATADIR_FROM_BINDIR "/timestamp"));
}

namespace {

// Default transcription commands; $APPDIR and $AUFILE are stored literally, and nothing in this
// file replaces them.
const QString kTranscribeAws
    = QStringLiteral("\"$APPDIR/transcribe-aws/transcribe-aws\" --profile default $AUFILE");
const QString kTranscribeKaldi
    = QStringLiteral("\"$APPDIR/transcribe-au-kaldi/transcribe-au-kaldi\" $AUFILE");

// The INI file cannot tell an empty list from no value: the toolkit writes it
// as an invalid value, which reads back as the key's default. Storing it that
// way at once makes this run read what the next run will.
QVariant asTheFileKeepsIt(const QVariant &value)
{
    // Only an empty QStringList is turned invalid; an empty QString or QByteArray is stored as it
    // is.
    const bool emptyList
        = value.metaType() == QMetaType::fromType<QStringList>() && value.toStringList().isEmpty();
    return emptyList ? QVariant() : value;
}

} // namespace

QString settingsFilePath()
{
    // Recomputed on every call; AppLocalDataLocation depends on the organisation and application
    // names, so settings used before those names are set go to a different file.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/Settings.ini");
}

QVariant readSetting(const QString &group, const QString &key, const QVariant &defaultValue)
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(group);
    // A missing key gives an invalid QVariant, and so do empty lists saved through
    // asTheFileKeepsIt, which therefore read back as the default.
    const QVariant stored = settings.value(key);
    return stored.isValid() ? stored : defaultValue;
}

void saveSettingRaw(const QString &group, const QString &key, const QVariant &value)
{
    // Every save is logged at debug level with its group, key and value.
    qDebug().noquote() << "SAVE:" << group << key << value;
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(group);
    settings.setValue(key, asTheFileKeepsIt(value));
    // sync writes at once and sets status(), so that a failure can be seen here.
    settings.sync();
    // A failed write is only logged; the caller is not told.
    if (settings.status() != QSettings::NoError)
        qWarning().noquote() << "Could not write" << settings.fileName() << "status" << settings.status();
}

// Qt format patterns: HH is the 24-hour clock, hh with AP the 12-hour clock with AM/PM. FixedTime
// ignores the preference and is always 24-hour, and dates are month/day/year.
QString formatString(TimeFormat kind, bool timeFormat24)
{
    switch (kind) {
    case TimeFormat::FixedTime:
        return QStringLiteral("HH:mm:ss");
    case TimeFormat::Time:
        return timeFormat24 ? QStringLiteral("HH:mm:ss") : QStringLiteral("hh:mm:ss AP");
    case TimeFormat::DateTime:
        return timeFormat24 ? QStringLiteral("MM/dd/yyyy HH:mm:ss")
                            : QStringLiteral("MM/dd/yyyy hh:mm:ss AP");
    }
    // Reached only for a TimeFormat outside its named enumerators, such as one cast from an
    // out-of-range integer.
    throw std::logic_error("Invalid TimeFormat");
}

// One line per key: the namespace is the group, the function suffix the key.
#define TESSMAR_SETTING(Group, Key, Type, ...)                                                               \
    namespace Group {                                                                                        \
    static Type default##Key()                                                                               \
    {                                                                                                        \
        return __VA_ARGS__;                                                                                  \
    }                                                                                                        \
    Type read##Key()                                                                                         \
    {                                                                                                        \
        return readTyped<Type>(#Group, #Key, &default##Key);                                                 \
    }                                                                                                        \
    void save##Key(param_t<Type> value)                                                                      \
    {                                                                                                        \
        saveTyped<Type>(#Group, #Key, &default##Key, value);                                                 \
    }                                                                                                        \
    }

// Each line makes Group::readKey and Group::saveKey plus a file-local defaultKey, with INI group
// and key taken from the names. For example, Preferences/RecordingsFolder reads as the home folder
// plus "LOGGER AUDIO" when absent. Groups are namespaces, so Append and Copy can both have
// OutputFile. Computed defaults such as StockAudio check the disk on every read.
TESSMAR_SETTING(Preferences, RecordingsFolder, QString, QDir::homePath() + QStringLiteral("/LOGGER AUDIO"))
TESSMAR_SETTING(Preferences, RecentFoldersList, QStringList, QStringList())
TESSMAR_SETTING(Preferences, FileMode, bool, false)
TESSMAR_SETTING(Preferences, WatchAfterScan, bool, true)
TESSMAR_SETTING(Preferences, TimeFormat24, bool, true)
TESSMAR_SETTING(Preferences, Position, QByteArray, QByteArray())
TESSMAR_SETTING(Preferences, WindowState, QByteArray, QByteArray())
TESSMAR_SETTING(Preferences, PlayerSplitterState, QByteArray, QByteArray())
TESSMAR_SETTING(Preferences, ColumnsState, QByteArray, QByteArray())
TESSMAR_SETTING(Preferences, SortColumn, int, 0)
TESSMAR_SETTING(Preferences, SortAscending, bool, true)
TESSMAR_SETTING(Preferences, TableSize, int, 1000)
TESSMAR_SETTING(Preferences, NotesSize, int, 50)
TESSMAR_SETTING(Preferences, MaxTableRows, int, 1000000)
TESSMAR_SETTING(Preferences, AudioDeviceName, QString, QString())
TESSMAR_SETTING(Preferences, LineNameAdjustment, int, 1)
TESSMAR_SETTING(Preferences, SoundEditor, QString, QString())
TESSMAR_SETTING(Preferences, StockAudio, QString, defaultStockAudioFolder())
TESSMAR_SETTING(Preferences, OrganizationFile, QString, QString())
TESSMAR_SETTING(Preferences, WaveBackColor, quint32, 0xFF000000u)
TESSMAR_SETTING(Preferences, WaveWaveformColor, quint32, 0xFF00FF00u)
TESSMAR_SETTING(Preferences, WavePreviewColor, quint32, 0xFF008000u)
TESSMAR_SETTING(Preferences, WaveAxisColor, quint32, 0xFF808080u)
TESSMAR_SETTING(Preferences, WaveTicksColor, quint32, 0xFFA0A0A4u)
TESSMAR_SETTING(Preferences, WaveTimelineColor, quint32, 0xFFFFFFFFu)
TESSMAR_SETTING(Preferences, WaveTimelineBackColor, quint32, 0xFF404040u)
TESSMAR_SETTING(Preferences, WavePositionMarkerColor, quint32, 0xFFFF0000u)

TESSMAR_SETTING(Playback, Volume, int, 100)
TESSMAR_SETTING(Playback, SpeedPercent, int, 100)

TESSMAR_SETTING(SearchFilter, Direction, QString, QStringLiteral(""))
TESSMAR_SETTING(SearchFilter, EnableDateFiltering, bool, false)
TESSMAR_SETTING(SearchFilter, DateFrom, QDate, QDate())
TESSMAR_SETTING(SearchFilter, DateTo, QDate, QDate())
TESSMAR_SETTING(SearchFilter, EnableTimeFiltering, bool, false)
TESSMAR_SETTING(SearchFilter, TimeFrom, QTime, QTime())
TESSMAR_SETTING(SearchFilter, TimeTo, QTime, QTime())
TESSMAR_SETTING(SearchFilter, ApplyTimeToEachDay, bool, false)
TESSMAR_SETTING(SearchFilter, UseRegex, bool, false)
TESSMAR_SETTING(SearchFilter, MinLength, int, 0)
TESSMAR_SETTING(SearchFilter, Content, QString, QStringLiteral(""))
TESSMAR_SETTING(SearchFilter, EnableLinesList, bool, false)
TESSMAR_SETTING(SearchFilter, SelectedLines, QStringList, QStringList())
TESSMAR_SETTING(SearchFilter, SearchDepth, int, 3)
TESSMAR_SETTING(SearchFilter, XAVStructureOnly, bool, true)
TESSMAR_SETTING(SearchFilter, PelluxMode, bool, false)

TESSMAR_SETTING(Append, OutputFile, QString, QStringLiteral(""))
TESSMAR_SETTING(Append, CallsToTimestamp, QString, QStringLiteral("none"))
TESSMAR_SETTING(Append, AddEndOfRecordingTo, QString, QStringLiteral("none"))
TESSMAR_SETTING(Append, EqualizeVolume, bool, false)
TESSMAR_SETTING(Append, Stretch, bool, false)
TESSMAR_SETTING(Append, OpenDestination, bool, true)

TESSMAR_SETTING(Copy, OutputFile, QString, QStringLiteral(""))
TESSMAR_SETTING(Copy, ConvertToWav, bool, false)
TESSMAR_SETTING(Copy, AddTimestamps, bool, false)
TESSMAR_SETTING(Copy, OpenDestination, bool, true)

TESSMAR_SETTING(Export, SelectedColumns, QStringList, QStringList())
TESSMAR_SETTING(Export, SelectedColumnsOnly, bool, false)
TESSMAR_SETTING(Export, SelectedRecordingsOnly, bool, false)
TESSMAR_SETTING(Export, ProtectAgainstFormulas, bool, true)

TESSMAR_SETTING(Transcription, TranscribeUtility, QString, kTranscribeAws)
TESSMAR_SETTING(
    Transcription, TranscribeUtilitiesList, QStringList, QStringList { kTranscribeAws, kTranscribeKaldi })
TESSMAR_SETTING(Transcription, DumpSTDERR, bool, false)

namespace Transcription {
// Exposes the default functions outside this file, since the macro makes them static.
QString transcribeUtilityDefault() { return defaultTranscribeUtility(); }
QStringList transcribeUtilitiesListDefault() { return defaultTranscribeUtilitiesList(); }
} // namespace Transcription

// QString() compares equal to this empty default in Qt, so saving a null string onto an absent key
// writes nothing.
TESSMAR_SETTING(Email, MessageSubject, QString, QStringLiteral(""))
TESSMAR_SETTING(Email, MessageBody, QString, QStringLiteral(""))

TESSMAR_SETTING(Filters, FiltersEnabled, QStringList, QStringList())
TESSMAR_SETTING(Filters, FiltersMinFreq, QStringList, QStringList())
TESSMAR_SETTING(Filters, FiltersMaxFreq, QStringList, QStringList())

TESSMAR_SETTING(Devices, Position, QByteArray, QByteArray())

#undef TESSMAR_SETTING

} // namespace Settings
