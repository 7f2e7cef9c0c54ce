#pragma once

#include "file_error.h"
#include "instanceCounter.h"
#include "retryTimer.h"
#include "temporarily_unavailable.h"

#include <cstdint>
#include <optional>

namespace lowlevel_file {

/// One open descriptor of one file. Without data access it is an O_PATH
/// descriptor: it keeps the file open while other programs may still delete
/// or rename it; upgrade() raises it to read or read-write access on the very
/// same file, even after it was renamed or deleted. Not thread-safe: callers
/// that share one handle between threads serialise its use themselves.
class handle_lock {
public:
    /// `mayOpen` alone opens an existing file, `mayCreate` alone creates a new
    /// one (fails when the file exists), both open or create; at least one must
    /// be set. `write` gives read-write access, `read` alone read access,
    /// neither no data access. Throws file_error ("File open failed", "open").
    handle_lock(id path, bool mayOpen, bool mayCreate, bool read, bool write,
        const timeout_t &timeout = std::nullopt);
    ~handle_lock();

    handle_lock(const handle_lock &) = delete;
    handle_lock &operator=(const handle_lock &) = delete;

    const id &path() const noexcept { return m_path; }
    /// The descriptor; it changes with every upgrade or downgrade.
    int handle() const noexcept { return m_handle; }
    bool io() const noexcept { return m_io; }
    bool writable() const noexcept { return m_writable; }
    /// The size of a regular file as its opening found it, before any lock
    /// was taken; none after a re-open or close.
    std::optional<std::int64_t> sizeAtOpen() const noexcept { return m_sizeAtOpen; }

    /// Raises the access to at least read-write (`write`) or read (`io`).
    /// A re-open starts at file offset 0. Throws file_error ("reopen").
    void upgrade(bool io, bool write, const timeout_t &timeout = std::nullopt);
    /// Lowers the access to at most read (`io`) or read-write (`write`).
    /// Closing the old descriptor drops any whole-file lock taken on it.
    void downgrade(bool io, bool write, const timeout_t &timeout = std::nullopt);
    /// Closes the descriptor before the object dies. The whole-file locks
    /// taken on it go with it (this is its open file's last descriptor), and
    /// the lock objects still alive no longer release them one by one.
    void close() noexcept;

private:
    friend class io_lock;

    void reopen(bool io, bool write);

    id m_path;
    int m_handle = -1;
    bool m_io = false;
    bool m_writable = false;
    // Counts re-opens, so that a lock taken on an earlier descriptor is not
    // released on a later one that happens to get the same number.
    unsigned m_generation = 0;
    std::optional<std::int64_t> m_sizeAtOpen;
    trace::instanceCounter<handle_lock> m_counted;
};

/// Opens `path` as handle_lock's constructor describes and returns the
/// descriptor (O_CLOEXEC). Opening itself never waits on Linux, where there are
/// no sharing modes; the time-out is accepted for the callers' sake.
/// `size`, when given, receives a regular file's size (-1 for other files).
int createHandle(const id &path, bool mayOpen, bool mayCreate, bool io, bool write, const timeout_t &timeout,
    std::int64_t *size = nullptr);

/// Opens the file behind `handle` again with other access and closes `handle`
/// on success; on failure `handle` stays open. `path` is used for errors, and
/// to open by name when /proc is not mounted.
int recreateHandle(int handle, const id &path, bool io, bool write);

} // namespace lowlevel_file
