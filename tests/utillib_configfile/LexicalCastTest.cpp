/*
 * Tests the configuration text conversions. parseInt and parseFloat must take the whole text, with
 * no padding or trailing characters, and throw bad_lexical_cast otherwise. formatInt writes plain
 * decimal, and formatFloat writes nine significant digits, so parsing its output gives back the
 * same float.
 */
#include "LexicalCast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Configuration::bad_lexical_cast;

TEST(ParseInt, AcceptsASignedRunOfDigitsOnly)
{
    EXPECT_EQ(Configuration::parseInt("200"), 200);
    EXPECT_EQ(Configuration::parseInt("+7"), 7);
    EXPECT_EQ(Configuration::parseInt("-3"), -3);
    EXPECT_EQ(Configuration::parseInt("007"), 7);
    EXPECT_EQ(Configuration::parseInt("2147483647"), 2147483647);
    // The minimum int is accepted even though its magnitude alone, 2147483648, is rejected in the
    // next test as one past the maximum.
    EXPECT_EQ(Configuration::parseInt("-2147483648"), std::numeric_limits<int>::min());
}

TEST(ParseInt, RejectsEverythingElse)
{
    // Any whitespace, a sign with no digits, doubled signs, a hex prefix, a fraction or exponent,
    // and a value one past INT_MAX all throw.
    for (const char *text :
        { "", " 5", "5 ", "5x", "5.0", "1e3", "+", "-", "+-1", "++1", "0x10", "2147483648", "\t5" })
        EXPECT_THROW(Configuration::parseInt(text), bad_lexical_cast) << '"' << text << '"';
}

TEST(ParseFloat, AcceptsWholeFloatingPointTexts)
{
    EXPECT_FLOAT_EQ(Configuration::parseFloat("0.4"), 0.4f);
    EXPECT_FLOAT_EQ(Configuration::parseFloat("5"), 5.0f);
    EXPECT_FLOAT_EQ(Configuration::parseFloat(".5"), 0.5f);
    EXPECT_FLOAT_EQ(Configuration::parseFloat("5."), 5.0f);
    EXPECT_FLOAT_EQ(Configuration::parseFloat("-2.5e1"), -25.0f);
    EXPECT_FLOAT_EQ(Configuration::parseFloat("+1E-2"), 0.01f);
    // This is the nine-digit text formatFloat gives for 0.3f, so it must read back as exactly that
    // float.
    EXPECT_FLOAT_EQ(Configuration::parseFloat("0.300000012"), 0.3f);
    EXPECT_TRUE(std::isnan(Configuration::parseFloat("nan")));
    EXPECT_TRUE(std::isnan(Configuration::parseFloat("NaN")));
    EXPECT_EQ(Configuration::parseFloat("inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Configuration::parseFloat("-Infinity"), -std::numeric_limits<float>::infinity());
}

TEST(ParseFloat, RejectsBlanksGarbageAndOutOfRange)
{
    // 1e60 is beyond float's range and is rejected, while the explicit inf texts above are
    // accepted; hex float text such as 0x1p3 is refused.
    for (const char *text :
        { "", " 0.4", "\t0.4", "0.4 ", "0.4x", "0,4", "1e", "e5", ".", "+-1", "0x1p3", "1e60", "abc" })
        EXPECT_THROW(Configuration::parseFloat(text), bad_lexical_cast) << '"' << text << '"';
}

TEST(ParseFloat, MessageNamesTheText)
{
    try {
        Configuration::parseFloat(" 0.4");
        FAIL();
    } catch (const bad_lexical_cast &e) {
        EXPECT_NE(std::string(e.what()).find("\" 0.4\""), std::string::npos) << e.what();
    }
}

TEST(Format, NineSignificantDigitsForFloatsDecimalForInts)
{
    EXPECT_EQ(Configuration::formatFloat(0.3f), "0.300000012");
    EXPECT_EQ(Configuration::formatFloat(5.0f), "5");
    EXPECT_EQ(Configuration::formatFloat(30.0f), "30");
    EXPECT_EQ(Configuration::formatFloat(0.5f), "0.5");
    EXPECT_EQ(Configuration::formatFloat(-12.25f), "-12.25");
    EXPECT_EQ(Configuration::formatFloat(1e-5f), "9.99999975e-06");
    // 123456789 has no exact float; the nearest float, 123456792, prints in full because it fits
    // in nine digits.
    EXPECT_EQ(Configuration::formatFloat(123456789.0f), "123456792");
    EXPECT_EQ(Configuration::formatFloat(1e10f), "1e+10");
    EXPECT_EQ(Configuration::formatInt(200), "200");
    EXPECT_EQ(Configuration::formatInt(-1), "-1");
}

TEST(Format, FloatsSurviveTheRoundTrip)
{
    // The comparison is exact, with no tolerance. Nine significant digits are enough for any
    // finite float to read back bit for bit, including values near the float maximum and tiny
    // ones.
    for (float value : { 0.3f, 0.1f, 1.0f / 3.0f, 12345.678f, 1e-7f, 3.4e38f })
        EXPECT_EQ(Configuration::parseFloat(Configuration::formatFloat(value)), value);
}

} // namespace
