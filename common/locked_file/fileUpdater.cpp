#include "fileUpdater.h"

fileUpdater::fileUpdater(lowlevel_file::handle_lock &handle, const lowlevel_file::timeout_t &timeout)
    : lowlevel_file::write_lock(handle, timeout)
    , m_buffer(handle.handle(), handle.path())
    , m_stream(&m_buffer)
{
    m_stream.exceptions(std::ios_base::badbit);
}

fileUpdater::~fileUpdater() = default;

void fileUpdater::truncate()
{
    // The buffer directly: a stream in a failed state would skip flush().
    m_buffer.pubsync();
    lowlevel_file::write_lock::truncate();
}
