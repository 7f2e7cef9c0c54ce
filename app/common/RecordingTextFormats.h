#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The texts in which the table, the filter panel and the export show a
// recording's values.

/// "[dd:][hh:]mm:ss", every number two digits wide; the hours appear from one
/// hour on, or always with `forceHours`. 75 -> "01:15", 90000 -> "01:01:00:00".
QString formatDuration(qint64 seconds, bool forceHours);

/// Groups a telephone number by its length: "555-1234", "(212) 555-0199",
/// "1 (212) 555-0199"; texts shorter than five characters stay as they are.
QString formatPhoneNumber(const QString &text);

/// The time pattern of the time edits: "HH:mm:ss" or "hh:mm:ss AP".
QString timeDisplayPattern(bool timeFormat24);

/// The date and time pattern of the table's date cells.
QString dateTimeDisplayPattern(bool timeFormat24);

/// `value` rendered with `dateTimeDisplayPattern`, without parsing the
/// pattern on every call: the table renders dates whenever it draws or
/// measures them. Empty for an invalid value.
QString formatDateTime(const QDateTime &value, bool timeFormat24);
