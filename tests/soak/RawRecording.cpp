/*
 * Builds the test's audio pattern, reads whole files, and takes apart the .au header: the
 * big-endian offset and size words, a byte-sum checksum, and the audio those words declare.
 */
#include "RawRecording.h"

#include <fstream>
#include <stdexcept>

namespace rawrec {

// Byte i of the result is patternByte(seed, from + i), so pattern(s, 100, 5) equals bytes 100 to
// 104 of pattern(s, 0, 105).
std::string pattern(std::uint64_t seed, std::int64_t from, std::int64_t count)
{
    std::string bytes(std::size_t(count), '\0');
    for (std::int64_t i = 0; i < count; ++i)
        bytes[std::size_t(i)] = char(patternByte(seed, from + i));
    return bytes;
}

std::uint32_t bigEndianWord(const std::string &bytes, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v = v << 8 | std::uint8_t(bytes.at(at + i));
    return v;
}

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw std::runtime_error("cannot open " + path.string());
    std::string bytes(std::size_t(in.tellg()), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), std::streamsize(bytes.size())))
        throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

declared readDeclared(const std::filesystem::path &path)
{
    const std::string file = readFile(path);
    if (file.size() < 1024)
        throw std::runtime_error(path.string() + " is shorter than a header");
    declared d;
    d.dataOffset = bigEndianWord(file, 4);
    d.sizeWord = bigEndianWord(file, 8);
    std::uint32_t sum = 0;
    // The checksum is the sum of bytes 0 to 1019, wrapping at 2^32, stored little-endian in bytes
    // 1020 to 1023.
    for (std::size_t i = 0; i < 1020; ++i)
        sum += std::uint8_t(file[i]);
    const auto stored = std::uint32_t(std::uint8_t(file[1020])) | std::uint32_t(std::uint8_t(file[1021])) << 8
        | std::uint32_t(std::uint8_t(file[1022])) << 16 | std::uint32_t(std::uint8_t(file[1023])) << 24;
    d.checksumMatches = sum == stored;
    // An offset past the end yields empty audio instead of making substr throw.
    const std::size_t start = std::min<std::size_t>(d.dataOffset, file.size());
    std::size_t length = file.size() - start;
    if (d.sizeWord != 0xFFFFFFFFu)
        length = std::min<std::size_t>(length, d.sizeWord);
    d.audio = file.substr(start, length);
    return d;
}

} // namespace rawrec
