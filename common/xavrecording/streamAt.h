#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>

/// Positioned access to a recording's stream, shared by the recording and the
/// classes that move and digest its audio.
namespace streamAt {

/// The size of the blocks in which audio is copied or digested.
inline constexpr std::int64_t kBlockSize = 65536;

/// Reads at an absolute position; bytes past the end of the file read as
/// zero. Returns how many the file had.
std::size_t read(std::istream &in, std::int64_t position, void *out, std::size_t length);
/// Writes at an absolute position; throws std::runtime_error on failure.
void write(std::iostream &io, std::int64_t position, const void *data, std::size_t length);

} // namespace streamAt
