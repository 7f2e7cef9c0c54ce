/*
 * Checks the µ-law codec in dsp against fixed table values, sign symmetry, ordering, exact
 * inversion of each code and a bounded round-trip error over the whole 16-bit range. The
 * single-sample functions ulawToLinear and linearToUlaw serve as the reference. The lookup table
 * kUlawExpansion and the block functions expandUlaw and compressUlaw must agree with them. No
 * state is shared between tests.
 */
#include "g711.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Pairs a code byte with the sample it must expand to; in the entries, bit 7 set gives a positive
// sample and bit 7 clear a negative one.
struct KnownCode
{
    std::uint8_t code;
    std::int16_t linear;
};

// Decoder output values of the G.711 µ-law table (14-bit values times 4).
const KnownCode kKnown[] = {
    {0xFF, 0},     {0x7F, 0},      {0x00, -32124}, {0x80, 32124}, {0xFE, 8},
    {0x7E, -8},    {0xF0, 120},    {0xEF, 132},    {0x8F, 16764}, {0x70, -120},
    {0x01, -31100}, {0xDF, 396},
};

int halfStep(std::uint8_t code)
{
    // Inverting the code and taking bits 4 to 6 gives the segment, and the allowed error doubles
    // per segment. For 0xF0, ~0xF0 is 0x0F, so the exponent is 0 and the bound 4; for 0x8F, ~0x8F
    // is 0x70, so the exponent is 7 and the bound 4 << 7 = 512.
    const int exponent = (static_cast<std::uint8_t>(~code) >> 4) & 0x07;
    return 4 << exponent;
}

}

TEST(G711, KnownExpansions)
{
    for (const auto& k : kKnown) {
        SCOPED_TRACE(k.code);
        EXPECT_EQ(dsp::ulawToLinear(k.code), k.linear);
        EXPECT_EQ(dsp::kUlawExpansion[k.code], k.linear);
    }
    // Compiles only if ulawToLinear is constexpr, so the expansion is checked at compile time as
    // well as at run time.
    static_assert(dsp::ulawToLinear(0x80) == 32124, "usable at compile time");
}

TEST(G711, ExpansionIsSymmetricAndMonotonic)
{
    // b runs over the 128 codes with bit 7 clear, and b | 0x80 is the positive twin of each.
    for (int b = 0; b < 128; ++b) {
        SCOPED_TRACE(b);
        // Clearing bit 7 flips the sign of the same magnitude.
        EXPECT_EQ(dsp::ulawToLinear(static_cast<std::uint8_t>(b)),
                  -dsp::ulawToLinear(static_cast<std::uint8_t>(b | 0x80)));
        // Comparisons start with 0x80 against 0x81; by the table, 0x80 gives 32124 and 0xFF gives
        // 0 at the far end.
        if (b > 0) {
            // Within each half, a higher code is closer to zero.
            EXPECT_GT(dsp::ulawToLinear(static_cast<std::uint8_t>((b - 1) | 0x80)),
                      dsp::ulawToLinear(static_cast<std::uint8_t>(b | 0x80)));
        }
    }
}

TEST(G711, CompressionInvertsExpansion)
{
    for (int b = 0; b < 256; ++b) {
        if (b == 0x7F)
            continue; // negative zero expands to 0, which compresses to 0xFF
        SCOPED_TRACE(b);
        // Every code except 0x7F must come back unchanged after expansion and then compression.
        EXPECT_EQ(dsp::linearToUlaw(dsp::ulawToLinear(static_cast<std::uint8_t>(b))), b);
    }
    EXPECT_EQ(dsp::linearToUlaw(0), 0xFF);
}

TEST(G711, RoundTripStaysWithinHalfAQuantisationStep)
{
    // Walks all 65536 inputs; the ASSERT_* checks stop the loop at the first failing input.
    for (int x = std::numeric_limits<std::int16_t>::min(); x <= std::numeric_limits<std::int16_t>::max(); ++x) {
        const std::uint8_t code = dsp::linearToUlaw(static_cast<std::int16_t>(x));
        const int back = dsp::ulawToLinear(code);
        const int error = std::abs(x - back);
        if (std::abs(x) > 32635) {
            // Clipped: the largest magnitude, same sign.
            ASSERT_EQ(back, x < 0 ? -32124 : 32124) << x;
        } else {
            ASSERT_LE(error, halfStep(code)) << x;
        }
        // Holds for clipped and unclipped inputs alike: a nonzero result never has the opposite
        // sign to x, and x = 0 gives code 0xFF and back = 0.
        ASSERT_TRUE(back == 0 || (back < 0) == (x < 0)) << x;
    }
}

TEST(G711, BlockConversionsMatchSingleSamplesAndRejectShortOutput)
{
    // Both signed zeros, both extreme codes and one ordinary code.
    const std::vector<std::uint8_t> codes{0x00, 0x7F, 0x80, 0xFF, 0x42};
    std::vector<std::int16_t> samples(codes.size());
    dsp::expandUlaw(codes, samples);
    for (std::size_t i = 0; i < codes.size(); ++i)
        EXPECT_EQ(samples[i], dsp::ulawToLinear(codes[i]));

    std::vector<std::uint8_t> back(samples.size());
    dsp::compressUlaw(samples, back);
    // Equal to codes except for 0x7F, which expands to 0 and compresses to 0xFF.
    EXPECT_EQ(back, (std::vector<std::uint8_t>{0x00, 0xFF, 0x80, 0xFF, 0x42}));

    std::vector<std::int16_t> tooShort(2);
    // Each block function throws std::length_error when its output holds fewer elements than its
    // input, here 2 against 5.
    EXPECT_THROW(dsp::expandUlaw(codes, tooShort), std::length_error);
    std::vector<std::uint8_t> tooShortCodes(2);
    EXPECT_THROW(dsp::compressUlaw(samples, tooShortCodes), std::length_error);
}
