/*
 * Streams aggregated audio into a WAV file at kSampleRate. The constructor writes a header whose
 * two lengths are kUnknownLength. block and silence append converted samples. finish measures the
 * file, rewrites the header with the real lengths and commits the OutputFile. finish must come
 * last; without it the file is never committed.
 */
#include "CopyROStreamCallback.h"

#include "WavWriter.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::uint32_t kUnknownLength = 0xFFFFFFFF;
constexpr std::uint8_t kSilentCode = 0xFF;

} // namespace

CopyROStreamCallback::CopyROStreamCallback(std::filesystem::path destination)
    : m_file(std::move(destination))
{
    const auto h = wav::header(kSampleRate, kUnknownLength, kUnknownLength);
    m_file.stream().write(h.data(), h.size());
}

void CopyROStreamCallback::block(std::span<const std::uint8_t> bytes)
{
    m_pcm.clear();
    wav::appendSamples(bytes, m_pcm);
    write(m_pcm);
}

void CopyROStreamCallback::silence(double seconds)
{
    // Zero, negative and NaN durations all fail this test and write nothing.
    if (!(seconds > 0))
        return;
    // The sample count is truncated: 0.25 s gives 2000 samples, and 2.5 s goes through block as
    // runs of 8000, 8000 and 4000 bytes of kSilentCode, so silence is converted like any other
    // audio.
    auto remaining = static_cast<std::uint64_t>(double(kSampleRate) * seconds);
    const std::vector<std::uint8_t> quiet(kSampleRate, kSilentCode);
    while (remaining > 0) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(remaining, quiet.size()));
        block(std::span(quiet).first(n));
        remaining -= n;
    }
}

void CopyROStreamCallback::write(const std::vector<char> &bytes)
{
    if (!m_file.stream().write(bytes.data(), std::streamsize(bytes.size())))
        throw std::runtime_error("Can't write the destination file");
}

void CopyROStreamCallback::finish()
{
    std::fstream &io = m_file.stream();
    io.seekp(0, std::ios::end);
    const auto length = static_cast<std::uint64_t>(std::streamoff(io.tellp()));
    // A failed stream makes tellp report -1, which is caught here together with a file shorter
    // than the header.
    if (!io || length < wav::kHeaderSize)
        throw std::runtime_error("File too small");
    if (length - 8 > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("The recording is too long for a WAV file");
    // The RIFF size excludes the first 8 bytes, and the data size excludes the whole header.
    const auto h = wav::header(kSampleRate, std::uint32_t(length - 8), std::uint32_t(length - wav::kHeaderSize));
    io.seekp(0);
    io.write(h.data(), h.size());
    m_file.commit();
}
