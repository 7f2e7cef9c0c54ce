#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

/// Mono 16-bit PCM WAV files made from µ-law audio: a 44-byte header, then
/// each µ-law byte as the little-endian sample of the G.711 expansion.
namespace wav {

constexpr std::size_t kHeaderSize = 44;

/// The header with both length words as given (RIFF length at 4, data length at 40).
std::array<char, kHeaderSize> header(std::uint32_t sampleRate, std::uint32_t riffLength, std::uint32_t dataLength);
/// The header of a complete file of `samples` samples; throws
/// std::runtime_error when they do not fit the format's 32-bit lengths.
std::array<char, kHeaderSize> headerFor(std::uint32_t sampleRate, std::uint64_t samples);

/// Appends the samples of `ulaw` to `pcm` (two bytes each).
void appendSamples(std::span<const std::uint8_t> ulaw, std::vector<char> &pcm);

/// Writes the audio of the recording `source` as the WAV file `destination`,
/// at the recording's sample rate. The file appears only when complete; a
/// stop request ends the write with OperationInterrupted and leaves nothing.
void writeRecordingAsWav(
    const std::string &source, const std::filesystem::path &destination, const std::stop_token &stop = {});

} // namespace wav
