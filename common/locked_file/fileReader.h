#pragma once

#include "fileStreamBuf.h"
#include "read_lock.h"

#include <istream>
#include <optional>

/// A shared lock on a handle together with a buffered input stream over it.
/// The stream starts at the handle's current offset, does not close the
/// handle, and throws on bad-kind failures. Valid while the object lives; it is
/// set up on first use, so a reader taken only for its lock costs no stream.
class fileReader : public lowlevel_file::read_lock {
public:
    explicit fileReader(
        lowlevel_file::handle_lock &handle, const lowlevel_file::timeout_t &timeout = std::nullopt);
    ~fileReader() override;

    std::istream &stream();
    /// Whether stream() was ever asked for.
    bool hasStream() const { return m_stream.has_value(); }

private:
    std::optional<lockedFile::fileStreamBuf> m_buffer;
    std::optional<std::istream> m_stream;
};
