#pragma once

#include "handle_lock.h"

namespace lowlevel_file {

/// A whole-file lock (the file's growth included) on a handle_lock, held for
/// the object's life: shared or exclusive, an open-file-description lock, so
/// it serialises this program's threads and other processes alike. The handle
/// must outlive the lock.
class io_lock {
public:
    /// Upgrades the handle (read-write when exclusive, else read), then waits
    /// for the lock: without a time-out as long as it takes; with one, throws
    /// temporarily_unavailable once it has passed. Other failures throw
    /// file_error ("File open failed", "fcntl"). If the lock is not taken, the
    /// upgrade stays.
    io_lock(handle_lock &handle, bool exclusive, const timeout_t &timeout = std::nullopt);
    virtual ~io_lock();

    io_lock(const io_lock &) = delete;
    io_lock &operator=(const io_lock &) = delete;

    handle_lock &handle() const noexcept { return m_handle; }
    bool exclusive() const noexcept { return m_exclusive; }

private:
    handle_lock &m_handle;
    bool m_exclusive;
    unsigned m_generation;
};

} // namespace lowlevel_file
