/*
 * Tests the 1024-byte header codec of the first recording format. It covers the fixed slot table
 * of label and value positions, which label spellings each slot accepts, and how slot texts are
 * decoded, normalised and formatted. It also covers date and time conversion, the big-endian audio
 * words at the start, the data offset rules, and the little-endian checksum at byte 1020. Header
 * bytes come either from headerBuffer values filled directly or from XavFixture files, whose
 * hand-written layout the slot table is checked against.
 */
#include "auFormat.h"

#include "XavFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace au;
using namespace au::xavv1;
using testsupport::XavFixture;

namespace {

// Copies the start of a fixture file into a header buffer. A file shorter than the buffer leaves
// the rest zero, because the buffer is value-initialised.
headerBuffer bufferOf(const std::vector<std::uint8_t> &file)
{
    headerBuffer buf {};
    std::memcpy(buf.data(), file.data(), std::min(file.size(), buf.size()));
    return buf;
}

} // namespace

TEST(AuSlotLayout, MatchesTheHandWrittenFixtureLayout)
{
    // The names follow the order of the tag enumeration, so names[i] is the fixture's label for
    // tag(i); the array must keep exactly kSlotCount entries.
    const char *names[kSlotCount] = { "SIG", "FILE", "CHANNEL", "DATE", "TIME", "TIMEZONE", "HOST", "HOSTDES",
        "CODEC", "ALC", "ESF", "RES", "FRAMING", "SWITCH", "MODDATE", "DTMFDEC", "CIDDEC", "DIR", "NUMBER",
        "TIMEOUT", "MODEL", "SERIAL", "PHYSCHN", "EXTEND", "NOTES" };
    for (int i = 0; i < kSlotCount; ++i) {
        SCOPED_TRACE(names[i]);
        const slotInfo &s = slot(tag(i));
        EXPECT_EQ(s.labelOffset, XavFixture::labelOffset(names[i]));
        // Every label takes the 8 bytes just before its value.
        EXPECT_EQ(s.valueOffset, s.labelOffset + 8);
        EXPECT_EQ(s.width, XavFixture::width(names[i]));
    }
    EXPECT_EQ(slot(xavv1::time).labelOffset, 364u);
    EXPECT_EQ(slot(physicalChannel).valueOffset, 748u);
    // The address slot sits where the fixture writes its NOTES label.
    EXPECT_EQ(slot(address).labelOffset, 764u);
}

struct labelCase {
    tag slotTag;
    std::string label; // up to 8 bytes, zero padded
    bool accepted;
};

void PrintTo(const labelCase &c, std::ostream *os)
{
    *os << slot(c.slotTag).name << "_" << c.label.c_str();
}

class AuLabels : public ::testing::TestWithParam<labelCase> { };

TEST_P(AuLabels, ExactBytesDecide)
{
    // Only the 8 label bytes decide; a label shorter than 8 is zero-padded here, as it would be in
    // a header.
    std::uint8_t bytes[8] = {};
    std::memcpy(bytes, GetParam().label.data(), std::min<std::size_t>(8, GetParam().label.size()));
    EXPECT_EQ(labelAccepted(GetParam().slotTag, bytes), GetParam().accepted);
}

// A label is accepted as the bare name zero-padded, or as the name padded with spaces to seven
// bytes plus a colon. Other case, other spacing and any non-zero byte after the zero padding are
// rejected. Some slots also take other names (TIME ZN:, DESCR  :, ADDRESS, NOTES  :), and the
// extended size slot also takes an all-zero label.
INSTANTIATE_TEST_SUITE_P(Table, AuLabels,
    ::testing::Values(labelCase { alc, "ALC", true }, labelCase { alc, "ALC    :", true },
        labelCase { alc, "alc", false }, labelCase { alc, "ALC :", false }, labelCase { alc, "", false },
        labelCase { xavv1::timezone, "TIME ZN:", true }, labelCase { xavv1::timezone, "TIMEZONE", true },
        labelCase { hostDescription, "DESCR  :", true }, labelCase { extendedHeadersSize, "", true },
        labelCase { extendedHeadersSize, "EXTEND", true },
        labelCase { extendedHeadersSize, "EXTEND :", true },
        labelCase { extendedHeadersSize, "EXTEND:", false }, labelCase { address, "ADDRESS", true },
        labelCase { address, "NOTES  :", true },
        labelCase { signature, std::string("SIG\0\0\0\0X", 8), false }));

