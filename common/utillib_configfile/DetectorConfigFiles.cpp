/*
 * Reads and writes the caller-ID length and the DTMF detector settings, which are kept as keys of
 * the "system" section of INI files. It also builds the paths of those files and of the logger's
 * files. Reading checks each value against its range and falls back to a default for a missing
 * key. Writing goes through a read-write C_ConfigFile and saves only the keys it sets, leaving
 * other lines in place.
 */
#include "DetectorConfigFiles.h"

#include "ConfigFile.h"
#include "ConfigurationExceptions.h"
#include "LexicalCast.h"
#include "fileUpdater.h"
#include "file_error.h"
#include "handle_lock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <iterator>
#include <memory>
#include <stdexcept>

namespace {

constexpr const char *kSystem = "system";
constexpr const char *kCidLength = "CIDLength";
constexpr const char *kChunkSize = "DTMFChunkSize";
constexpr const char *kStep = "DTMFStep";
constexpr const char *kThreshold = "DTMFThreshold";
constexpr const char *kMinToneLength = "DTMFMinToneLength";
constexpr const char *kDigitRelativeThreshold = "DTMFDigitRelativeThreshold";
constexpr const char *kInterdigitDelay = "DTMFInterdigitDelay";
constexpr const char *kAnalysisInterval = "DTMFAnalysisInterval";

// Where the logger keeps its configuration files.
constexpr const char *kLoggerConfigFolder = "/etc";

// Values outside [minimum, maximum] are refused: they size the detectors'
// work and buffers (not-a-number is refused too).
float readFloat(const C_CfgFileSection &section, const char *key, float defaultValue, float maximum)
{
    // Only a present key is parsed; a key with an empty value is still handed to the parser, not
    // defaulted.
    if (!section.hasKey(key))
        return defaultValue;
    const std::string text = section.getValue(key);
    const float value = Configuration::parseFloat(text);
    // Both bounds are inclusive: with maximum 10, "10" is accepted and "12.5" throws.
    if (!(value >= 0.0f && value <= maximum))
        throw Configuration::ValueOutOfRangeError(key, text, "0", Configuration::formatFloat(maximum));
    return value;
}

int readInt(const C_CfgFileSection &section, const char *key, int defaultValue, int maximum, int minimum = 0)
{
    if (!section.hasKey(key))
        return defaultValue;
    const std::string text = section.getValue(key);
    const int value = Configuration::parseInt(text);
    // Both bounds are inclusive; only the DTMF step passes a minimum other than 0.
    if (value < minimum || value > maximum)
        throw Configuration::ValueOutOfRangeError(
            key, text, Configuration::formatInt(minimum), Configuration::formatInt(maximum));
    return value;
}

void createWithSystemSection(const std::filesystem::path &path)
{
    try {
        // An open that fails with file_exists ends quietly, so a file that another process created
        // after the caller's check is kept as it is.
        lowlevel_file::handle_lock handle(path, false, true, true, true);
        fileUpdater updater(handle);
        updater.stream() << '[' << kSystem << "]\n";
        updater.stream().flush();
    } catch (const lowlevel_file::file_error &error) {
        // Somebody else created it meanwhile: read theirs.
        if (error.code() != std::errc::file_exists)
            throw;
    }
}

// Null when `path` does not exist; other open failures throw.
std::unique_ptr<C_ConfigFile> openIfExists(const std::filesystem::path &path)
{
    try {
        return std::make_unique<C_ConfigFile>(path, C_ConfigFile::ModeRead);
    } catch (const lowlevel_file::file_error &error) {
        // Only a missing file becomes null; any other file_error propagates.
        if (error.code() != std::errc::no_such_file_or_directory)
            throw;
        return nullptr;
    }
}

// On a fresh account nothing has created the data folder yet; a failure to
// create it shows as the open error of the file's own operation.
std::filesystem::path inAppLocalData(const char *name)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir().mkpath(folder);
    // encodeName turns the Qt path into the local 8-bit file name encoding before it becomes a
    // std::filesystem::path.
    return std::filesystem::path(
        QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(name)).toStdString());
}

} // namespace

float readCidLength(const std::filesystem::path &path)
{
    // A missing file holds no key, like an empty one.
    const std::unique_ptr<C_ConfigFile> file = openIfExists(path);
    // The file is opened for reading only, so a system section created here exists only in memory
    // and simply yields the default.
    return file ? readFloat(file->getSection(kSystem, true), kCidLength, kDefaultCidLength, kMaxAnalysisSeconds)
                : kDefaultCidLength;
}

