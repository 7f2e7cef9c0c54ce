/*
 * Tests the extended header entries of the recording format. It checks how each encoding stores
 * and reads back text values, how entries are sized and laid out as bytes, and how readEntries
 * walks the entry area. readEntries reads through a positional callback built over an in-memory
 * fixture file. The area size is the little-endian word at offset 760, and each test passes the
 * data offset that bounds the area.
 */
#include "auExtended.h"
#include "auFormat.h"

#include "XavFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace au::xavex;
using testsupport::XavFixture;

namespace {

// Adapts a byte vector to the readAt callback. A read starting at or past the end returns 0. A
// short read copies what remains and zero-fills the rest of the buffer, and the count returned is
// the number of bytes actually copied. The lambda holds file by reference, so the vector must
// outlive the reader.
readAt readerOf(const std::vector<std::uint8_t> &file)
{
    return [&file](std::int64_t position, char *out, std::size_t length) -> std::size_t {
        if (position >= std::int64_t(file.size()))
            return 0;
        const std::size_t n = std::min(length, file.size() - std::size_t(position));
        std::memcpy(out, file.data() + position, n);
        std::memset(out + n, 0, length - n);
        return n;
    };
}

// The local copy of the bytes lives until readEntries returns, which the by-reference reader
// needs. 16384 is the default data offset, so the area is bounded there unless a test passes a
// smaller one.
readResult readFixture(const XavFixture &fixture, std::int64_t dataOffset = 16384)
{
    const auto file = fixture.bytes();
    return readEntries(readerOf(file), au::getLE32(file.data() + 760), dataOffset);
}

} // namespace

struct codingCase {
    encoding coding;
    std::string text;
    std::string stored;
    std::string readBack;
};

void PrintTo(const codingCase &c, std::ostream *os)
{
    *os << int(c.coding) << "_" << c.text.c_str();
}

class ExtendedEncoding : public ::testing::TestWithParam<codingCase> { };

TEST_P(ExtendedEncoding, RoundTrip)
{
    const codingCase &c = GetParam();
    EXPECT_EQ(encode(c.coding, c.text), c.stored);
    EXPECT_EQ(decode(c.coding, c.stored), c.readBack);
}

using namespace std::string_literals;
// Each row gives the encoding, the caller's text, the exact bytes stored and what decoding
// returns. Text encodings add a terminating zero, while rawBytes keeps embedded zeros as they are.
// With noneRuleText only the exact text None maps to an empty value; lowercase none and other
// texts pass through.
INSTANTIATE_TEST_SUITE_P(Table, ExtendedEncoding,
    ::testing::Values(codingCase { encoding::plainText, "abc", "abc\0"s, "abc" },
        codingCase { encoding::plainText, "None", "None\0"s, "None" },
        codingCase { encoding::noneRuleText, "None", "\0"s, "" },
        codingCase { encoding::noneRuleText, "none", "none\0"s, "none" },
        codingCase { encoding::noneRuleText, "5551234", "5551234\0"s, "5551234" },
        codingCase { encoding::escapedText, "a\\b\n", "a\\\\b\\n\0"s, "a\\b\n" },
        codingCase { encoding::escapedText, "x\r\ny", "x\\r\\ny\0"s, "x\r\ny" },
        codingCase { encoding::rawBytes, "\x01\0\x02"s, "\x01\0\x02"s, "\x01\0\x02"s }));

// Decoding accepts malformed stored bytes without failing. A missing terminator keeps the whole
// text, text after an embedded zero is dropped, and a lone trailing backslash is dropped. An
// unknown escape such as \q yields the escaped character.
TEST(ExtendedEncoding, DecodingNeverFails)
{
    EXPECT_EQ(decode(encoding::noneRuleText, "None"), "");
    EXPECT_EQ(decode(encoding::plainText, "no terminator"), "no terminator");
    EXPECT_EQ(decode(encoding::plainText, "a\0b"s), "a");
    EXPECT_EQ(decode(encoding::escapedText, "trail\\"), "trail");
    EXPECT_EQ(decode(encoding::escapedText, "\\q\\\\"), "q\\");
}

