#pragma once

#include "fileStreamBuf.h"
#include "write_lock.h"

#include <iostream>

/// An exclusive lock on a handle together with a buffered input-output stream
/// over it. The stream starts at the handle's current offset, does not close
/// the handle, and throws on bad-kind failures. Flush the stream before
/// letting the object go to see write errors: the destructor cannot report them.
class fileUpdater : public lowlevel_file::write_lock {
public:
    explicit fileUpdater(
        lowlevel_file::handle_lock &handle, const lowlevel_file::timeout_t &timeout = std::nullopt);
    ~fileUpdater() override;

    std::iostream &stream() noexcept { return m_stream; }

    /// Writes out what the stream holds, then cuts the file at the stream's
    /// position.
    void truncate() override;

private:
    lockedFile::fileStreamBuf m_buffer;
    std::iostream m_stream;
};