TEST(AuLabelCheck, BothFixtureFormsPassAndOneBadLabelFails)
{
    EXPECT_NO_THROW(checkLabels(bufferOf(XavFixture().bytes())));
    EXPECT_NO_THROW(checkLabels(bufferOf(XavFixture().labels(XavFixture::labelForm::colonForm).bytes())));
    // A single unaccepted label makes checkLabels throw validationError, with a fixed message that
    // does not name the slot.
    try {
        checkLabels(bufferOf(XavFixture().label("PHYSCHN", "physchn").bytes()));
        FAIL() << "bad label accepted";
    } catch (const impl::validationError &e) {
        EXPECT_STREQ(e.what(), "Required header fields failed validation");
    }
}

TEST(AuLabelCheck, WrittenLabelsAreTheShortForms)
{
    headerBuffer buf {};
    // putLabels writes the bare name for most slots, including NOTES at the address slot, but the
    // colon form for the extended size slot. The result must still pass checkLabels. The signature
    // label starts at byte 24, after the audio words.
    putLabels(buf);
    EXPECT_NO_THROW(checkLabels(buf));
    EXPECT_EQ(readPhysical(buf.data() + 24, 8), "SIG");
    EXPECT_EQ(readPhysical(buf.data() + 380, 8), "TIMEZONE");
    EXPECT_EQ(readPhysical(buf.data() + 752, 8), "EXTEND :");
    EXPECT_EQ(readPhysical(buf.data() + 764, 8), "NOTES");
}

struct textCase {
    tag slotTag;
    std::string text;
    std::string expected; // formatSlot of the decoded value
};

void PrintTo(const textCase &c, std::ostream *os)
{
    *os << slot(c.slotTag).name << "_" << c.text;
}

class AuSlotText : public ::testing::TestWithParam<textCase> { };

TEST_P(AuSlotText, DecodesAndFormats)
{
    // decodeText stores the parsed value into fields and formatSlot renders it back, so expected
    // is the normalised text rather than the input.
    fields f;
    decodeText(GetParam().slotTag, GetParam().text, f);
    EXPECT_EQ(formatSlot(GetParam().slotTag, f), GetParam().expected);
}

// Yes/No flags ignore case but need the whole word, so Y reads as No. Direction gives In or Out,
// and an empty text for anything else. For number only lowercase none becomes empty. Integers take
// a leading signed run of digits, give 0 when there is none, and clamp to the int range, so
// 99999999999 becomes 2147483647. Address markers are matched case-sensitively and moved in front
// of the address in a fixed order.
INSTANTIATE_TEST_SUITE_P(Table, AuSlotText,
    ::testing::Values(textCase { dtmfDecoded, "yes", "Yes" }, textCase { dtmfDecoded, "YES", "Yes" },
        textCase { cidDecoded, "Yes", "Yes" }, textCase { cidDecoded, "Y", "No" },
        textCase { cidDecoded, "", "No" }, textCase { direction, "in", "In" },
        textCase { direction, "OUT", "Out" }, textCase { direction, "Inbound", "" },
        textCase { direction, "", "" }, textCase { number, "none", "" },
        textCase { number, "None1", "None1" }, textCase { number, "+15551234", "+15551234" },
        textCase { resolution, "007", "7" }, textCase { resolution, "-12x3", "-12" },
        textCase { resolution, "+5", "5" }, textCase { resolution, "abc", "0" },
        textCase { resolution, "", "0" }, textCase { alc, "-3.5dB", "-3.5dB" },
        textCase { timeout, "99999999999", "2147483647" },
        textCase { lastModified, "20240115 083000", "20240115 083000" },
        textCase { address, "<<<File is Timestamped>>>Main St<<<Important>>>",
            "<<<Important>>><<<File is Timestamped>>>Main St" },
        textCase { address, "A<<<important>>>", "A<<<important>>>" }));

TEST(AuSlotText, DirectionValues)
{
    // Case is ignored when decoding direction, and the enumerator values are pinned at 1 for
    // incoming and 0 for outgoing.
    EXPECT_EQ(decodeDirection("In"), incoming);
    EXPECT_EQ(decodeDirection("out"), outgoing);
    EXPECT_EQ(int(incoming), 1);
    EXPECT_EQ(int(outgoing), 0);
}

