/*
 * Parses and formats the numbers of the INI files. parseInt and parseFloat run std::from_chars
 * over the whole text, after dropping one optional leading '+'. They throw bad_lexical_cast when
 * the conversion fails or any character is left over, and formatInt and formatFloat produce the
 * text written back.
 */
#include "LexicalCast.h"

#include <charconv>
#include <cstdio>
#include <system_error>

namespace Configuration {

namespace {

// from_chars takes '-' but not '+'; a '+' must be followed by the number itself.
std::string_view withoutPlus(std::string_view text)
{
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            return {};
    }
    return text;
}

template <typename T, typename... Format> bool parseWhole(std::string_view text, T &value, Format... format)
{
    const std::string_view digits = withoutPlus(text);
    // An empty text, a lone "+" and a doubled sign such as "+-5" all arrive here as empty and
    // fail.
    if (digits.empty())
        return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, format...);
    // Both a failed or out-of-range conversion and leftover characters fail: for "12x" from_chars
    // stops at 'x', so end falls short of the text's end.
    return error == std::errc() && end == digits.data() + digits.size();
}

} // namespace

bad_lexical_cast::bad_lexical_cast(std::string_view text, const char *targetType)
    : std::runtime_error("bad lexical cast: \"" + std::string(text) + "\" is not " + targetType)
{
}

int parseInt(std::string_view text)
{
    int value = 0;
    if (!parseWhole(text, value))
        throw bad_lexical_cast(text, "an integer");
    return value;
}

float parseFloat(std::string_view text)
{
    float value = 0;
    if (!parseWhole(text, value, std::chars_format::general))
        throw bad_lexical_cast(text, "a number");
    return value;
}

std::string formatInt(int value)
{
    return std::to_string(value);
}

std::string formatFloat(float value)
{
    char buffer[32];
    // Nine significant digits are enough for any float to read back as the same value.
    const int length = std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace Configuration
