#pragma once

#include "DtmfSettings.h"

#include <cstdint>
#include <optional>
#include <string>

/// The touch-tone digits dialled in `samples[0 .. n - 1]` (µ-law expansion
/// values, ±32124 scale, 8000 per second), or nothing when no acceptable digit
/// string was found. A present string has at least three characters; one of
/// three to five characters holds digits only. Settings that cannot describe
/// a scan (a chunk, step or tone length not above 0) find nothing.
/// Any thread; runs wholly on the caller's.
std::optional<std::string> detectDtmf(const float *samples, std::int64_t n, const DtmfSettings &settings);

/// Whether `detectDtmf` found digits: a present, non-empty string.
inline bool dtmfFound(const std::optional<std::string> &digits)
{
    return digits && !digits->empty();
}