TEST(AuSlotText, AddressMarkersAreFound)
{
    const markedText m = decodeMarked("<<<File is Timestamped>>>Main St<<<Important>>>");
    EXPECT_TRUE(m.important);
    EXPECT_TRUE(m.timestamped);
    EXPECT_EQ(m.address, "Main St");
    // Only the first occurrence of each marker is removed.
    EXPECT_EQ(decodeMarked("<<<Important>>>x<<<Important>>>").address, "x<<<Important>>>");
}

TEST(AuDateTime, DateAndTimeAreCutByPosition)
{
    // Fields are cut by position. The seven-character date sets year 2024, month 01 and day 1 from
    // the single remaining digit, and keeps the time. A four-digit time sets hour and minute and
    // resets seconds to 0. Texts too short for year and month (5 characters) or for hour and
    // minute (3) throw conversionError. Encoding pads year 987 to 0987.
    CVEKDateTime t(2000, 2, 3, 4, 5, 6);
    decodeDate("2024011", t);
    EXPECT_EQ(t, CVEKDateTime(2024, 1, 1, 4, 5, 6));
    decodeTime("0830", t);
    EXPECT_EQ(t, CVEKDateTime(2024, 1, 1, 8, 30, 0));
    decodeTime("235959", t);
    EXPECT_EQ(t, CVEKDateTime(2024, 1, 1, 23, 59, 59));
    EXPECT_THROW(decodeDate("20240", t), impl::conversionError);
    EXPECT_THROW(decodeDate("", t), impl::conversionError);
    EXPECT_THROW(decodeTime("083", t), impl::conversionError);
    EXPECT_EQ(encodeDate(CVEKDateTime(987, 1, 2, 3, 4, 5)), "09870102");
    EXPECT_EQ(encodeTime(CVEKDateTime(987, 1, 2, 3, 4, 5)), "030405");
}

TEST(AuDateTime, ModificationTimeReadsBothForms)
{
    // decodeDateTime takes YYYYMMDD HHMMSS text or a count of seconds since 1970, and
    // encodeDateTime writes the text form.
    EXPECT_EQ(decodeDateTime("20240115 083000"), CVEKDateTime(2024, 1, 15, 8, 30, 0));
    EXPECT_EQ(decodeDateTime("1700000000"), CVEKDateTime::fromUnixTime(1700000000));
    // Fifteen characters without the space are a number too.
    EXPECT_EQ(decodeDateTime("000000000000060"), CVEKDateTime::fromUnixTime(60));
    EXPECT_EQ(encodeDateTime(CVEKDateTime(2024, 1, 15, 8, 30, 0)), "20240115 083000");
}

TEST(AuDateTime, PartialAssignmentKeepsMinusOneFields)
{
    CVEKDateTime t(2024, 1, 15, 8, 30, 0);
    // set keeps any field given as -1. dst reads -1 after set, the same as for currentLocal.
    t.set(-1, 3, -1, -1, 45, -1);
    EXPECT_EQ(t, CVEKDateTime(2024, 3, 15, 8, 45, 0));
    EXPECT_EQ(t.dst(), -1);
    EXPECT_EQ(CVEKDateTime::currentLocal().dst(), -1);
}

TEST(AuSlotEncode, ValuesAreCutToTheirWidth)
{
    headerBuffer buf {};
    fields f;
    f.resolution = 12345;
    // encodeSlot returns the full text but stores at most the slot width. The resolution value at
    // 524 is four bytes wide, so 12345 is stored as 1234.
    EXPECT_EQ(encodeSlot(buf, resolution, f), "12345");
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(buf.data() + 524), 4), "1234");

    // 256 bytes exactly fill the filename value at 48, leaving no terminator. The next label at
    // 304 stays zero, and decodeSlot still reads back all 256 bytes because the width bounds it.
    f.filename = std::string(256, 'f');
    encodeSlot(buf, filename, f);
    EXPECT_EQ(buf[48 + 255], 'f');
    EXPECT_EQ(buf[304], 0); // the CHANNEL label is untouched
    fields back;
    decodeSlot(buf, filename, back);
    EXPECT_EQ(back.filename, f.filename);

    // A shorter value zero-fills the rest of its 32-byte slot, overwriting the x bytes placed
    // there first.
    f.channel = "ab";
    std::memset(buf.data() + 312, 'x', 32);
    encodeSlot(buf, channel, f);
    EXPECT_EQ(readPhysical(buf.data() + 312, 32), "ab");
    EXPECT_EQ(buf[312 + 31], 0);

    // The extended size slot holds a binary little-endian word, not text.
    f.extendedHeadersSize = 0x01020304;
    encodeSlot(buf, extendedHeadersSize, f);
    EXPECT_EQ(buf[760], 0x04);
    EXPECT_EQ(buf[763], 0x01);
}

