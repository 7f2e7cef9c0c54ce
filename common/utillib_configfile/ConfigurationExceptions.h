#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

/// Errors of the INI reader and writer. Each remembers where it was thrown
/// (operation, source file, line) for the log.
namespace Configuration {

class Exception : public std::runtime_error {
public:
    explicit Exception(
        const std::string &text, const std::source_location &where = std::source_location::current());

    const std::source_location &location() const noexcept { return m_where; }

private:
    std::source_location m_where;
};

/// "Syntax error. <reason>: "<line>""
class SyntaxError : public Exception {
public:
    static constexpr const char *kSectionHeaderInvalid = "Section header invalid";
    static constexpr const char *kKeyValueFormatViolated = "Key-value pair format violated";

    SyntaxError(const std::string &reason, const std::string &line,
        const std::source_location &where = std::source_location::current());
};

/// "Key not found: <key>"
class KeyNotFoundError : public Exception {
public:
    explicit KeyNotFoundError(
        const std::string &key, const std::source_location &where = std::source_location::current());
};

/// "Section not found: <name>"
class SectionNotFoundError : public Exception {
public:
    explicit SectionNotFoundError(
        const std::string &name, const std::source_location &where = std::source_location::current());
};

/// "File not found: <path>", for a file that is only ever read, never created.
class FileNotFoundError : public Exception {
public:
    explicit FileNotFoundError(
        const std::string &path, const std::source_location &where = std::source_location::current());
};

/// "<key>=<value> is out of range: allowed <minimum> to <maximum>"
class ValueOutOfRangeError : public Exception {
public:
    ValueOutOfRangeError(const std::string &key, const std::string &value, const std::string &minimum,
        const std::string &maximum, const std::source_location &where = std::source_location::current());
};

} // namespace Configuration
