#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// G.711 µ-law as the standard writes it, kept apart from the library's tables.
int referenceUlawExpand(std::uint8_t code);
/// The encoder behind the gain tables: clipped at 32635, 0x00 becomes 0x02.
std::uint8_t referenceUlawCompress(int sample);
/// Each byte through the gain `gain` (truncated toward zero), as the reference does it.
std::vector<std::uint8_t> throughReferenceGain(const std::vector<std::uint8_t> &audio, float gain);

/// Audio of a stand-in stock clip: the bytes of its own name and 0xA5, so
/// that an output shows which clip went where.
std::vector<std::uint8_t> fakeClipAudio(const std::string &name);
/// Writes a plain .au stand-in for every clip name into `folder`.
void writeFakeStockClips(const std::filesystem::path &folder, const std::vector<std::string> &names);
/// The stand-ins a timestamp of a March 2021 call needs: the numbers 0 to 99,
/// "jan" to "mar", "2000", "2000_" and "eor".
void writeFakeTimestampClips(const std::filesystem::path &folder);

} // namespace testsupport
