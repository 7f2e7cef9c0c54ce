#include "handle_lock.h"

#include "scope.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace lowlevel_file {

namespace {

int accessFlags(bool io, bool write)
{
    if (write)
        return O_RDWR;
    return io ? O_RDONLY : O_PATH;
}

std::string procLink(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

bool procAvailable()
{
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

void closeKeepingErrno(int fd)
{
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

// The counterpart of the read-only attribute is the owner's write bit. When
// an open for writing is refused, the bit is set once and the open retried;
// the mode is put back afterwards, whether the open succeeded or not.
// `statPath` must outlive the object.
class ownerWriteBit {
public:
    explicit ownerWriteBit(const char *statPath)
        : m_path(statPath)
    {
    }
    ~ownerWriteBit()
    {
        if (m_cleared)
            ::chmod(m_path, m_mode);
    }
    ownerWriteBit(const ownerWriteBit &) = delete;
    ownerWriteBit &operator=(const ownerWriteBit &) = delete;

    /// Sets the owner write bit if it is clear and this was not tried yet.
    /// True when the open is worth trying again.
    bool clearReadOnly()
    {
        if (m_tried)
            return false;
        m_tried = true;
        struct stat st { };
        if (::stat(m_path, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR))
            return false;
        if (::chmod(m_path, (st.st_mode & 07777) | S_IWUSR) != 0)
            return false;
        m_mode = st.st_mode & 07777;
        m_cleared = true;
        return true;
    }

    /// Puts the mode back through the freshly opened descriptor, which reaches
    /// the same file even if its name has changed meanwhile. Call it while the
    /// path is still valid: it names the file only as a fallback.
    void restore(int fd)
    {
        if (!m_cleared)
            return;
        m_cleared = false;
        if (::fchmod(fd, m_mode) != 0)
            ::chmod(m_path, m_mode);
    }

private:
    const char *m_path;
    mode_t m_mode = 0;
    bool m_tried = false;
    bool m_cleared = false;
};

// Directories are refused as files. Data descriptors were opened with
// O_NONBLOCK so that a FIFO cannot hang the open; reads and writes block. On a
// regular file the flag changes nothing, so it is left as it is.
int finishOpen(int fd, bool io, const id &path, const char *call, std::int64_t *size = nullptr)
{
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throwOpenFailed(err, path, call);
    }
    if (S_ISDIR(st.st_mode)) {
        ::close(fd);
        throwOpenFailed(EISDIR, path, call);
    }
    if (io && !S_ISREG(st.st_mode) && ::fcntl(fd, F_SETFL, 0) != 0) {
        const int err = errno;
        ::close(fd);
        throwOpenFailed(err, path, call);
    }
    if (size)
        *size = S_ISREG(st.st_mode) ? std::int64_t(st.st_size) : -1;
    return fd;
}

// O_PATH ignores O_CREAT, so a file that must be created without data access
// is created read-only (allowed whatever its mode) and then re-opened O_PATH.
int openNoAccess(const id &path, bool mayOpen, bool mayCreate)
{
    for (;;) {
        if (mayOpen) {
            const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
            if (fd >= 0 || errno != ENOENT || !mayCreate)
                return fd;
        }
        const int created = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
        if (created < 0) {
            if (errno == EEXIST && mayOpen)
                continue; // created by somebody else meanwhile
            return -1;
        }
        const int fd = procAvailable() ? ::open(procLink(created).c_str(), O_PATH | O_CLOEXEC)
                                       : ::open(path.c_str(), O_PATH | O_CLOEXEC);
        closeKeepingErrno(created);
        return fd;
    }
}

int openOnce(const id &path, bool mayOpen, bool mayCreate, bool io, bool write)
{
    if (!io)
        return openNoAccess(path, mayOpen, mayCreate);
    int flags = accessFlags(io, write) | O_CLOEXEC | O_NONBLOCK;
    if (mayCreate)
        flags |= mayOpen ? O_CREAT : O_CREAT | O_EXCL;
    return ::open(path.c_str(), flags, 0666);
}

} // namespace

int createHandle(
    const id &path, bool mayOpen, bool mayCreate, bool io, bool write, const timeout_t &, std::int64_t *size)
{
    if (!mayOpen && !mayCreate)
        throw std::invalid_argument("handle_lock: neither may-open nor may-create is set");
    io = io || write;
    ownerWriteBit attributes(path.c_str());
    for (;;) {
        const int fd = openOnce(path, mayOpen, mayCreate, io, write);
        if (fd >= 0) {
            finishOpen(fd, io, path, "open", size);
            attributes.restore(fd);
            return fd;
        }
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err == EACCES && mayOpen && write && attributes.clearReadOnly())
            continue;
        throwOpenFailed(err, path, "open");
    }
}

int recreateHandle(int handle, const id &path, bool io, bool write)
{
    io = io || write;
    if (!procAvailable()) {
        const int fd = createHandle(path, true, false, io, write, std::nullopt);
        ::close(handle);
        return fd;
    }
    const std::string link = procLink(handle);
    ownerWriteBit attributes(link.c_str());
    const int flags = accessFlags(io, write) | O_CLOEXEC | (io ? O_NONBLOCK : 0);
    for (;;) {
        const int fd = ::open(link.c_str(), flags);
        if (fd >= 0) {
            finishOpen(fd, io, path, "reopen");
            attributes.restore(fd);
            ::close(handle);
            return fd;
        }
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err == EACCES && write && attributes.clearReadOnly())
            continue;
        throwOpenFailed(err, path, "reopen");
    }
}

handle_lock::handle_lock(
    id path, bool mayOpen, bool mayCreate, bool read, bool write, const timeout_t &timeout)
    : m_path(std::move(path))
{
    const trace::scope traced("handle_open");
    std::int64_t size = -1;
    m_handle = createHandle(m_path, mayOpen, mayCreate, read, write, timeout, &size);
    if (size >= 0)
        m_sizeAtOpen = size;
    m_io = read || write;
    m_writable = write;
}

handle_lock::~handle_lock()
{
    close();
}

void handle_lock::close() noexcept
{
    if (m_handle < 0)
        return;
    const trace::scope traced("handle_close");
    ::close(m_handle);
    m_handle = -1;
    m_sizeAtOpen.reset();
    ++m_generation;
}

void handle_lock::reopen(bool io, bool write)
{
    m_handle = recreateHandle(m_handle, m_path, io, write);
    m_sizeAtOpen.reset();
    ++m_generation;
}

void handle_lock::upgrade(bool io, bool write, const timeout_t &)
{
    if (write && !m_writable) {
        const trace::scope traced("handle_lock_exclusive");
        reopen(true, true);
        m_io = true;
        m_writable = true;
    }
    if (io && !m_io) {
        const trace::scope traced("handle_lock_shared");
        reopen(true, false);
        m_io = true;
    }
}

void handle_lock::downgrade(bool io, bool write, const timeout_t &)
{
    if (!io && m_io) {
        const trace::scope traced("handle_downgrade_deletable");
        reopen(false, false);
        m_io = false;
        m_writable = false;
    }
    if (!write && m_writable) {
        const trace::scope traced("handle_downgrade_readonly");
        reopen(true, false);
        m_writable = false;
    }
}

} // namespace lowlevel_file
