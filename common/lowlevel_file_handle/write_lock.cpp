/*
 * An exclusive lock that upgrades the handle to read-write, plus truncation at the current offset.
 */
#include "write_lock.h"

#include <cerrno>
#include <unistd.h>

namespace lowlevel_file {

write_lock::write_lock(handle_lock &handle, const timeout_t &timeout)
    : io_lock(handle, true, timeout)
{
}

write_lock::~write_lock() = default;

void write_lock::truncate()
{
    const int fd = handle().handle();
    // SEEK_CUR reads the offset without moving it; for example, right after the upgrade's re-open
    // with nothing written, it is 0 and the file is emptied.
    const off_t position = ::lseek(fd, 0, SEEK_CUR);
    if (position < 0)
        throw file_error(errno, kTruncationFailed, handle().path(), "lseek");
    while (::ftruncate(fd, position) != 0) {
        if (errno != EINTR)
            throw file_error(errno, kTruncationFailed, handle().path(), "ftruncate");
    }
}

} // namespace lowlevel_file
