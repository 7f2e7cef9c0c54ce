#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

/// Looks at recording files byte by byte, without the recording library, so
/// that the checks do not share the faults they look for.
namespace rawrec {

/// The audio byte a test's writer puts at offset `i` of stream `seed`: no
/// period a repeated or dropped span could hide in.
inline std::uint8_t patternByte(std::uint64_t seed, std::int64_t i)
{
    std::uint64_t z = seed * 0x9E3779B97F4A7C15ull + std::uint64_t(i);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return std::uint8_t(z ^ (z >> 31));
}

std::string pattern(std::uint64_t seed, std::int64_t from, std::int64_t count);

std::uint32_t bigEndianWord(const std::string &bytes, std::size_t at);

/// The .au words and the audio they declare: from the data offset to the end
/// of the size word, or to the end of the file while the size is unknown
/// (both cut at the end of the file).
struct declared {
    std::uint32_t dataOffset = 0;
    std::uint32_t sizeWord = 0;
    bool checksumMatches = false;
    std::string audio;
};

declared readDeclared(const std::filesystem::path &path);

std::string readFile(const std::filesystem::path &path);

} // namespace rawrec
