/*
 * Takes the shared lock in the base constructor and builds the buffer and stream only on the first
 * stream() call.
 */
#include "fileReader.h"

fileReader::fileReader(lowlevel_file::handle_lock &handle, const lowlevel_file::timeout_t &timeout)
    : lowlevel_file::read_lock(handle, timeout)
{
}

fileReader::~fileReader() = default;

std::istream &fileReader::stream()
{
    if (!m_stream) {
        m_buffer.emplace(handle().handle(), handle().path());
        m_stream.emplace(&*m_buffer);
        // Only badbit throws, so the file_error raised by the buffer surfaces, while end of file
        // stays an ordinary failbit state.
        m_stream->exceptions(std::ios_base::badbit);
    }
    return *m_stream;
}
