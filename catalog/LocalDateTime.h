#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <compare>
#include <limits>

/// A local date and time as the logger wrote it: a calendar date and a time
/// of day, without the time-zone lookup that a local QDateTime makes when it
/// is built. Records are built by the thousand and mostly only shown or
/// compared with each other, so the conversion is made only where an instant
/// is asked for (toDateTime and the functions built on it). Reads like the
/// QDateTime it stands for; two values compare by date, then time of day.
class LocalDateTime {
public:
    LocalDateTime() = default;
    LocalDateTime(QDate date, QTime time)
        : m_date(date)
        , m_time(time)
    {
    }
    /// Keeps the local date and time of `value`.
    LocalDateTime(const QDateTime &value) // NOLINT(google-explicit-constructor): stands for a QDateTime
    {
        if (value.isValid()) {
            const QDateTime local = value.timeSpec() == Qt::LocalTime ? value : value.toLocalTime();
            m_date = local.date();
            m_time = local.time();
        }
    }

    /// The local QDateTime (the conversion happens here).
    QDateTime toDateTime() const { return isValid() ? QDateTime(m_date, m_time) : QDateTime(); }
    operator QDateTime() const { return toDateTime(); } // NOLINT(google-explicit-constructor)

    bool isValid() const { return m_date.isValid() && m_time.isValid(); }
    /// As QDateTime's date() and time(): invalid parts when the value is.
    QDate date() const { return isValid() ? m_date : QDate(); }
    QTime time() const { return isValid() ? m_time : QTime(); }

    QString toString(const QString &format) const { return toDateTime().toString(format); }
    QString toString(Qt::DateFormat format = Qt::TextDate) const { return toDateTime().toString(format); }
    QDateTime addSecs(qint64 seconds) const { return toDateTime().addSecs(seconds); }
    qint64 msecsTo(const QDateTime &other) const { return toDateTime().msecsTo(other); }
    qint64 toMSecsSinceEpoch() const { return toDateTime().toMSecsSinceEpoch(); }
    qint64 toSecsSinceEpoch() const { return toDateTime().toSecsSinceEpoch(); }
    /// A number that orders values as operator<=> does (invalid ones lowest),
    /// made without the time-zone lookup: for sorting thousands of records.
    qint64 orderKey() const
    {
        constexpr qint64 kMSecsPerDay = 24 * 3600 * 1000;
        return isValid() ? m_date.toJulianDay() * kMSecsPerDay + m_time.msecsSinceStartOfDay()
                         : std::numeric_limits<qint64>::min();
    }

    /// Invalid values first, as with QDateTime; then by date and time of day.
    friend bool operator==(const LocalDateTime &a, const LocalDateTime &b)
    {
        return a.isValid() == b.isValid() && (!a.isValid() || (a.m_date == b.m_date && a.m_time == b.m_time));
    }
    friend std::strong_ordering operator<=>(const LocalDateTime &a, const LocalDateTime &b)
    {
        if (!a.isValid() || !b.isValid())
            return a.isValid() <=> b.isValid();
        if (a.m_date != b.m_date)
            return a.m_date.toJulianDay() <=> b.m_date.toJulianDay();
        return a.m_time.msecsSinceStartOfDay() <=> b.m_time.msecsSinceStartOfDay();
    }
    /// Against a QDateTime: as two QDateTimes compare, by the instant.
    friend bool operator==(const LocalDateTime &a, const QDateTime &b) { return a.toDateTime() == b; }
    friend bool operator<(const LocalDateTime &a, const QDateTime &b) { return a.toDateTime() < b; }
    friend bool operator<=(const LocalDateTime &a, const QDateTime &b) { return a.toDateTime() <= b; }
    friend bool operator>(const LocalDateTime &a, const QDateTime &b) { return a.toDateTime() > b; }
    friend bool operator>=(const LocalDateTime &a, const QDateTime &b) { return a.toDateTime() >= b; }
    friend bool operator<(const QDateTime &a, const LocalDateTime &b) { return a < b.toDateTime(); }
    friend bool operator<=(const QDateTime &a, const LocalDateTime &b) { return a <= b.toDateTime(); }
    friend bool operator>(const QDateTime &a, const LocalDateTime &b) { return a > b.toDateTime(); }
    friend bool operator>=(const QDateTime &a, const LocalDateTime &b) { return a >= b.toDateTime(); }

private:
    QDate m_date;
    QTime m_time;
};
