#pragma once

#include "instanceCounter.h"
#include "io_lock.h"

namespace lowlevel_file {

/// An exclusive whole-file lock on a read-write handle.
class write_lock : public io_lock {
public:
    explicit write_lock(handle_lock &handle, const timeout_t &timeout = std::nullopt);
    ~write_lock() override;

    /// Cuts the file at the descriptor's current offset. Throws file_error
    /// ("File truncation failed", "ftruncate").
    virtual void truncate();

private:
    trace::instanceCounter<write_lock> m_counted;
};

} // namespace lowlevel_file
