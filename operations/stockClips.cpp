/*
 * Maps a timestamp's fields to the names of the stock clips that speak them, in speaking order.
 * Each helper returns an empty list for a value it cannot speak, so timestamp() simply leaves that
 * field out. all() lists every name these helpers can produce for the years 1900–2099.
 */
#include "stockClips.h"

#include <array>

namespace stockClips {

namespace {

const std::array<const char *, 12> kMonths
    = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};

void add(std::vector<std::string> &to, const std::vector<std::string> &names)
{
    to.insert(to.end(), names.begin(), names.end());
}

} // namespace

std::vector<std::string> year(int year)
{
    if (year == 2000)
        return {"2000"};
    if (year > 2000 && year <= 2099)
        return {"2000_", std::to_string(year - 2000)};
    if (year >= 1900 && year <= 1999) {
        // For 1987 the decade is 87 / 10 * 10 = 80, giving "19", "80" and then "7"; 1990 stops at
        // "19", "90".
        std::vector<std::string> names {"19", std::to_string((year - 1900) / 10 * 10)};
        if (year % 10 != 0)
            names.push_back(std::to_string(year % 10));
        return names;
    }
    return {};
}

std::vector<std::string> month(int month)
{
    if (month < 1 || month > 12)
        return {};
    return {kMonths[std::size_t(month - 1)]};
}

std::vector<std::string> number(int n)
{
    if (n < 0)
        return {};
    return {std::to_string(n)};
}

std::vector<std::string> timestamp(const CVEKDateTime &time)
{
    std::vector<std::string> names = year(time.year());
    add(names, month(time.month()));
    // A negative field adds nothing, so the remaining names keep their speaking order.
    for (const int n : {time.day(), time.hour(), time.minute(), time.second()})
        add(names, number(n));
    return names;
}

std::vector<std::string> all()
{
    // Years speak 1–99, seconds and minutes 0–59: the numbers 0–99 cover all.
    std::vector<std::string> names;
    for (int n = 0; n <= 99; ++n)
        names.push_back(std::to_string(n));
    names.insert(names.end(), kMonths.begin(), kMonths.end());
    add(names, {"2000", "2000_", kEndOfRecording});
    return names;
}

} // namespace stockClips
