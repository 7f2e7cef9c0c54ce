#pragma once

#include "TempDir.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace playbacktest {

/// A recording file holding exactly these µ-law bytes as its audio.
std::filesystem::path writeRecording(
    const testsupport::TempDir &dir, const std::string &name, const std::vector<std::uint8_t> &audio);

/// 16-bit samples as µ-law codes, and the codes as the player decodes them.
std::vector<std::uint8_t> toUlaw(const std::vector<std::int16_t> &samples);
std::vector<std::int16_t> decodeUlaw(const std::vector<std::uint8_t> &codes);

std::vector<std::int16_t> tone(double hertz, double amplitude, int samples);

/// Root mean square of samples [first, first + count).
double rms(const std::vector<std::int16_t> &samples, std::size_t first, std::size_t count);

/// The frequency of a steady tone in samples [first, first + count) at
/// 8000 Hz, from its interpolated upward zero crossings; 0 without two.
double toneFrequency(const std::vector<std::int16_t> &samples, std::size_t first, std::size_t count);

inline double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

} // namespace playbacktest
