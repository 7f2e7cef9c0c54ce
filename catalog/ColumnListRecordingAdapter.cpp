#include "ColumnListRecordingAdapter.h"

#include "CsvExport.h"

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
        record.start.date().toString(QStringLiteral("MM/dd/yyyy")),
        record.start.time().toString(QStringLiteral("HH:mm:ss")),
        record.lineName,
        direction,
        durationText(record.length, false),
        record.number,
        record.dtmf,
        record.cid,
        record.cidName,
        escapeNotes(record.notes),
        record.path,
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
