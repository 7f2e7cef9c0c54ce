/*
 * A shared lock: it passes exclusive = false, so the handle is raised only to read access.
 */
#include "read_lock.h"

namespace lowlevel_file {

read_lock::read_lock(handle_lock &handle, const timeout_t &timeout)
    : io_lock(handle, false, timeout)
{
}

read_lock::~read_lock() = default;

} // namespace lowlevel_file
