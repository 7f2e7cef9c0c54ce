#include "fileStreamBuf.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lockedFile {

namespace {

ssize_t readSome(int fd, char *data, std::size_t size, const lowlevel_file::id &fileName)
{
    for (;;) {
        const ssize_t n = ::read(fd, data, size);
        if (n >= 0)
            return n;
        if (errno != EINTR)
            throw lowlevel_file::file_error(errno, "File read failed", fileName, "read");
    }
}

} // namespace

fileStreamBuf::fileStreamBuf(int fd, const lowlevel_file::id &fileName)
    : m_fd(fd)
    , m_fileName(fileName)
    , m_buffer(kBufferSize)
{
}

fileStreamBuf::~fileStreamBuf()
{
    // A destructor cannot report a failed write; callers flush the stream
    // before they let it go when they need to know.
    try {
        sync();
    } catch (...) {
    }
}

void fileStreamBuf::flushPut()
{
    const char *data = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            setp(nullptr, nullptr);
            throw lowlevel_file::file_error(err, "File write failed", m_fileName, "write");
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    setp(nullptr, nullptr);
}

void fileStreamBuf::dropGet()
{
    const off_t unread = egptr() - gptr();
    setg(nullptr, nullptr, nullptr);
    if (unread > 0 && ::lseek(m_fd, -unread, SEEK_CUR) < 0)
        throw lowlevel_file::file_error(errno, "File seek failed", m_fileName, "lseek");
}

fileStreamBuf::int_type fileStreamBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (pbase())
        flushPut();
    const ssize_t n = readSome(m_fd, m_buffer.data(), m_buffer.size(), m_fileName);
    if (n == 0) {
        setg(nullptr, nullptr, nullptr);
        return traits_type::eof();
    }
    setg(m_buffer.data(), m_buffer.data(), m_buffer.data() + n);
    return traits_type::to_int_type(*gptr());
}

fileStreamBuf::int_type fileStreamBuf::overflow(int_type c)
{
    if (eback())
        dropGet();
    if (pbase())
        flushPut();
    setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int fileStreamBuf::sync()
{
    if (pbase())
        flushPut();
    if (eback())
        dropGet();
    return 0;
}

fileStreamBuf::pos_type fileStreamBuf::seekoff(
    off_type off, std::ios_base::seekdir dir, std::ios_base::openmode)
{
    if (dir == std::ios_base::cur && off == 0) {
        // Telling the position keeps the buffers.
        const off_t position = ::lseek(m_fd, 0, SEEK_CUR);
        if (position < 0)
            throw lowlevel_file::file_error(errno, "File seek failed", m_fileName, "lseek");
        return pos_type(off_type(position - (egptr() - gptr()) + (pptr() - pbase())));
    }
    sync();
    const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(m_fd, static_cast<off_t>(off), whence);
    if (position < 0) {
        if (errno == EINVAL)
            return pos_type(off_type(-1)); // a position before the start: an ordinary stream failure
        throw lowlevel_file::file_error(errno, "File seek failed", m_fileName, "lseek");
    }
    return pos_type(off_type(position));
}

fileStreamBuf::pos_type fileStreamBuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

std::streamsize fileStreamBuf::xsgetn(char_type *s, std::streamsize count)
{
    std::streamsize done = 0;
    const std::streamsize buffered = std::min<std::streamsize>(egptr() - gptr(), count);
    if (buffered > 0) {
        std::memcpy(s, gptr(), static_cast<std::size_t>(buffered));
        gbump(static_cast<int>(buffered));
        done = buffered;
    }
    // Large reads go straight into the caller's memory.
    while (count - done >= static_cast<std::streamsize>(m_buffer.size())) {
        if (pbase())
            flushPut();
        const ssize_t n = readSome(m_fd, s + done, static_cast<std::size_t>(count - done), m_fileName);
        if (n == 0)
            return done;
        done += n;
    }
    while (done < count) {
        if (traits_type::eq_int_type(underflow(), traits_type::eof()))
            return done;
        const std::streamsize chunk = std::min<std::streamsize>(egptr() - gptr(), count - done);
        std::memcpy(s + done, gptr(), static_cast<std::size_t>(chunk));
        gbump(static_cast<int>(chunk));
        done += chunk;
    }
    return done;
}

} // namespace lockedFile