TEST(ExtendedEntries, EntrySizes)
{
    // Entries round up to a multiple of 1024. A 992-byte value plus the 32-byte entry head fills
    // exactly 1024, and one more byte needs 2048.
    EXPECT_EQ(entrySize(0), 1024);
    EXPECT_EQ(entrySize(3), 1024);
    EXPECT_EQ(entrySize(992), 1024);
    EXPECT_EQ(entrySize(993), 2048);
    // entryBytes returns the 32-byte head and the value with no padding. The head holds a length
    // word (1020, the entry size less the word's own 4 bytes), an 8-byte tag, a 16-byte key padded
    // with spaces and ending in a colon, and the 4-byte value length.
    const std::string bytes = entryBytes(notes::key, "hi\0"s);
    ASSERT_EQ(bytes.size(), 35u);
    EXPECT_EQ(au::getLE32(reinterpret_cast<const std::uint8_t *>(bytes.data())), 1020u);
    EXPECT_EQ(bytes.substr(4, 8), "XAVEX2\0\0"s);
    EXPECT_EQ(bytes.substr(12, 16), "NOTES          :");
    EXPECT_EQ(au::getLE32(reinterpret_cast<const std::uint8_t *>(bytes.data()) + 28), 3u);
}

TEST(ExtendedEntries, ReadsBothTagsAndIgnoresStaleBytes)
{
    XavFixture f;
    // The second value is 2001 bytes, so its entry spans 3072 bytes. The stale bytes left after
    // the entries start with a plausible length word and tag, yet must not produce a third entry.
    f.addEntry(std::string(notes::key), "one\0"s, "XAVEX2")
        .addEntry(std::string(cidName::key), std::string(2000, 'n') + '\0', "XAVEX10")
        .staleBytes("\x10\x00\x00\x00XAVEX2\0\0STALE           "s);
    const readResult r = readFixture(f);
    EXPECT_TRUE(r.ok);
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[0].first, notes::key);
    EXPECT_EQ(r.entries[0].second, "one\0"s);
    EXPECT_EQ(r.entries[1].second.size(), 2001u);
}

TEST(ExtendedEntries, StopRules)
{
    // No area at all.
    EXPECT_TRUE(readFixture(XavFixture()).entries.empty());
    // A zero length word ends the area even when E claims more.
    {
        XavFixture f;
        // An area size with no entries in it: the first length word read is zero, which ends the
        // walk without clearing ok.
        f.extendedSize(4096);
        const readResult r = readFixture(f);
        EXPECT_TRUE(r.ok);
        EXPECT_TRUE(r.entries.empty());
    }
    // The area ends at the data offset when E runs past it.
    {
        XavFixture f;
        // Each small entry takes 1024 bytes. With a data offset of 16384 both entries fit inside
        // E, but a data offset of 2048 cuts the area so that only the first entry is read.
        f.addEntry("A", "1").addEntry("B", "2").extendedSize(2048);
        EXPECT_EQ(readFixture(f, 2048).entries.size(), 1u);
        EXPECT_EQ(readFixture(f, 16384).entries.size(), 2u);
    }
    // Fewer than five bytes of area: nothing is read.
    {
        XavFixture f;
        // Four bytes hold only a length word, fewer than the five needed, so no entry is
        // attempted.
        f.addEntry("A", "1").extendedSize(4);
        EXPECT_TRUE(readFixture(f).entries.empty());
    }
}

TEST(ExtendedEntries, OversizeValueFailsExceptForCallerName)
{
    struct oversizeCase {
        std::string_view key;
        bool ok;
    };
    for (const oversizeCase &c :
        { oversizeCase { cidName::key, true }, oversizeCase { notes::key, false } }) {
        SCOPED_TRACE(std::string(c.key));
        XavFixture f;
        // The stored value length, 5000, exceeds what the entry holds. The reader keeps the L - 28
        // bytes the entry has and still reads the following entry. It clears ok unless the key is
        // the caller name.
        f.addOversizeEntry(c.key, "abc\0"s, 5000).addEntry("NEXT", "x");
        const readResult r = readFixture(f);
        EXPECT_EQ(r.ok, c.ok);
        ASSERT_EQ(r.entries.size(), 2u);
        EXPECT_EQ(r.entries[0].second.size(), 1020u - 28u); // L - 28 bytes
        EXPECT_EQ(r.entries[0].second.substr(0, 4), "abc\0"s);
        EXPECT_EQ(r.entries[1].first, "NEXT");
    }
}

TEST(ExtendedEntries, RunawayLengthWordReadsNothingBeyondTheArea)
{
    XavFixture::entry e;
    e.key = "HUGE";
    e.value = "v";
    // Both words are near 2^32. The value read must stay within the 1024-byte area given to
    // readEntries, although the 20000-byte file has more bytes to offer, and ok comes back false.
    e.lengthWord = 0xFFFFFF00u;
    e.valueLength = 0xFFFFFFF0u;
    XavFixture f;
    f.addEntry(e).extendedSize(1024);
    const auto file = f.fileLength(20000).bytes();
    const readResult r = readEntries(readerOf(file), 1024, 16384);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_LE(r.entries[0].second.size(), 1024u - 32u);
}
