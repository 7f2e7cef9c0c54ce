#include "io_lock.h"

#include <cerrno>
#include <fcntl.h>

namespace lowlevel_file {

namespace {

struct flock wholeFile(short type)
{
    struct flock lock { };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // to the end, however far the file grows
    lock.l_pid = 0; // required for open-file-description locks
    return lock;
}

bool lockViolation(int err)
{
    return err == EAGAIN || err == EACCES;
}

} // namespace

io_lock::io_lock(handle_lock &handle, bool exclusive, const timeout_t &timeout)
    : m_handle(handle)
    , m_exclusive(exclusive)
{
    m_handle.upgrade(true, exclusive, timeout);
    m_generation = m_handle.m_generation;

    struct flock lock = wholeFile(exclusive ? F_WRLCK : F_RDLCK);
    if (!timeout) {
        while (::fcntl(m_handle.handle(), F_OFD_SETLKW, &lock) != 0) {
            if (errno != EINTR)
                throwOpenFailed(errno, m_handle.path(), "fcntl");
        }
        return;
    }
    retryTimer timer(timeout);
    while (::fcntl(m_handle.handle(), F_OFD_SETLK, &lock) != 0) {
        const int err = errno;
        if (err == EINTR)
            continue;
        if (!lockViolation(err))
            throwOpenFailed(err, m_handle.path(), "fcntl");
        if (timer.expired())
            throwTemporarilyUnavailable(err, m_handle.path(), "fcntl");
        timer.wait();
    }
}

io_lock::~io_lock()
{
    // A re-open since the lock was taken closed its descriptor, and the lock
    // went with it.
    if (m_generation != m_handle.m_generation)
        return;
    struct flock lock = wholeFile(F_UNLCK);
    ::fcntl(m_handle.handle(), F_OFD_SETLK, &lock);
}

} // namespace lowlevel_file
