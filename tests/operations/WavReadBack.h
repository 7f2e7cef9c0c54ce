/*
 * Test helpers for checking WAV output against the external sox program. readWithSox asks sox for
 * a file's rate, channels and bits, then has it decode the audio to raw 16-bit little-endian
 * bytes. referenceSamples expands µ-law bytes into the same layout by the reference expansion, so
 * the two byte vectors can be compared directly.
 */
#pragma once

#include "AudioReference.h"
#include "RunProcess.h"
#include "XavFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

/// A WAV file as sox reads it.
struct wavReadBack {
    // Stays -1 unless sox's decoding run reports an exit code.
    int exitCode = -1;
    // Rate, channels and bits are sox's printed answers, trimmed, kept as text.
    std::string rate;
    std::string channels;
    std::string bits;
    std::vector<std::uint8_t> samples; ///< 16-bit little-endian, as sox decodes them
};

// Drops only trailing newlines and spaces; leading or inner ones stay.
inline std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' '))
        s.pop_back();
    return s;
}

inline wavReadBack readWithSox(const std::filesystem::path &wav)
{
    wavReadBack r;
    const auto info = [&](const char *what) {
        // Each property is a separate "sox --i" run with its own flag; only the standard output is
        // kept.
        return trimmed(testsupport::runProcess({TESSMAR_SOX, "--i", what, wav.string()}).out);
    };
    r.rate = info("-r");
    r.channels = info("-c");
    r.bits = info("-b");
    // The raw file is written beside the WAV and removed after reading, so the folder ends as it
    // began.
    const std::filesystem::path raw = wav.string() + ".raw";
    r.exitCode = testsupport::runProcess(
        {TESSMAR_SOX, wav.string(), "-t", "raw", "-e", "signed-integer", "-b", "16", "-L", raw.string()})
                     .exitCode;
    r.samples = testsupport::readFileBytes(raw);
    std::filesystem::remove(raw);
    return r;
}

/// The 16-bit little-endian samples of µ-law bytes, by the reference expansion.
inline std::vector<std::uint8_t> referenceSamples(const std::vector<std::uint8_t> &ulaw)
{
    std::vector<std::uint8_t> out;
    for (const std::uint8_t b : ulaw) {
        // Casting the signed sample to 16 bits unsigned splits it into bytes, e.g. -1 becomes
        // 0xFFFF and so FF FF.
        const auto s = std::uint16_t(testsupport::referenceUlawExpand(b));
        out.push_back(std::uint8_t(s & 0xFF));
        out.push_back(std::uint8_t(s >> 8));
    }
    return out;
}
