#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

/// Number <-> text conversions of the INI files. Reading takes the whole text:
/// no leading or trailing blanks, nothing after the number.
namespace Configuration {

/// A value text that is not a number of the wanted type.
class bad_lexical_cast : public std::runtime_error {
public:
    bad_lexical_cast(std::string_view text, const char *targetType);
};

/// An optional sign followed by decimal digits, within the range of int.
int parseInt(std::string_view text);
/// Decimal or exponent notation, "nan" and "inf"/"infinity" in any case, with
/// an optional sign; out-of-range values are rejected.
float parseFloat(std::string_view text);

std::string formatInt(int value);
/// Nine significant digits in printf's %g notation (0.3f gives "0.300000012").
std::string formatFloat(float value);

} // namespace Configuration
