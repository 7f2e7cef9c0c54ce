#pragma once

#include "fileStreamBuf.h"
#include "read_lock.h"

#include <istream>

/// A shared lock on a handle together with a buffered input stream over it.
/// The stream starts at the handle's current offset, does not close the
/// handle, and throws on bad-kind failures. Valid while the object lives.
class fileReader : public lowlevel_file::read_lock {
public:
    explicit fileReader(
        lowlevel_file::handle_lock &handle, const lowlevel_file::timeout_t &timeout = std::nullopt);
    ~fileReader() override;

    std::istream &stream() noexcept { return m_stream; }

private:
    lockedFile::fileStreamBuf m_buffer;
    std::istream m_stream;
};
