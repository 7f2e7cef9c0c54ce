#include "CsvExport.h"

#include "RecordingAdapter.h"

#include <QSaveFile>

namespace {

QByteArray csvLine(const QStringList &values)
{
    QByteArray line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ',';
        line += '"';
        line += values.at(i).toUtf8();
        line += '"';
    }
    line += '\n';
    return line;
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

bool writeCsv(
    const QString &filePath, const std::vector<RecordingInfoPtr> &recordings, const RecordingAdapter &adapter)
{
    // Written beside the target and renamed at the end, so a failed export
    // leaves an earlier file of that name intact.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!writeCsv(static_cast<QIODevice &>(file), recordings, adapter)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeCsv(
    QIODevice &device, const std::vector<RecordingInfoPtr> &recordings, const RecordingAdapter &adapter)
{
    if (device.write(csvLine(adapter.header())) < 0)
        return false;
    for (const RecordingInfoPtr &record : recordings) {
        if (record && device.write(csvLine(adapter.row(*record))) < 0)
            return false;
    }
    return true;
}

QString durationText(qint64 seconds, bool alwaysShowHours)
{
    if (seconds < 0)
        return {};
    const qint64 minutes = seconds / 60;
    const qint64 days = minutes / 1440;
    QString text;
    if (days >= 1)
        text += twoDigits(days) + QLatin1Char(':');
    if (days >= 1 || minutes / 60 >= 1 || alwaysShowHours)
        text += twoDigits(minutes / 60 - 24 * days) + QLatin1Char(':');
    text += twoDigits(minutes - 60 * (minutes / 60)) + QLatin1Char(':') + twoDigits(seconds - 60 * minutes);
    return text;
}

QString escapeNotes(const QString &notes)
{
    QString escaped = notes;
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    escaped.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return escaped;
}
