#pragma once

#include "CVEKDateTime.h"

#include <string>
#include <vector>

/// Names of the stock audio clips that speak a timestamp. A clip named N is
/// the file N + ".au" in the stock audio folder.
namespace stockClips {

inline const std::string kEndOfRecording = "eor";

/// 2001–2099: "2000_" and the rest; 2000: "2000"; 1900–1999: "19", the
/// decade and the year's last digit unless 0. Other years speak nothing.
std::vector<std::string> year(int year);
/// "jan" ... "dec"; nothing for a number outside 1–12.
std::vector<std::string> month(int month);
/// The decimal number; nothing for a negative one.
std::vector<std::string> number(int n);
/// Year, month, day, hour, minute and second, in the order they are spoken.
std::vector<std::string> timestamp(const CVEKDateTime &time);

/// Every clip a run can ask for (for the years 1900–2099).
std::vector<std::string> all();

} // namespace stockClips
