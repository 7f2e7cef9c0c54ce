/*
 * Builds the message text of each configuration error and hands it to Exception together with the
 * throw site. Exception keeps that location beside the std::runtime_error text.
 */
#include "ConfigurationExceptions.h"

namespace Configuration {

Exception::Exception(const std::string &text, const std::source_location &where)
    : std::runtime_error(text)
    , m_where(where)
{
}

SyntaxError::SyntaxError(
    const std::string &reason, const std::string &line, const std::source_location &where)
    : Exception("Syntax error. " + reason + ": \"" + line + "\"", where)
{
}

KeyNotFoundError::KeyNotFoundError(const std::string &key, const std::source_location &where)
    : Exception("Key not found: " + key, where)
{
}

SectionNotFoundError::SectionNotFoundError(const std::string &name, const std::source_location &where)
    : Exception("Section not found: " + name, where)
{
}

FileNotFoundError::FileNotFoundError(const std::string &path, const std::source_location &where)
    : Exception("File not found: " + path, where)
{
}

ValueOutOfRangeError::ValueOutOfRangeError(const std::string &key, const std::string &value,
    const std::string &minimum, const std::string &maximum, const std::source_location &where)
    : Exception(key + "=" + value + " is out of range: allowed " + minimum + " to " + maximum, where)
{
}

} // namespace Configuration
