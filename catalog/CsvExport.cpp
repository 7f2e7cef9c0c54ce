/*
 * Turns recordings into CSV lines through a RecordingAdapter. The path overload wraps a QSaveFile
 * around the device overload, which writes the header and then one line per non-null record.
 * csvLine puts every value in quotes and may pass it through spreadsheetSafeCell, but it does not
 * double quotes itself; adapters hand over texts with quotes already doubled, using helpers such
 * as escapeNotes and durationText.
 */
#include "CsvExport.h"

#include "RecordingAdapter.h"

#include <QSaveFile>

namespace {

QByteArray csvLine(const QStringList &values, CsvCells cells)
{
    QByteArray line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ',';
        line += '"';
        // The apostrophe is added before the cell is encoded to UTF-8.
        line += (cells == CsvCells::spreadsheetSafe ? spreadsheetSafeCell(values.at(i)) : values.at(i))
                    .toUtf8();
        line += '"';
    }
    line += '\n';
    return line;
}

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

bool isPlainPhoneNumber(const QString &value)
{
    bool digit = false;
    // A single leading + is skipped; any later + fails. Example: "+1 (555) 010" gives true; "-"
    // alone has no digit and gives false.
    for (qsizetype i = value.startsWith(QLatin1Char('+')) ? 1 : 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            digit = true;
        else if (c != u' ' && c != u'(' && c != u')' && c != u'-')
            return false;
    }
    return digit;
}

} // namespace

QString spreadsheetSafeCell(const QString &value)
{
    if (value.isEmpty())
        return value;
    switch (value.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
        break;
    default:
        return value;
    }
    // Example: "-5" and "+44 20" stay as they are, while "=SUM(A1)" and "-x" get the apostrophe.
    if (isPlainPhoneNumber(value))
        return value;
    return QLatin1Char('\'') + value;
}

bool writeCsv(const QString &filePath, const std::vector<RecordingInfoPtr> &recordings,
    const RecordingAdapter &adapter, CsvCells cells)
{
    // Written beside the target and renamed at the end, so a failed export
    // leaves an earlier file of that name intact.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // cancelWriting discards the temporary file, so the failed commit leaves nothing behind.
    if (!writeCsv(static_cast<QIODevice &>(file), recordings, adapter, cells)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeCsv(QIODevice &device, const std::vector<RecordingInfoPtr> &recordings,
    const RecordingAdapter &adapter, CsvCells cells)
{
    if (device.write(csvLine(adapter.header(), cells)) < 0)
        return false;
    for (const RecordingInfoPtr &record : recordings) {
        // Null records are skipped rather than treated as errors.
        if (record && device.write(csvLine(adapter.row(*record), cells)) < 0)
            return false;
    }
    return true;
}

QString durationText(qint64 seconds, bool alwaysShowHours)
{
    if (seconds < 0)
        return {};
    const qint64 minutes = seconds / 60;
    // Example: 90061 s gives 1501 minutes and 1 day; then hours are 25-24=1, minutes 1501-1500=1,
    // seconds 90061-90060=1, so the result is "01:01:01:01".
    const qint64 days = minutes / 1440;
    QString text;
    if (days >= 1)
        text += twoDigits(days) + QLatin1Char(':');
    // With a day or more, hours are written even when zero.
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
