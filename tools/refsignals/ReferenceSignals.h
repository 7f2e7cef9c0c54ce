#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

/// Reference signals and receivers from spandsp, for the analysis tests,
/// the accuracy report and the benchmark. Never linked into the programs.
namespace refsignals {

using Samples = std::vector<std::int16_t>;

struct DtmfTones {
    std::string digits;
    int levelDbm0 = -10; ///< of the low tone
    int twistDb = 0; ///< high tone level minus low tone level
    int onMs = 50;
    int offMs = 55;
};

/// The digits as spandsp's DTMF generator sends them (tone first, then the gap).
Samples dtmf(const DtmfTones &tones);

/// An on-hook caller-ID burst (Bell 202, CLASS) as spandsp's ADSI transmitter
/// sends it: seizure, mark, the message with its checksum, mark. For type
/// 0x04 (SDMF) the field bodies are sent one after another, their types
/// ignored; for 0x80 (MDMF) each field with its type and length.
Samples classCallerId(std::uint8_t messageType, const std::vector<std::pair<std::uint8_t, std::string>> &fields);

void appendSilence(Samples &samples, int count);
/// Changes the level by `gainDb`, clipping at the 16-bit range.
void scale(Samples &samples, double gainDb);
/// Adds white Gaussian noise of `levelDbm0`.
void addNoise(Samples &samples, float levelDbm0, int seed);

/// The samples as a logger stores them: µ-law codes.
std::vector<std::uint8_t> toUlaw(const Samples &samples);
/// The µ-law expansion values (±32124 scale) of the stored codes, as floats.
std::vector<float> throughUlaw(const Samples &samples);
/// The stored codes expanded back to 16-bit samples.
Samples ulawRoundTrip(const Samples &samples);

/// spandsp's DTMF receiver on the samples.
std::string spandspDtmf(const Samples &samples);
/// The first message spandsp's CLASS receiver accepts (type, length, body),
/// or nothing.
std::vector<std::uint8_t> spandspCallerId(const Samples &samples);

} // namespace refsignals
