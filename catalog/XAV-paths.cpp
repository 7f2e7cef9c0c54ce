/*
 * Reads the logger's folder layout from path text alone, without touching the disk. A path is cut
 * relative to a scan root, split into components, and each component is checked against the line,
 * date and file scheme. The QString and byte versions of extractXAVRelativePathByRoot apply the
 * same boundary rule. parseLayoutPath builds on parseDateFolderName and parseRecordingFileName,
 * while pathDepth and isRecordingFile are separate string checks.
 */
#include "XAV-paths.h"

#include <QDebug>

#include <charconv>
#include <vector>

namespace {

constexpr char kSeparator = '/';

// Repeated, leading and trailing separators give no empty parts, so "a//b/" yields "a" and "b".
// The loop runs while begin reaches the end, so a last part with no separator after it is kept.
std::vector<std::string> splitNonEmpty(const std::string &path)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    while (begin <= path.size()) {
        std::size_t end = path.find(kSeparator, begin);
        if (end == std::string::npos)
            end = path.size();
        if (end > begin)
            parts.push_back(path.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text)
{
    for (QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

/// A part of the name as a number; anything that is not a number reads as 0.
int numberOrZero(QStringView text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? value : 0;
}

void logNotUnderRoot(const QString &path, const QString &root)
{
    qDebug() << "Can't make relative path" << path << root;
}

} // namespace

std::optional<QString> extractXAVRelativePathByRoot(const QString &path, const QString &root)
{
    // The rest must begin at a component boundary: "/rec" is no root of "/recordings/x.au".
    const bool under = root.isEmpty()
        || (path.startsWith(root, Qt::CaseSensitive)
            && (path.size() == root.size() || root.endsWith(QLatin1Char(kSeparator))
                || path.at(root.size()) == QLatin1Char(kSeparator)));
    if (!under) {
        logNotUnderRoot(path, root);
        return std::nullopt;
    }
    qsizetype begin = root.size();
    // Separators after the root are skipped, so root "/rec" and path "/rec//d/x.au" give "d/x.au".
    // The root itself, or the root followed only by separators, gives ".".
    while (begin < path.size() && path.at(begin) == QLatin1Char(kSeparator))
        ++begin;
    if (begin == path.size())
        return QStringLiteral(".");
    return path.mid(begin);
}

std::optional<std::string> extractXAVRelativePathByRoot(const std::string &path, const std::string &root)
{
    // The same rule on the bytes: scanners call this for every file, and the
    // round trip through the toolkit's text cost more than the rule itself.
    const bool under = root.empty()
        || (path.starts_with(root)
            && (path.size() == root.size() || root.back() == kSeparator || path[root.size()] == kSeparator));
    if (!under) {
        // Bytes that differ name different folders, even where both read as
        // the same replacement character in the text form used for the log.
        logNotUnderRoot(QString::fromStdString(path), QString::fromStdString(root));
        return std::nullopt;
    }
    std::size_t begin = root.size();
    while (begin < path.size() && path[begin] == kSeparator)
        ++begin;
    if (begin == path.size())
        return std::string(".");
    return path.substr(begin);
}

std::optional<QDate> parseDateFolderName(const std::string &name)
{
    // Exactly eight ASCII digits are required, so each from_chars field parse succeeds; QDate then
    // rejects month 13 or day 32.
    if (name.size() != 8)
        return std::nullopt;
    for (char c : name) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    const auto field = [&name](std::size_t from, std::size_t count) {
        int value = 0;
        std::from_chars(name.data() + from, name.data() + from + count, value);
        return value;
    };
    const QDate date(field(0, 4), field(4, 2), field(6, 2));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> parseRecordingFileName(const std::string &name)
{
    const QString text = QString::fromStdString(name);
    // Two shapes are checked. Eleven characters are "HHmmss", one of d, u or s in either case, a
    // letter, then ".au"; for example "093015dA.au" gives 09:30:15. Nine characters are
    // "HHmmss.au".
    if (text.size() == 11) {
        const QChar kind = text.at(6).toLower();
        if (!allDigits(QStringView(text).left(6)) || (kind != u'd' && kind != u'u' && kind != u's')
            || !text.at(7).isLetter() || QStringView(text).mid(8).compare(u".au", Qt::CaseInsensitive) != 0)
            return std::nullopt;
    } else if (text.size() == 9) {
        if (!allDigits(QStringView(text).left(6))
            || QStringView(text).mid(6).compare(u".au", Qt::CaseInsensitive) != 0)
            return std::nullopt;
    }
    const QStringView view(text);
    const int hour = numberOrZero(view.mid(0, 2));
    const int minute = numberOrZero(view.mid(2, 2));
    const int second = numberOrZero(view.mid(4, 2));
    // Digits that pass the shape checks can still be out of range; "256000.au" is rejected here
    // for hour 25.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    return QTime(hour, minute, second);
}

std::optional<LayoutPath> parseLayoutPath(const std::string &relativePath, bool isFolder, bool pellux)
{
    LayoutPath result;
    result.layout = pellux ? XAVLayout::pellux : XAVLayout::standard;
    result.relativePath = relativePath;
    // The scan root as a folder is accepted with no components read.
    if (isFolder && (relativePath == "." || relativePath == "./"))
        return result;

    const std::vector<std::string> parts = splitNonEmpty(relativePath);
    // The standard layout needs line, date and file (3 parts), Pellux only date and file (2). A
    // folder may stop at any depth from 1 up to that count, while a file needs all of them.
    const std::size_t m = pellux ? 2 : 3;
    const std::size_t n = parts.size();
    if (isFolder ? (n < 1 || n > m) : n != m)
        return std::nullopt;

    std::size_t next = 0;
    // The line component is taken as it stands, without checks.
    if (!pellux)
        result.line = parts[next++];
    if (next < n) {
        result.date = parseDateFolderName(parts[next++]);
        if (!result.date)
            return std::nullopt;
    }
    if (next < n) {
        const auto time = parseRecordingFileName(parts[next]);
        if (!time)
            return std::nullopt;
        // The file name is kept next to the time it gave.
        result.time = LayoutTime { *time, parts[next] };
    }
    return result;
}

int pathDepth(const std::string &relativePath)
{
    // Otherwise the depth is separators plus one, so "a/b" gives 2 and "a//b" gives 3.
    if (relativePath == ".")
        return 0;
    int depth = 1;
    for (char c : relativePath) {
        if (c == kSeparator)
            ++depth;
    }
    return depth;
}

bool isRecordingFile(const std::string &path)
{
    const std::size_t lastSeparator = path.rfind(kSeparator);
    const std::size_t nameBegin = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
    const std::size_t dot = path.rfind('.');
    // The dot must lie in the last component, so "d.x/file" has no extension.
    if (dot == std::string::npos || dot < nameBegin)
        return false;
    std::string extension = path.substr(dot);
    // Only ASCII letters are lowered, so ".AU" and ".Au" both match.
    for (char &c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension == ".au";
}
