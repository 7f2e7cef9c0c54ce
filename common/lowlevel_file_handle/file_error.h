#pragma once

#include <filesystem>
#include <memory>
#include <source_location>
#include <system_error>

namespace lowlevel_file {

/// The file name as the caller gave it; on Linux a byte string (UTF-8 by
/// convention), so that every file the system can name is reachable.
using id = std::filesystem::path;

/// A failed system call on a file: errno in the system category, a fixed text
/// ("File open failed", "File truncation failed", ...), the file name, the name
/// of the failing call and where in the source it was raised.
class file_error : public std::system_error {
public:
    file_error(int errnum, const char *text, const id &fileName, const char *call,
        const std::source_location &where = std::source_location::current());

    const id &fileName() const noexcept { return *m_fileName; }
    const char *call() const noexcept { return m_call; }
    const std::source_location &location() const noexcept { return m_where; }

private:
    // Shared so that copying the exception cannot throw.
    std::shared_ptr<const id> m_fileName;
    const char *m_call;
    std::source_location m_where;
};

inline constexpr const char *kOpenFailed = "File open failed";
inline constexpr const char *kTruncationFailed = "File truncation failed";

[[noreturn]] void throwOpenFailed(int errnum, const id &fileName, const char *call,
    const std::source_location &where = std::source_location::current());

} // namespace lowlevel_file
