#pragma once

#include "file_error.h"

#include <memory>
#include <streambuf>
#include <sys/types.h>

namespace lockedFile {

/// A buffered stream buffer over a descriptor it does not own. Its position is
/// the descriptor's file offset: seeking, flushing and destruction hand the
/// offset back so that the descriptor stands where the stream logically is.
/// A seek that lands inside what was read keeps the buffer. Read, write and
/// seek failures throw lowlevel_file::file_error, which the owning stream
/// reports as a bad-kind failure.
class fileStreamBuf : public std::streambuf {
public:
    static constexpr std::size_t kBufferSize = 16384;

    /// `fileName` names the file in errors; it must outlive the buffer. The
    /// memory is taken on first use.
    fileStreamBuf(int fd, const lowlevel_file::id &fileName);
    ~fileStreamBuf() override;

    fileStreamBuf(const fileStreamBuf &) = delete;
    fileStreamBuf &operator=(const fileStreamBuf &) = delete;

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    int sync() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
    std::streamsize xsgetn(char_type *s, std::streamsize count) override;

private:
    char *buffer();
    void flushPut();
    void dropGet();
    /// Where a seek to `target` lands inside the get area, or nullptr.
    char *inGetArea(off_t target) const;

    int m_fd;
    const lowlevel_file::id &m_fileName;
    std::unique_ptr<char[]> m_buffer;
    // The descriptor's offset as this buffer last moved it, -1 when unknown;
    // it is trusted only to place a fresh read-ahead in the file.
    off_t m_offset = -1;
    // File offset of egptr() while a read-ahead of known place is held.
    off_t m_getEnd = -1;
};

} // namespace lockedFile
