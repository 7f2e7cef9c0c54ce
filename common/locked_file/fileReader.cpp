#include "fileReader.h"

fileReader::fileReader(lowlevel_file::handle_lock &handle, const lowlevel_file::timeout_t &timeout)
    : lowlevel_file::read_lock(handle, timeout)
    , m_buffer(handle.handle(), handle.path())
    , m_stream(&m_buffer)
{
    m_stream.exceptions(std::ios_base::badbit);
}

fileReader::~fileReader() = default;
