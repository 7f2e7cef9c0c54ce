#pragma once

#include "DtmfSettings.h"

#include <filesystem>

/// The detectors' INI files: "CID.ini", "DTMF.ini" and the logger's own
/// configuration files, all with the settings in section "system". Each
/// operation opens, locks, uses and closes its file. Missing keys and a
/// missing section read as defaults; malformed files and values throw
/// (Configuration::SyntaxError, Configuration::bad_lexical_cast), values
/// outside the ranges of DtmfSettings.h throw
/// Configuration::ValueOutOfRangeError naming the key and the range, and
/// files that cannot be opened throw lowlevel_file::file_error.

inline constexpr float kDefaultCidLength = 12.0f;

/// "CIDLength" in seconds; a missing file reads as an empty one. Never
/// creates or writes the file.
float readCidLength(const std::filesystem::path &path);

/// The DTMF settings of `path`; a missing file is first created holding only
/// the header of section "system".
DtmfSettings readDtmfSettings(const std::filesystem::path &path);

/// The DTMF settings of a file that belongs to someone else, such as the
/// logger's "logger.ini": nothing is ever created or written, and a missing
/// file throws Configuration::FileNotFoundError.
DtmfSettings readExistingDtmfSettings(const std::filesystem::path &path);

/// Sets the seven DTMF keys in section "system" (both created when missing)
/// and saves; other lines stay as they were. Creates a missing file.
void writeDtmfSettings(const std::filesystem::path &path, const DtmfSettings &settings);

/// Copies the DTMF settings now in `path` into `backupPath`, then writes
/// `settings` into `path`. Nothing is written to `path` unless the backup
/// succeeded; a missing `path` throws Configuration::FileNotFoundError and
/// nothing is written at all.
void writeDtmfSettingsWithBackup(
    const std::filesystem::path &path, const std::filesystem::path &backupPath, const DtmfSettings &settings);

/// The logger's configuration files.
enum LoggerConfigFile : int {
    LoggerIni = 0, ///< "logger.ini"
    LoggerRes = 1, ///< "logger.res"
    LoggerInf = 2, ///< "logger.inf"
    RadioIni = 3, ///< "radio.ini"
};

/// The path of a logger configuration file in the system configuration
/// folder. Throws std::runtime_error "Invalid enum value for LoggerConfigFile"
/// for any other value.
std::filesystem::path loggerConfigFilePath(LoggerConfigFile file);

/// "CID.ini", "DTMF.ini" and "DTMF.ini.backup" in the per-user local
/// application data folder, which is created when missing.
std::filesystem::path cidConfigFilePath();
std::filesystem::path dtmfConfigFilePath();
std::filesystem::path dtmfBackupFilePath();
