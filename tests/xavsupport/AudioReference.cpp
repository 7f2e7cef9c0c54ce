#include "AudioReference.h"

#include "XavFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace testsupport {

int referenceUlawExpand(std::uint8_t code)
{
    const int u = ~code & 0xFF;
    // Example: code 0x00 gives u 0xFF, mantissa 15 and exponent 7, so ((120 + 132) << 7) - 132 =
    // 32124, which the sign bit negates to -32124. Code 0xFF gives 0.
    const int magnitude = ((((u & 0x0F) << 3) + 0x84) << ((u >> 4) & 0x07)) - 0x84;
    return (u & 0x80) ? -magnitude : magnitude;
}

std::uint8_t referenceUlawCompress(int s)
{
    const int sign = s < 0 ? 0x80 : 0x00;
    const int m = std::min(std::abs(s), 32635) + 132;
    const int e = (m >> 7) < 2 ? 0 : int(std::floor(std::log2(m >> 7)));
    const int mantissa = (m >> (e + 3)) & 15;
    const std::uint8_t code = std::uint8_t(~(sign | (e << 4) | mantissa));
    // Example: -32124 gives m 32256, e 7 and mantissa 15, so the code is ~0xFF = 0x00, which is
    // stored as 0x02.
    return code == 0x00 ? 0x02 : code;
}

std::vector<std::uint8_t> throughReferenceGain(const std::vector<std::uint8_t> &audio, float gain)
{
    std::vector<std::uint8_t> out;
    out.reserve(audio.size());
    for (const std::uint8_t b : audio)
        out.push_back(referenceUlawCompress(int(float(referenceUlawExpand(b)) * gain)));
    return out;
}

std::vector<std::uint8_t> fakeClipAudio(const std::string &name)
{
    std::vector<std::uint8_t> audio(name.begin(), name.end());
    // An empty name still yields one byte, 0xA5.
    audio.push_back(0xA5);
    return audio;
}

void writeFakeStockClips(const std::filesystem::path &folder, const std::vector<std::string> &names)
{
    std::filesystem::create_directories(folder);
    for (const std::string &name : names)
        XavFixture().plain().audio(fakeClipAudio(name)).writeTo(folder / (name + ".au"));
}

void writeFakeTimestampClips(const std::filesystem::path &folder)
{
    std::vector<std::string> names;
    for (int n = 0; n <= 99; ++n)
        names.push_back(std::to_string(n));
    for (const char *name : {"jan", "feb", "mar", "2000", "2000_", "eor"})
        names.push_back(name);
    // 106 clips in all: 100 numbers and six names.
    writeFakeStockClips(folder, names);
}

} // namespace testsupport
