#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>
#include <string>

/// Layout of the logger's folder tree below a scan root: the standard layout
/// has line, date and file components, the Pellux layout only date and file.
enum class XAVLayout { standard, pellux };

/// What the last component of a recording's relative path tells.
struct LayoutTime {
    QTime time;
    std::string fileName;
};

/// A relative path read against the logger's folder layout.
struct LayoutPath {
    XAVLayout layout = XAVLayout::standard;
    std::string relativePath;
    std::optional<std::string> line;
    std::optional<QDate> date;
    std::optional<LayoutTime> time;
};

/// `path` relative to `root` without leading separators, "." for the root
/// itself; absent when `path` does not lie at or below `root`. Compared and
/// cut exactly as passed in.
std::optional<QString> extractXAVRelativePathByRoot(const QString &path, const QString &root);
/// The same for UTF-8 texts.
std::optional<std::string> extractXAVRelativePathByRoot(const std::string &path, const std::string &root);

/// Reads line, date and time from a relative path without touching the disk;
/// absent when the path does not follow the layout.
std::optional<LayoutPath> parseLayoutPath(const std::string &relativePath, bool isFolder, bool pellux);

/// A date folder name ("yyyyMMdd") as a date; absent when invalid.
std::optional<QDate> parseDateFolderName(const std::string &name);
/// The start time a recording file name gives; absent when the name is invalid.
std::optional<QTime> parseRecordingFileName(const std::string &name);

/// Number of "/"-separated parts of a relative path (empty parts counted); 0 for ".".
int pathDepth(const std::string &relativePath);

/// True when the last component's extension is ".au" in any case.
bool isRecordingFile(const std::string &path);
