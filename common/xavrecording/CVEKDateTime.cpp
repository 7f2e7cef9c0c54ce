/*
 * Builds and updates the calendar fields of CVEKDateTime, either from explicit values, from the
 * clock through localtime_r, or partly through set, where -1 leaves a field as it is.
 */
#include "CVEKDateTime.h"

#include <ctime>

CVEKDateTime::CVEKDateTime(int year, int month, int day, int hour, int minute, int second, int dst)
    : m_year(year)
    , m_month(month)
    , m_day(day)
    , m_hour(hour)
    , m_minute(minute)
    , m_second(second)
    , m_dst(dst)
{
}

CVEKDateTime CVEKDateTime::currentLocal()
{
    return fromUnixTime(static_cast<std::int64_t>(std::time(nullptr)));
}

CVEKDateTime CVEKDateTime::fromUnixTime(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm {};
    // If the conversion fails, the default value (1970-01-01 00:00:00) is returned instead of an
    // error.
    if (!::localtime_r(&t, &tm))
        return CVEKDateTime();
    // tm_year counts from 1900 and tm_mon from 0; dst is not passed, so it stays -1.
    return CVEKDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void CVEKDateTime::set(int year, int month, int day, int hour, int minute, int second, int dst)
{
    const auto keep = [](int &field, int value) {
        if (value != -1)
            field = value;
    };
    keep(m_year, year);
    keep(m_month, month);
    keep(m_day, day);
    keep(m_hour, hour);
    keep(m_minute, minute);
    keep(m_second, second);
    keep(m_dst, dst);
}
