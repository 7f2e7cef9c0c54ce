/*
 * Positioned stream access: each call clears stale state, seeks, then transfers; reads zero-fill
 * any shortfall.
 */
#include "streamAt.h"

#include <cstring>
#include <istream>
#include <stdexcept>

namespace streamAt {

std::size_t read(std::istream &in, std::int64_t position, void *out, std::size_t length)
{
    // Clearing first lets a stream left at end by an earlier short read seek again.
    in.clear();
    in.seekg(position);
    std::size_t got = 0;
    if (in) {
        in.read(static_cast<char *>(out), std::streamsize(length));
        got = std::size_t(in.gcount());
    }
    in.clear();
    // Reading 10 bytes with 4 left zeroes the last 6.
    std::memset(static_cast<char *>(out) + got, 0, length - got);
    return got;
}

void write(std::iostream &io, std::int64_t position, const void *data, std::size_t length)
{
    io.clear();
    io.seekp(position);
    io.write(static_cast<const char *>(data), std::streamsize(length));
    if (!io)
        throw std::runtime_error("Writing the recording failed");
}

} // namespace streamAt
