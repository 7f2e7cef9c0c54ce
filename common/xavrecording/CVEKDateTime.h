#pragma once

#include <cstdint>

/// Date and time of the recording library: local calendar fields as the
/// logger writes them, with no time zone attached. The seventh field is the
/// daylight-saving indicator; it is -1 (unknown) for every value built here.
class CVEKDateTime {
public:
    CVEKDateTime() = default;
    CVEKDateTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);

    static CVEKDateTime currentLocal();
    /// Seconds since 1970-01-01 00:00:00 UTC, converted to local time.
    static CVEKDateTime fromUnixTime(std::int64_t seconds);

    /// Partial assignment: -1 in any argument keeps that field as it is.
    void set(int year, int month, int day, int hour, int minute, int second, int dst = -1);

    int year() const { return m_year; }
    int month() const { return m_month; }
    int day() const { return m_day; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    int second() const { return m_second; }
    int dst() const { return m_dst; }

    bool operator==(const CVEKDateTime &) const = default;

private:
    int m_year = 1970;
    int m_month = 1;
    int m_day = 1;
    int m_hour = 0;
    int m_minute = 0;
    int m_second = 0;
    int m_dst = -1;
};
