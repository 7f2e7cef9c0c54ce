#pragma once

#include "file_error.h"

#include <exception>
#include <source_location>

namespace lowlevel_file {

/// The file was held by somebody else for longer than the caller's time-out.
/// Thrown with std::throw_with_nested, so the "File open failed" error that
/// ended the wait is its nested cause (std::rethrow_if_nested).
class temporarily_unavailable : public std::exception {
public:
    explicit temporarily_unavailable(
        const std::source_location &where = std::source_location::current()) noexcept
        : m_where(where)
    {
    }

    const char *what() const noexcept override;
    const std::source_location &location() const noexcept { return m_where; }

private:
    std::source_location m_where;
};

/// Throws temporarily_unavailable with a file_error ("File open failed",
/// `errnum`, `call`) as its nested cause.
[[noreturn]] void throwTemporarilyUnavailable(int errnum, const id &fileName, const char *call,
    const std::source_location &where = std::source_location::current());

} // namespace lowlevel_file
