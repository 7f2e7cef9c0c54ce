#pragma once

#include "instanceCounter.h"
#include "io_lock.h"

namespace lowlevel_file {

/// A shared whole-file lock: any number of readers, no writer.
class read_lock : public io_lock {
public:
    explicit read_lock(handle_lock &handle, const timeout_t &timeout = std::nullopt);
    ~read_lock() override;

private:
    trace::instanceCounter<read_lock> m_counted;
};

} // namespace lowlevel_file