TEST(AuWords, ReadingRules)
{
    struct wordCase {
        std::uint32_t offsetWord;
        std::uint32_t sizeWord;
        std::int64_t fileLength;
        std::int64_t offset;
        std::int64_t size;
        bool unknown;
    };
    // Each row gives the offset and size words, the file length, then the expected offset, size
    // and unknown flag. An all-ones size word marks the size unknown and takes what lies after the
    // offset. A size past the end is cut to the file. An offset past the end becomes the file
    // length with size 0. An offset below 24 becomes 24, or the file length when the file is
    // shorter.
    const wordCase cases[] = {
        { 16384, 1000, 16384 + 1000, 16384, 1000, false },
        { 16384, 0xFFFFFFFF, 16384 + 1000, 16384, 1000, true },
        { 16384, 5000, 16384 + 1000, 16384, 1000, false },
        { 40000, 10, 20000, 20000, 0, false },
        { 3, 100, 1000, 24, 100, false },
        { 3, 100, 10, 10, 0, false },
        { 24, 0, 24, 24, 0, false },
    };
    for (const wordCase &c : cases) {
        SCOPED_TRACE(c.offsetWord);
        headerBuffer buf {};
        putBE32(buf.data() + 4, c.offsetWord);
        putBE32(buf.data() + 8, c.sizeWord);
        // The encoding, rate and channel words are filled too, so the channel count read from byte
        // 20 can be checked.
        putBE32(buf.data() + 12, 1);
        putBE32(buf.data() + 16, 8000);
        putBE32(buf.data() + 20, 2);
        const auWords w = decodeWords(buf, c.fileLength);
        EXPECT_EQ(w.dataOffset, c.offset);
        EXPECT_EQ(w.dataSize, c.size);
        EXPECT_EQ(w.sizeUnknown, c.unknown);
        EXPECT_EQ(w.numChannels, 2u);
    }
}

TEST(AuWords, UnknownSizeIsWrittenBackAsAllOnes)
{
    headerBuffer buf {};
    // With sizeUnknown set, the stored size word is all ones whatever dataSize holds.
    putWords(buf, auWords { 16384, 1000, true, 1, 8000, 1 });
    EXPECT_EQ(getBE32(buf.data() + 8), 0xFFFFFFFFu);
    putWords(buf, auWords { 16384, 1000, false, 1, 8000, 1 });
    EXPECT_EQ(getBE32(buf.data() + 8), 1000u);
    EXPECT_EQ(getBE32(buf.data() + 4), 16384u);
}

TEST(AuWords, RequiredDataOffset)
{
    // requiredDataOffset gives the smallest multiple of 16384 that leaves 1024 bytes beyond the
    // extended size: 15360 + 1024 = 16384 fits, while 15361 and 16384 need 32768. With no extended
    // area, defaultDataOffset gives 16384 but no more than its second argument.
    EXPECT_EQ(requiredDataOffset(0), 16384);
    EXPECT_EQ(requiredDataOffset(15360), 16384);
    EXPECT_EQ(requiredDataOffset(15361), 32768);
    EXPECT_EQ(requiredDataOffset(16384), 32768);
    EXPECT_EQ(defaultDataOffset(0, 0), 0);
    EXPECT_EQ(defaultDataOffset(0, 100000), 16384);
    EXPECT_EQ(defaultDataOffset(0, 2000), 2000);
}

TEST(AuChecksum, SumOfTheFirst1020Bytes)
{
    headerBuffer buf {};
    // The bytes putMagic writes sum to 0x173, which is stored little-endian in bytes 1020 to 1023.
    putMagic(buf);
    putChecksum(buf);
    EXPECT_EQ(buf[1020], 0x73);
    EXPECT_EQ(buf[1021], 0x01);
    EXPECT_EQ(buf[1022], 0x00);
    EXPECT_EQ(buf[1023], 0x00);

    // 256 bytes of 0xff in the filename slot check that the codec and the fixture agree on the sum
    // when bytes are high-valued.
    const auto file = XavFixture().value("FILE", std::string(256, '\xff')).bytes();
    EXPECT_EQ(checksum(bufferOf(file)), XavFixture::headerChecksum(file));
    EXPECT_EQ(getLE32(file.data() + 1020), checksum(bufferOf(file)));
}
