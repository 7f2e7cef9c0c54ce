#pragma once

#include <cstdint>
#include <string>

struct CallerIdTexts {
    std::string name;
    std::string number;
};

/// Decodes the first valid on-hook caller-ID message (Bell 202, SDMF or
/// MDMF) in `samples[0 .. n - 1]` (µ-law expansion values, 8000 per
/// second). The name and number are the message's, or the text of the
/// reason for their absence ("<PRIVATE>", "<OUT OF AREA>", "<BLOCKED>",
/// "<UNDEFINED>"); both are empty when no valid message was found.
/// Any thread; runs wholly on the caller's.
CallerIdTexts decodeCallerId(const float *samples, std::int64_t n);
