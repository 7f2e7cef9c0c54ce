/*
 * Converts µ-law recordings into 16-bit mono WAV files. A compile-time table maps each µ-law byte
 * to its two sample bytes, and appendSamples uses it block by block. writeRecordingAsWav writes a
 * header from the recording's stated size, streams the converted audio through an OutputFile, and
 * rewrites the header when the audio it read differs from that size.
 */
#include "WavWriter.h"

#include "Interruption.h"
#include "OutputFile.h"
#include "g711.h"
#include "xavRecording.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace wav {

namespace {

// Both writers store the least significant byte first, because WAV lengths and fields are
// little-endian.
void put16(char *at, std::uint16_t value)
{
    at[0] = char(value & 0xFF);
    at[1] = char(value >> 8);
}

void put32(char *at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = char((value >> (8 * i)) & 0xFF);
}

/// µ-law byte -> its sample's two little-endian bytes.
constexpr std::array<std::array<char, 2>, 256> makeSampleBytes()
{
    std::array<std::array<char, 2>, 256> table {};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto sample = std::uint16_t(dsp::kUlawExpansion[i]);
        table[i] = {char(sample & 0xFF), char(sample >> 8)};
    }
    return table;
}

// Built at compile time, so each sample costs one table lookup and a two-byte copy.
constexpr auto kSampleBytes = makeSampleBytes();

// Large blocks: every audio read opens and locks the recording anew.
constexpr std::int64_t kReadBlock = 1 << 20;

} // namespace

std::array<char, kHeaderSize> header(std::uint32_t sampleRate, std::uint32_t riffLength, std::uint32_t dataLength)
{
    std::array<char, kHeaderSize> h {};
    char *p = h.data();
    std::memcpy(p, "RIFF", 4);
    put32(p + 4, riffLength);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    // These are the standard PCM fmt fields: chunk size 16, format 1, one channel, a byte rate of
    // two bytes per sample, block align 2 and 16 bits.
    put32(p + 16, 16);
    put16(p + 20, 1);
    put16(p + 22, 1);
    put32(p + 24, sampleRate);
    put32(p + 28, sampleRate * 2);
    put16(p + 32, 2);
    put16(p + 34, 16);
    std::memcpy(p + 36, "data", 4);
    put32(p + 40, dataLength);
    return h;
}

std::array<char, kHeaderSize> headerFor(std::uint32_t sampleRate, std::uint64_t samples)
{
    const std::uint64_t dataBytes = samples * 2;
    // The RIFF length covers everything after the first 8 bytes, so 8000 samples give 16000 data
    // bytes and a RIFF length of 16036; above 2147483629 samples it no longer fits.
    if (dataBytes + kHeaderSize - 8 > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("The recording is too long for a WAV file");
    return header(sampleRate, std::uint32_t(dataBytes + kHeaderSize - 8), std::uint32_t(dataBytes));
}

void appendSamples(std::span<const std::uint8_t> ulaw, std::vector<char> &pcm)
{
    const std::size_t start = pcm.size();
    pcm.resize(start + 2 * ulaw.size());
    char *out = pcm.data() + start;
    for (const std::uint8_t code : ulaw) {
        std::memcpy(out, kSampleBytes[code].data(), 2);
        out += 2;
    }
}

void writeRecordingAsWav(
    const std::string &source, const std::filesystem::path &destination, const std::stop_token &stop)
{
    xavRecording recording(source);
    const std::int64_t size = recording.audio.dataSize.get();
    OutputFile out(destination);
    // Each µ-law byte is one sample, and a negative stated size counts as zero. If this throws,
    // OutputFile's destructor removes the temporary.
    const auto h = headerFor(recording.audio.sampleRate.get(), std::uint64_t(std::max<std::int64_t>(size, 0)));
    out.stream().write(h.data(), h.size());

    std::vector<std::uint8_t> block(static_cast<std::size_t>(kReadBlock));
    std::vector<char> pcm;
    pcm.reserve(2 * block.size());
    std::int64_t offset = 0;
    for (;;) {
        interruptionPoint(stop);
        const std::int64_t got = recording.audio.read(offset, block.data(), kReadBlock);
        if (got <= 0)
            break;
        pcm.clear();
        appendSamples(std::span(block).first(std::size_t(got)), pcm);
        out.stream().write(pcm.data(), std::streamsize(pcm.size()));
        offset += got;
    }
    // For example, a header that promised 16000 bytes when the reads stopped at 12000 is rewritten
    // for 12000 samples, with a data length of 24000.
    if (offset != size) {
        // A file cut short holds less than its header says: the WAV header tells the truth.
        const auto actual = headerFor(recording.audio.sampleRate.get(), std::uint64_t(offset));
        out.stream().seekp(0);
        out.stream().write(actual.data(), actual.size());
    }
    out.commit();
}

} // namespace wav
