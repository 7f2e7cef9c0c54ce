/*
 * Checks that localpath::fromBytes and localpath::toBytes turn file-name bytes into a QString and
 * back without loss. A parameterised round trip runs over named cases of valid UTF-8 and of byte
 * runs that are not valid UTF-8. Two further tests fix each direction on its own: valid UTF-8
 * reads as its text while an invalid byte stays distinct, and text from the user encodes as UTF-8.
 */
#include "LocalPath.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// `what` labels the case and becomes the test's name; `bytes` are the name bytes that must survive
// the round trip.
struct Name {
    const char *what;
    std::string bytes;
};

class LocalPathRoundTrip : public testing::TestWithParam<Name> {};

TEST_P(LocalPathRoundTrip, BytesComeBackUnchanged)
{
    const std::string &bytes = GetParam().bytes;
    EXPECT_EQ(localpath::toBytes(localpath::fromBytes(bytes)), bytes);
}

INSTANTIATE_TEST_SUITE_P(Names, LocalPathRoundTrip,
    testing::Values(Name { "ascii", "/rec/Line 1/a.au" }, Name { "utf8", "/rec/caf\xc3\xa9/\xe2\x82\xac.au" },
        Name { "astral", "/rec/\xf0\x9f\x93\x9e.au" }, Name { "latin1", "/rec/caf\xe9.au" },
        Name { "lone continuation", std::string("\x80\xbf", 2) },
        Name { "truncated sequence", "a\xe2\x82" },
        Name { "overlong slash", "\xc0\xaf" },
        Name { "encoded surrogate", "\xed\xa0\x80" },
        Name { "beyond unicode", "\xf4\x90\x80\x80" },
        Name { "every high byte", [] {
                   // Every byte with the high bit set, in ascending order, in one string, so lead
                   // and continuation bytes meet in many invalid orders.
                   std::string all;
                   for (int b = 0x80; b <= 0xFF; ++b)
                       all += char(b);
                   return all;
               }() }),
    [](const testing::TestParamInfo<Name> &info) {
        // Test names may not hold spaces, so each space in the label becomes an underscore, e.g.
        // "lone continuation" gives "lone_continuation".
        std::string name = info.param.what;
        for (char &c : name)
            if (c == ' ')
                c = '_';
        return name;
    });

TEST(LocalPath, ValidUtf8ReadsAsItsTextAndInvalidBytesAreKeptApart)
{
    EXPECT_EQ(localpath::fromBytes("caf\xc3\xa9.au"), QStringLiteral(u"caf\u00e9.au"));
    const QString latin1 = localpath::fromBytes("caf\xe9.au");
    // The invalid byte still takes exactly one code unit, so the string keeps its seven units.
    EXPECT_EQ(latin1.size(), 7);
    EXPECT_NE(latin1, QStringLiteral(u"caf\u00e9.au"));
    // The byte is held as a code unit that differs from the character Latin-1 would give, so
    // toBytes can write the original byte back.
    EXPECT_EQ(latin1.at(3).unicode(), 0xDCE9);
}

TEST(LocalPath, TextFromTheUserEncodesAsUtf8)
{
    EXPECT_EQ(localpath::toBytes(QStringLiteral(u"Zo\u00eb \u20ac")), "Zo\xc3\xab \xe2\x82\xac");
    // A lone surrogate that is no escaped byte has no bytes of its own.
    EXPECT_EQ(localpath::toBytes(QString(QChar(char16_t(0xD800)))), "\xef\xbf\xbd");
}

} // namespace
