#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

/// The user's settings in "Settings.ini" (INI format) in the per-user local
/// application data folder. Nothing is cached: every read and every write
/// opens the file anew, so a change made by any writer is seen by the next
/// read. Writers store a value only when it differs from the stored one.
/// Call from the user-interface thread.
namespace Settings {

/// Full path of "Settings.ini".
QString settingsFilePath();

/// The stock clips beside the executable ("timestamp"), or else the installed
/// data folder found from the executable's folder (../share/tessmar/timestamp
/// for a standard install). Reads no settings.
QString defaultStockAudioFolder();

/// The stored value of `key` in `group`, or `defaultValue` when the value is
/// absent or invalid (also when the file is missing or unreadable).
QVariant readSetting(const QString &group, const QString &key, const QVariant &defaultValue);

/// Stores `value` unconditionally and logs a "SAVE:" line. A failed write is
/// logged as a warning, not reported to the caller.
void saveSettingRaw(const QString &group, const QString &key, const QVariant &value);

/// Kinds of date and time display pattern.
enum class TimeFormat : int {
    FixedTime = 0, ///< always 24 hours
    Time = 1,
    DateTime = 2,
};

/// The toolkit date/time pattern of `kind`: 24-hour forms when `timeFormat24`
/// (pass Preferences::readTimeFormat24() as it is), 12-hour forms otherwise.
/// Throws std::logic_error "Invalid TimeFormat" for any other kind.
QString formatString(TimeFormat kind, bool timeFormat24);

// One reader and one compare-then-save writer per key, grouped as in the file.
// Colours are 32-bit ARGB values.

namespace Preferences {
QString readRecordingsFolder();
void saveRecordingsFolder(const QString &value);
QStringList readRecentFoldersList();
void saveRecentFoldersList(const QStringList &value);
bool readFileMode();
void saveFileMode(bool value);
/// A folder scan goes on watching the folder after its walk.
bool readWatchAfterScan();
void saveWatchAfterScan(bool value);
bool readTimeFormat24();
void saveTimeFormat24(bool value);
QByteArray readPosition();
void savePosition(const QByteArray &value);
QByteArray readWindowState();
void saveWindowState(const QByteArray &value);
/// The sizes of the table area and the player area.
QByteArray readPlayerSplitterState();
void savePlayerSplitterState(const QByteArray &value);
QByteArray readColumnsState();
void saveColumnsState(const QByteArray &value);
int readSortColumn();
void saveSortColumn(int value);
bool readSortAscending();
void saveSortAscending(bool value);
int readTableSize();
void saveTableSize(int value);
int readNotesSize();
void saveNotesSize(int value);
/// The most recordings the table lists.
int readMaxTableRows();
void saveMaxTableRows(int value);
QString readAudioDeviceName();
void saveAudioDeviceName(const QString &value);
/// A LineNameAdjustmentMode value.
int readLineNameAdjustment();
void saveLineNameAdjustment(int value);
QString readSoundEditor();
void saveSoundEditor(const QString &value);
/// Defaults to defaultStockAudioFolder().
QString readStockAudio();
void saveStockAudio(const QString &value);
QString readOrganizationFile();
void saveOrganizationFile(const QString &value);
quint32 readWaveBackColor();
void saveWaveBackColor(quint32 value);
quint32 readWaveWaveformColor();
void saveWaveWaveformColor(quint32 value);
quint32 readWavePreviewColor();
void saveWavePreviewColor(quint32 value);
quint32 readWaveAxisColor();
void saveWaveAxisColor(quint32 value);
quint32 readWaveTicksColor();
void saveWaveTicksColor(quint32 value);
quint32 readWaveTimelineColor();
void saveWaveTimelineColor(quint32 value);
quint32 readWaveTimelineBackColor();
void saveWaveTimelineBackColor(quint32 value);
quint32 readWavePositionMarkerColor();
void saveWavePositionMarkerColor(quint32 value);
} // namespace Preferences

namespace Playback {
/// Percent.
int readVolume();
void saveVolume(int value);
/// Playback speed in percent of normal speed.
int readSpeedPercent();
void saveSpeedPercent(int value);
} // namespace Playback

namespace SearchFilter {
/// "", "IN" or "OUT".
QString readDirection();
void saveDirection(const QString &value);
bool readEnableDateFiltering();
void saveEnableDateFiltering(bool value);
QDate readDateFrom();
void saveDateFrom(const QDate &value);
QDate readDateTo();
void saveDateTo(const QDate &value);
bool readEnableTimeFiltering();
void saveEnableTimeFiltering(bool value);
QTime readTimeFrom();
void saveTimeFrom(const QTime &value);
QTime readTimeTo();
void saveTimeTo(const QTime &value);
bool readApplyTimeToEachDay();
void saveApplyTimeToEachDay(bool value);
bool readUseRegex();
void saveUseRegex(bool value);
/// Seconds.
int readMinLength();
void saveMinLength(int value);
QString readContent();
void saveContent(const QString &value);
bool readEnableLinesList();
void saveEnableLinesList(bool value);
QStringList readSelectedLines();
void saveSelectedLines(const QStringList &value);
int readSearchDepth();
void saveSearchDepth(int value);
bool readXAVStructureOnly();
void saveXAVStructureOnly(bool value);
bool readPelluxMode();
void savePelluxMode(bool value);
} // namespace SearchFilter

namespace Append {
QString readOutputFile();
void saveOutputFile(const QString &value);
/// "none", "first" or "all".
QString readCallsToTimestamp();
void saveCallsToTimestamp(const QString &value);
/// "none", "last" or "all".
QString readAddEndOfRecordingTo();
void saveAddEndOfRecordingTo(const QString &value);
bool readEqualizeVolume();
void saveEqualizeVolume(bool value);
bool readStretch();
void saveStretch(bool value);
bool readOpenDestination();
void saveOpenDestination(bool value);
} // namespace Append

namespace Copy {
QString readOutputFile();
void saveOutputFile(const QString &value);
bool readConvertToWav();
void saveConvertToWav(bool value);
bool readAddTimestamps();
void saveAddTimestamps(bool value);
bool readOpenDestination();
void saveOpenDestination(bool value);
} // namespace Copy

namespace Export {
QStringList readSelectedColumns();
void saveSelectedColumns(const QStringList &value);
bool readSelectedColumnsOnly();
void saveSelectedColumnsOnly(bool value);
bool readSelectedRecordingsOnly();
void saveSelectedRecordingsOnly(bool value);
bool readProtectAgainstFormulas();
void saveProtectAgainstFormulas(bool value);
} // namespace Export

namespace Transcription {
QString readTranscribeUtility();
void saveTranscribeUtility(const QString &value);
QStringList readTranscribeUtilitiesList();
void saveTranscribeUtilitiesList(const QStringList &value);
bool readDumpSTDERR();
void saveDumpSTDERR(bool value);
/// The values a first start reads, for "Revert to default".
QString transcribeUtilityDefault();
QStringList transcribeUtilitiesListDefault();
} // namespace Transcription

namespace Email {
QString readMessageSubject();
void saveMessageSubject(const QString &value);
QString readMessageBody();
void saveMessageBody(const QString &value);
} // namespace Email

/// Three lists of decimal integers, one entry per filter band.
namespace Filters {
QStringList readFiltersEnabled();
void saveFiltersEnabled(const QStringList &value);
QStringList readFiltersMinFreq();
void saveFiltersMinFreq(const QStringList &value);
QStringList readFiltersMaxFreq();
void saveFiltersMaxFreq(const QStringList &value);
} // namespace Filters

namespace Devices {
/// Geometry of the audio devices dialog.
QByteArray readPosition();
void savePosition(const QByteArray &value);
} // namespace Devices

} // namespace Settings
