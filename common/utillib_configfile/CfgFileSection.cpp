/*
 * Holds one INI section as a list of entries in file order, turning each line into either a
 * key-value entry or a verbatim one. Keys are looked up by a linear, ASCII case-insensitive search
 * for the first key-value match. Lookups, setValue and the parser all share find, whose not-found
 * result is the entry count.
 */
#include "CfgFileSection.h"

#include "ConfigurationExceptions.h"

#include <algorithm>

namespace {

constexpr const char *kBlanks = " \t";

bool isBlank(const std::string &line)
{
    return line.find_first_not_of(kBlanks) == std::string::npos;
}

std::string withoutTrailingBlanks(const std::string &text)
{
    const auto last = text.find_last_not_of(kBlanks);
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

char lowerAscii(char c)
{
    // Only A to Z are folded; every other byte, non-ASCII ones included, must match exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool equalsIgnoringCase(const std::string &a, const std::string &b)
{
    // Strings of different lengths are unequal, since the two-range form compares sizes as well.
    return std::ranges::equal(a, b, [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

C_CfgFileSection::C_CfgFileSection(std::string name)
    : m_name(std::move(name))
{
}

std::size_t C_CfgFileSection::find(const std::string &key) const
{
    const auto it = std::ranges::find_if(m_entries,
        [&](const Entry &entry) { return entry.isKeyValue && equalsIgnoringCase(entry.key, key); });
    return static_cast<std::size_t>(it - m_entries.begin());
}

const std::string &C_CfgFileSection::getValue(const std::string &key) const
{
    if (const std::size_t i = find(key); i < m_entries.size())
        return m_entries[i].value;
    throw Configuration::KeyNotFoundError(key);
}

std::string C_CfgFileSection::getValue(const std::string &key, const std::string &defaultValue) const
{
    const std::size_t i = find(key);
    return i < m_entries.size() ? m_entries[i].value : defaultValue;
}

bool C_CfgFileSection::hasKey(const std::string &key) const
{
    return find(key) < m_entries.size();
}

void C_CfgFileSection::setValue(const std::string &key, const std::string &value)
{
    if (const std::size_t i = find(key); i < m_entries.size()) {
        m_entries[i].value = value;
        return;
    }
    // A new key keeps the case it was given and lands after any trailing comment lines of the
    // section.
    m_entries.push_back({ key, value, true });
}

void C_CfgFileSection::ParseAndInsertKeyValue(const std::string &line)
{
    // isBlank is tested first, so front() is never taken on an empty line.
    if (isBlank(line) || line.front() == '#' || line.front() == '/' || line.front() == ';') {
        m_entries.push_back({ line, std::string(), false });
        return;
    }
    const auto equals = line.find('=');
    if (equals == std::string::npos)
        throw Configuration::SyntaxError(Configuration::SyntaxError::kKeyValueFormatViolated, line);
    // Only trailing blanks are cut and the first '=' splits, so "a = b=c" gives key "a" and value
    // " b=c".
    m_entries.push_back({ withoutTrailingBlanks(line.substr(0, equals)),
        withoutTrailingBlanks(line.substr(equals + 1)), true });
}

std::string ParseSectionHeader(const std::string &line)
{
    const auto close = line.find(']');
    if (line.empty() || line.front() != '[' || close == std::string::npos)
        throw Configuration::SyntaxError(Configuration::SyntaxError::kSectionHeaderInvalid, line);
    // The leading '[' is already checked, so close is at least 1: "[net]x" gives "net" and "[]"
    // gives an empty name.
    return line.substr(1, close - 1);
}
