/*
 * Buffers reads and writes over a borrowed descriptor with one buffer that holds either a get area
 * or a put area. Switching direction, syncing or seeking first writes out pending output or moves
 * the descriptor back over unread read-ahead, so the descriptor's offset matches the logical
 * stream position. m_getEnd records where the read-ahead ends in the file, which lets a seek
 * inside it move only gptr.
 */
#include "fileStreamBuf.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lockedFile {

namespace {

// Retries reads interrupted by a signal; returns 0 at end of file and throws on any other error.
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

char *fileStreamBuf::buffer()
{
    // Allocated on first use, so a buffer that is never read or written takes no memory.
    if (!m_buffer)
        m_buffer.reset(new char[kBufferSize]);
    return m_buffer.get();
}

void fileStreamBuf::flushPut()
{
    const char *data = pbase();
    std::size_t left = static_cast<std::size_t>(pptr() - pbase());
    // Loops because write may accept fewer bytes than asked; the put area is cleared only once
    // every byte is out.
    while (left > 0) {
        const ssize_t n = ::write(m_fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            // On failure the pending output is dropped and the offset becomes unknown, since part
            // of it may already have been written.
            setp(nullptr, nullptr);
            m_offset = -1;
            throw lowlevel_file::file_error(err, "File write failed", m_fileName, "write");
        }
        data += n;
        left -= static_cast<std::size_t>(n);
        if (m_offset >= 0)
            m_offset += n;
    }
    setp(nullptr, nullptr);
}

void fileStreamBuf::dropGet()
{
    const off_t unread = egptr() - gptr();
    const off_t end = m_getEnd;
    setg(nullptr, nullptr, nullptr);
    m_getEnd = -1;
    // With nothing left unread, the descriptor already stands at the end of the read-ahead.
    if (unread == 0) {
        m_offset = end;
        return;
    }
    // Otherwise the descriptor moves back over the unread bytes; after a 16384-byte read with 100
    // bytes consumed, it moves back 16284.
    m_offset = ::lseek(m_fd, -unread, SEEK_CUR);
    if (m_offset < 0)
        throw lowlevel_file::file_error(errno, "File seek failed", m_fileName, "lseek");
}

char *fileStreamBuf::inGetArea(off_t target) const
{
    if (!eback() || m_getEnd < 0)
        return nullptr;
    // The get area starts (egptr - eback) bytes before m_getEnd; 16384 bytes ending at 20000 start
    // at 3616. A target equal to m_getEnd is allowed and lands at egptr.
    const off_t start = m_getEnd - (egptr() - eback());
    if (target < start || target > m_getEnd)
        return nullptr;
    return eback() + (target - start);
}

fileStreamBuf::int_type fileStreamBuf::underflow()
{
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    // Pending output shares the buffer, so it is written before the buffer is reused for reading.
    if (pbase())
        flushPut();
    char *data = buffer();
    const ssize_t n = readSome(m_fd, data, kBufferSize, m_fileName);
    if (m_offset >= 0)
        m_offset += n;
    if (n == 0) {
        setg(nullptr, nullptr, nullptr);
        m_getEnd = -1;
        return traits_type::eof();
    }
    setg(data, data, data + n);
    // When m_offset is -1 this records an unknown place, and inGetArea then refuses to reuse this
    // read-ahead for seeks.
    m_getEnd = m_offset;
    return traits_type::to_int_type(*gptr());
}

fileStreamBuf::int_type fileStreamBuf::overflow(int_type c)
{
    // Handing back unread read-ahead first puts the descriptor at the logical position, so the
    // output is written there.
    if (eback())
        dropGet();
    if (pbase())
        flushPut();
    char *data = buffer();
    setp(data, data + kBufferSize);
    // A character other than eof becomes the first byte of the fresh put area.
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
    // Seeks from the end cannot be resolved from the buffer alone, so they always go to lseek.
    if (dir != std::ios_base::end && eback() && m_getEnd >= 0) {
        const off_t current = m_getEnd - (egptr() - gptr());
        const off_t target = dir == std::ios_base::beg ? off_t(off) : current + off_t(off);
        if (char *at = inGetArea(target)) {
            setg(eback(), at, egptr());
            return pos_type(off_type(target));
        }
    }
    if (dir == std::ios_base::cur && off == 0) {
        // Telling the position keeps the buffers.
        const off_t position = ::lseek(m_fd, 0, SEEK_CUR);
        if (position < 0)
            throw lowlevel_file::file_error(errno, "File seek failed", m_fileName, "lseek");
        // The descriptor stands past unread read-ahead and behind unwritten output; only one area
        // is ever set, and an unset one adds 0. A descriptor at 20000 with 300 bytes unread gives
        // 19700.
        return pos_type(off_type(position - (egptr() - gptr()) + (pptr() - pbase())));
    }
    // Any other seek first writes out output and hands back unread input, so SEEK_CUR is measured
    // from the logical position.
    sync();
    const int whence = dir == std::ios_base::beg ? SEEK_SET : dir == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(m_fd, static_cast<off_t>(off), whence);
    if (position < 0) {
        m_offset = -1;
        if (errno == EINVAL)
            return pos_type(off_type(-1)); // a position before the start: an ordinary stream failure
        throw lowlevel_file::file_error(errno, "File seek failed", m_fileName, "lseek");
    }
    m_offset = position;
    return pos_type(off_type(position));
}

fileStreamBuf::pos_type fileStreamBuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
    // An absolute seekoff, so it shares the shortcut for targets inside the read-ahead.
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

std::streamsize fileStreamBuf::xsgetn(char_type *s, std::streamsize count)
{
    std::streamsize done = 0;
    // Bytes already read ahead are served first.
    const std::streamsize buffered = std::min<std::streamsize>(egptr() - gptr(), count);
    if (buffered > 0) {
        std::memcpy(s, gptr(), static_cast<std::size_t>(buffered));
        gbump(static_cast<int>(buffered));
        done = buffered;
    }
    // Large reads go straight into the caller's memory; the emptied read-ahead
    // no longer ends where the descriptor stands.
    while (count - done >= static_cast<std::streamsize>(kBufferSize)) {
        if (pbase())
            flushPut();
        // Entering this loop means the first copy took every unread byte, so the read-ahead is
        // dropped with no seek back.
        if (eback()) {
            setg(nullptr, nullptr, nullptr);
            m_getEnd = -1;
        }
        // A read may return fewer bytes than asked. The loop repeats while at least a buffer's
        // worth is still wanted: 40000 bytes with none buffered read straight into the caller
        // until under 16384 remain.
        const ssize_t n = readSome(m_fd, s + done, static_cast<std::size_t>(count - done), m_fileName);
        if (m_offset >= 0)
            m_offset += n;
        if (n == 0)
            return done;
        done += n;
    }
    // The remainder goes through the read-ahead, so a small tail costs one buffered read.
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
