#include "finishedOutput.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char *kSuffix = "~xav";
constexpr std::size_t kSuffixLength = 4;
// "~" and eight hex digits.
constexpr std::size_t kMarkLength = 9;
constexpr long kFallbackNameLimit = 255;

std::size_t nameLimit(const fs::path &folder)
{
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    const long limit = ::pathconf(where.c_str(), _PC_NAME_MAX);
    return std::size_t(limit > 0 ? limit : kFallbackNameLimit);
}

std::uint32_t fnv1a(const std::string &text)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= std::uint8_t(c);
        hash *= 16777619u;
    }
    return hash;
}

/// The first `length` bytes of `name` or fewer, never ending inside a UTF-8 sequence.
std::string cut(const std::string &name, std::size_t length)
{
    while (length > 0 && length < name.size() && (std::uint8_t(name[length]) & 0xC0) == 0x80)
        --length;
    return name.substr(0, length);
}

/// Opens `path` read-only with `flags` and calls fsync on it: 0, or the errno.
int syncPath(const fs::path &path, int flags)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

std::error_code errorCode(int error)
{
    return std::error_code(error, std::generic_category());
}

} // namespace

namespace finishedOutput {

fs::path temporaryPath(const fs::path &path)
{
    const std::string name = path.filename().string();
    const std::size_t limit = nameLimit(path.parent_path());
    if (name.size() + kSuffixLength <= limit)
        return path.parent_path() / (name + kSuffix);
    char mark[kMarkLength + 1];
    std::snprintf(mark, sizeof mark, "~%08x", unsigned(fnv1a(name)));
    const std::size_t room = limit > kSuffixLength + kMarkLength ? limit - kSuffixLength - kMarkLength : 0;
    return path.parent_path() / (cut(name, room) + mark + kSuffix);
}

void moveIntoPlace(const fs::path &temporary, const fs::path &path)
{
    if (const int error = syncPath(temporary, 0))
        throw fs::filesystem_error(
            "Can't write the finished output to the disk", temporary, errorCode(error));
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        throw fs::filesystem_error(
            "Can't move the finished output into place", temporary, path, errorCode(error));
    }
    // The rename is durable only once the folder is. A folder that cannot be
    // synced (some network file systems) holds the new file all the same.
    const fs::path folder = path.parent_path();
    syncPath(folder.empty() ? fs::path(".") : folder, O_DIRECTORY);
}

} // namespace finishedOutput
