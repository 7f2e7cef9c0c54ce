#include "ColumnListRecordingAdapter.h"

#include "CsvExport.h"

#include <cstdio>

namespace {

// Formatted by hand: the toolkit's pattern formatting costs more than the rest of a row.
QString dateText(const QDate &d)
{
    if (!d.isValid())
        return {};
    if (d.year() < 0 || d.year() > 9999)
        return d.toString(QStringLiteral("MM/dd/yyyy"));
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.month(), d.day(), d.year());
    return QString::fromLatin1(text);
}

QString timeText(const QTime &t)
{
    if (!t.isValid())
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour(), t.minute(), t.second());
    return QString::fromLatin1(text);
}

/// Every value is written between double quotes, so a quote inside one is
/// doubled, as CSV readers expect; otherwise a caller-ID name such as
/// "ACME" would end its field early and shift the rest of the row.
QString quoted(QString value)
{
    value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return value;
}

} // namespace

const QStringList &ColumnListRecordingAdapter::allColumns()
{
    static const QStringList kColumns {
        QStringLiteral("Date"),
        QStringLiteral("Time"),
        QStringLiteral("Line"),
        QStringLiteral("Dir"),
        QStringLiteral("Duration"),
        QStringLiteral("Number"),
        QStringLiteral("DTMF"),
        QStringLiteral("CID"),
        QStringLiteral("CIDName"),
        QStringLiteral("Notes"),
        QStringLiteral("Path"),
    };
    return kColumns;
}

ColumnListRecordingAdapter::ColumnListRecordingAdapter(QStringList columns)
    : m_columns(std::move(columns))
{
}

QStringList ColumnListRecordingAdapter::header() const
{
    return m_columns;
}

QStringList ColumnListRecordingAdapter::row(const RecordingInfo &record) const
{
    QString direction;
    if (record.direction)
        direction = *record.direction == incoming ? QStringLiteral("IN") : QStringLiteral("OUT");
    const QStringList texts {
        dateText(record.start.date()),
        timeText(record.start.time()),
        quoted(record.lineName),
        direction,
        durationText(record.length, false),
        quoted(record.number),
        quoted(record.dtmf),
        quoted(record.cid),
        quoted(record.cidName),
        escapeNotes(record.notes),
        quoted(record.path),
    };
    if (m_columns.isEmpty())
        return texts;
    QStringList result;
    const QStringList &names = allColumns();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (m_columns.contains(names.at(i)))
            result.append(texts.at(i));
    }
    return result;
}
