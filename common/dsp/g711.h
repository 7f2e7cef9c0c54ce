#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace dsp {

namespace detail {

constexpr std::int16_t expandUlaw(std::uint8_t code)
{
    // Codes are sent inverted; sign in bit 7, then a 3-bit segment and a
    // 4-bit step, with 0x84 as the bias that makes segments line up.
    const unsigned u = static_cast<std::uint8_t>(~code);
    const int exponent = static_cast<int>((u >> 4) & 0x07);
    const int mantissa = static_cast<int>(u & 0x0F);
    const int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return static_cast<std::int16_t>((u & 0x80) != 0 ? -magnitude : magnitude);
}

constexpr std::array<std::int16_t, 256> makeUlawExpansion()
{
    std::array<std::int16_t, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = expandUlaw(static_cast<std::uint8_t>(i));
    return table;
}

} // namespace detail

/// µ-law byte -> 16-bit linear sample (G.711, full 16-bit scale: ±32124).
inline constexpr std::array<std::int16_t, 256> kUlawExpansion = detail::makeUlawExpansion();

constexpr std::int16_t ulawToLinear(std::uint8_t code)
{
    return kUlawExpansion[code];
}

/// 16-bit linear sample -> µ-law byte (G.711). Magnitudes above 32635 are
/// clipped; zero becomes 0xFF (0x7F, "negative zero", is never produced).
constexpr std::uint8_t linearToUlaw(std::int16_t sample)
{
    constexpr int kBias = 0x84;
    constexpr int kClip = 32635;
    int pcm = sample;
    unsigned mask = 0xFF;
    if (pcm < 0) {
        pcm = -pcm;
        mask = 0x7F;
    }
    if (pcm > kClip)
        pcm = kClip;
    pcm += kBias;
    int exponent = 7;
    for (int limit = 0x4000; exponent > 0 && (pcm & limit) == 0; limit >>= 1)
        --exponent;
    const unsigned mantissa = static_cast<unsigned>(pcm >> (exponent + 3)) & 0x0F;
    return static_cast<std::uint8_t>(((static_cast<unsigned>(exponent) << 4) | mantissa) ^ mask);
}

/// Expands codes into samples; `out` must hold at least `in.size()` samples.
void expandUlaw(std::span<const std::uint8_t> in, std::span<std::int16_t> out);
/// Compresses samples into codes; `out` must hold at least `in.size()` codes.
void compressUlaw(std::span<const std::int16_t> in, std::span<std::uint8_t> out);

} // namespace dsp
