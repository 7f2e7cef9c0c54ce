/*
 * Builds the file name and path of a recording's copy from the file's stem, its start date and its
 * line name. Both the stem and the line name pass through withoutControlCharacters. The line name
 * first loses path separators and "..", so the result stays a single name in the chosen folder.
 */
#include "CopyDestination.h"

#include <QFileInfo>

namespace {

/// Control characters would reach terminals and scripts that list the folder.
QString withoutControlCharacters(QString text)
{
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('_');
    }
    return text;
}

QString safeLineName(QString line)
{
    if (line.isEmpty())
        return QStringLiteral("(No_Line)");
    line.replace(QLatin1Char('/'), QLatin1Char('_'));
    // Slashes are replaced first, so "../x" becomes ".._x" and then "__x".
    line.replace(QStringLiteral(".."), QStringLiteral("_"));
    return withoutControlCharacters(line);
}

} // namespace

QString copyDestinationName(const RecordingInfo &recording, bool convertToWav)
{
    const QDate date = recording.start.date();
    // Each part is zero-padded to at least two digits and the year is wider, so month 3 and day 5
    // give "03" and "05".
    const QString day = QStringLiteral("%1%2%3")
                            .arg(date.year(), 2, 10, QLatin1Char('0'))
                            .arg(date.month(), 2, 10, QLatin1Char('0'))
                            .arg(date.day(), 2, 10, QLatin1Char('0'));
    // completeBaseName drops only the last suffix, so "call.2.au" keeps "call.2".
    const QString stem = withoutControlCharacters(QFileInfo(recording.path).completeBaseName());
    return stem + QLatin1Char('_') + day + QLatin1Char('_')
        + safeLineName(recording.lineName) + (convertToWav ? QStringLiteral(".wav") : QStringLiteral(".au"));
}

QString copyDestinationPath(const QString &folder, const RecordingInfo &recording, bool convertToWav)
{
    const QString name = copyDestinationName(recording, convertToWav);
    if (folder.isEmpty())
        return name;
    // A folder that ends in a slash gets no second one: "out/" and "out" both give "out/" followed
    // by the name.
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}
