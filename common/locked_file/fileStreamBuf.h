#pragma once

#include "file_error.h"

#include <streambuf>
#include <vector>

namespace lockedFile {

/// A buffered stream buffer over a descriptor it does not own. Its position is
/// the descriptor's file offset: seeking, flushing and destruction hand the
/// offset back so that the descriptor stands where the stream logically is.
/// Read, write and seek failures throw lowlevel_file::file_error, which the
/// owning stream reports as a bad-kind failure.
class fileStreamBuf : public std::streambuf {
public:
    static constexpr std::size_t kBufferSize = 16384;

    /// `fileName` names the file in errors.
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
    void flushPut();
    void dropGet();

    int m_fd;
    lowlevel_file::id m_fileName;
    std::vector<char> m_buffer;
};

} // namespace lockedFile