DtmfSettings readExistingDtmfSettings(const std::filesystem::path &path)
{
    const std::unique_ptr<C_ConfigFile> file = openIfExists(path);
    if (!file)
        throw Configuration::FileNotFoundError(path.string());
    const C_CfgFileSection &section = file->getSection(kSystem, true);
    const DtmfSettings defaults;
    DtmfSettings settings;
    // The first value out of range throws, so no settings are returned from a partly bad file.
    settings.analysisInterval
        = readFloat(section, kAnalysisInterval, defaults.analysisInterval, kMaxAnalysisSeconds);
    settings.interdigitDelay = readFloat(section, kInterdigitDelay, defaults.interdigitDelay, kMaxDtmfValue);
    settings.digitRelativeThreshold
        = readFloat(section, kDigitRelativeThreshold, defaults.digitRelativeThreshold, kMaxDtmfValue);
    settings.minToneLength = readInt(section, kMinToneLength, defaults.minToneLength, kMaxDtmfLength);
    settings.threshold = readFloat(section, kThreshold, defaults.threshold, kMaxDtmfValue);
    settings.step = readInt(section, kStep, defaults.step, kMaxDtmfLength, kMinDtmfStep);
    settings.chunkSize = readInt(section, kChunkSize, defaults.chunkSize, kMaxDtmfLength);
    return settings;
}

DtmfSettings readDtmfSettings(const std::filesystem::path &path)
{
    // A file created between this check and the create is handled inside createWithSystemSection.
    if (!std::filesystem::exists(path))
        createWithSystemSection(path);
    return readExistingDtmfSettings(path);
}

void writeDtmfSettings(const std::filesystem::path &path, const DtmfSettings &settings)
{
    C_ConfigFile file(path, C_ConfigFile::ModeReadWrite);
    C_CfgFileSection &section = file.getSection(kSystem, true);
    // Keys missing from the file are appended in this order after the section's existing lines;
    // keys already present keep their place and their case.
    section.setValue(kChunkSize, Configuration::formatInt(settings.chunkSize));
    section.setValue(kStep, Configuration::formatInt(settings.step));
    section.setValue(kThreshold, Configuration::formatFloat(settings.threshold));
    section.setValue(kMinToneLength, Configuration::formatInt(settings.minToneLength));
    section.setValue(kDigitRelativeThreshold, Configuration::formatFloat(settings.digitRelativeThreshold));
    section.setValue(kInterdigitDelay, Configuration::formatFloat(settings.interdigitDelay));
    section.setValue(kAnalysisInterval, Configuration::formatFloat(settings.analysisInterval));
    file.save();
}

void writeDtmfSettingsWithBackup(
    const std::filesystem::path &path, const std::filesystem::path &backupPath, const DtmfSettings &settings)
{
    // The backup receives the current file's settings, checked and rewritten, before the new ones
    // are saved. A missing or out-of-range current file throws here and leaves the main file
    // unwritten.
    writeDtmfSettings(backupPath, readExistingDtmfSettings(path));
    writeDtmfSettings(path, settings);
}

std::filesystem::path loggerConfigFilePath(LoggerConfigFile file)
{
    static constexpr const char *kNames[] = { "logger.ini", "logger.res", "logger.inf", "radio.ini" };
    const int index = static_cast<int>(file);
    // The cast index is checked against the table, so a value with no entry throws instead of
    // reading past kNames; index 2 gives /etc/logger.inf.
    if (index < 0 || index >= static_cast<int>(std::size(kNames)))
        throw std::runtime_error("Invalid enum value for LoggerConfigFile");
    std::string path = kLoggerConfigFolder;
    // A '/' is appended only when the folder lacks one, so "/etc" becomes "/etc/".
    if (!path.ends_with('/'))
        path += '/';
    return path + kNames[index];
}

std::filesystem::path cidConfigFilePath()
{
    // Each of these three paths is built afresh on every call, creating the data folder if needed.
    return inAppLocalData("CID.ini");
}

std::filesystem::path dtmfConfigFilePath()
{
    return inAppLocalData("DTMF.ini");
}

std::filesystem::path dtmfBackupFilePath()
{
    return inAppLocalData("DTMF.ini.backup");
}
