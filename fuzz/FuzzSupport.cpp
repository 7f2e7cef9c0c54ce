/*
 * Helpers for fuzz targets: a scratch folder made on first use and removed at exit, file writing
 * that aborts on failure, and an InputReader. The reader takes bytes from the front of the input
 * and yields zeros once it is used up, so any input length decodes.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzz {

namespace {

void removeScratchFolder()
{
    // The error_code overload keeps removal at exit from throwing; failures are dropped.
    std::error_code ignored;
    std::filesystem::remove_all(scratchFolder(), ignored);
}

} // namespace

const std::string &scratchFolder()
{
    // Never destroyed: the exit handler that removes the folder runs after
    // the static objects' destructors.
    static const std::string &folder = *new std::string([] {
        // mkdtemp replaces the XXXXXX in place, in the string's writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "tessmar-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        // The handler is registered once, because the static is initialised only once, and only
        // after the folder exists.
        std::atexit(removeScratchFolder);
        return pattern;
    }());
    return folder;
}

void writeFile(const std::string &path, const std::uint8_t *data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    if (!out.flush())
        fail("cannot write the scratch file " + path);
}

void fail(std::string_view what)
{
    std::fprintf(stderr, "\nFUZZ CHECK FAILED: %.*s\n", static_cast<int>(what.size()), what.data());
    std::fflush(stderr);
    std::abort();
}

std::uint8_t InputReader::byte()
{
    if (m_size == 0)
        return 0;
    --m_size;
    return *m_data++;
}

int InputReader::intIn(int low, int high)
{
    // The bytes are read low byte first. The top byte is widened before the shift by 24, since a
    // byte of 128 or more would overflow int.
    const std::uint32_t raw = byte() | (byte() << 8) | (byte() << 16) | (std::uint32_t(byte()) << 24);
    // Span is computed in 64 bits: for the full int range it is 2^32. With intIn(0, 9), raw 1234
    // gives 4.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
    return static_cast<int>(low + static_cast<std::int64_t>(raw % span));
}

float InputReader::floatIn(float low, float high)
{
    const std::uint16_t raw = static_cast<std::uint16_t>(byte() | (byte() << 8));
    // Raw 0 gives low and 65535 gives high exactly.
    return low + (high - low) * (static_cast<float>(raw) / 65535.0f);
}

std::string InputReader::text(std::size_t length)
{
    // Clamps to what is left, so a short input gives shorter text rather than failing.
    const std::size_t taken = length < m_size ? length : m_size;
    std::string result(reinterpret_cast<const char *>(m_data), taken);
    m_data += taken;
    m_size -= taken;
    return result;
}

} // namespace fuzz
