/*
 * Builds display texts digit by digit for durations, phone numbers and dates, avoiding pattern
 * parsing in the common case. The display patterns themselves come from Settings.
 */
#include "RecordingTextFormats.h"

#include <algorithm>

#include "ProgramSettings.h"

namespace {

void appendTwoDigits(QString &text, qint64 value)
{
    // Fast path for 0..99. Other values, such as 123 or -5, go through QString::number, padded to
    // at least two characters.
    if (value >= 0 && value < 100) {
        text += QLatin1Char(char('0' + value / 10));
        text += QLatin1Char(char('0' + value % 10));
    } else {
        text += QString::number(value).rightJustified(2, QLatin1Char('0'));
    }
}

} // namespace

QString formatDuration(qint64 seconds, bool forceHours)
{
    const qint64 minutes = seconds / 60;
    // There are 1440 minutes in a day. Example for 90000 s: minutes 1500, days 1, hours 1500/60 -
    // 24 = 1, then "00" and "00", giving "01:01:00:00".
    const qint64 days = minutes / 1440;
    QString text;
    text.reserve(11);
    if (days >= 1) {
        appendTwoDigits(text, days);
        text += QLatin1Char(':');
    }
    // Hours are always shown when there are days, so no field is skipped.
    if (days > 0 || minutes >= 60 || forceHours) {
        appendTwoDigits(text, minutes / 60 - days * 24);
        text += QLatin1Char(':');
    }
    appendTwoDigits(text, minutes % 60);
    text += QLatin1Char(':');
    appendTwoDigits(text, seconds % 60);
    return text;
}

QString formatPhoneNumber(const QString &text)
{
    const qsizetype n = text.size();
    // Markers such as "<PRIVATE>" and other non-numeric texts are shown as
    // they are: cutting them into a number's groups makes them unreadable.
    const bool digitsOnly = std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    // Example: "5551234" (7 digits) gives "555-1234". "12125550199" (11 digits) gives "1 (212)
    // 555-0199", and any digits beyond ten form the leading group.
    if (n < 5 || !digitsOnly)
        return text;
    if (n < 8)
        return text.first(n - 4) + QLatin1Char('-') + text.last(4);
    if (n < 11)
        return QLatin1Char('(') + text.first(n - 7) + QLatin1String(") ") + text.sliced(n - 7, 3) + QLatin1Char('-')
            + text.last(4);
    return text.first(n - 10) + QLatin1String(" (") + text.sliced(n - 10, 3) + QLatin1String(") ")
        + text.sliced(n - 7, 3) + QLatin1Char('-') + text.last(4);
}

QString timeDisplayPattern(bool timeFormat24)
{
    return Settings::formatString(Settings::TimeFormat::Time, timeFormat24);
}

QString dateTimeDisplayPattern(bool timeFormat24)
{
    return Settings::formatString(Settings::TimeFormat::DateTime, timeFormat24);
}

QString formatDateTime(const QDateTime &value, bool timeFormat24)
{
    if (!value.isValid())
        return {};
    const QDate date = value.date();
    const QTime time = value.time();
    // The fast path writes the year as exactly four digits, so other years use the pattern.
    if (date.year() < 1000 || date.year() > 9999)
        return value.toString(dateTimeDisplayPattern(timeFormat24));
    // "MM/dd/yyyy HH:mm:ss" or "MM/dd/yyyy hh:mm:ss AP"
    int hour = time.hour();
    if (!timeFormat24)
        hour = hour % 12 == 0 ? 12 : hour % 12;
    QString text;
    text.reserve(22);
    appendTwoDigits(text, date.month());
    text += QLatin1Char('/');
    appendTwoDigits(text, date.day());
    text += QLatin1Char('/');
    // The year is split into two-digit halves to keep inner zeros, for example 1005 gives "10"
    // then "05".
    appendTwoDigits(text, date.year() / 100);
    appendTwoDigits(text, date.year() % 100);
    text += QLatin1Char(' ');
    appendTwoDigits(text, hour);
    text += QLatin1Char(':');
    appendTwoDigits(text, time.minute());
    text += QLatin1Char(':');
    appendTwoDigits(text, time.second());
    if (!timeFormat24)
        text += time.hour() < 12 ? QLatin1String(" AM") : QLatin1String(" PM");
    return text;
}
