/*
 * Checks what xavRecording takes from an existing file: the header state, data offset and audio
 * size across a table of fixture variations, every slot of a full header, the defaults used when
 * no logger header is taken, and how damaged or rejected slots are handled. Loading happens on
 * first use, while the path is made absolute when the object is built. The decoded extended
 * entries are compared with au::xavex::readEntries run over the whole file, including area sizes
 * and length words that run past the file, and the amount read for a huge claimed area is measured
 * through /proc/self/io. Each test builds its file with XavFixture inside a TempDir.
 */
#include "xavRecording.h"

#include "TempDir.h"
#include "XavFixture.h"
#include "auExtended.h"
#include "blackbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <optional>

using testsupport::TempDir;
using testsupport::XavFixture;
using namespace std::string_literals;
using state = baseRecording::headerState;

namespace {

// One row of the parameterized load test: build changes a fixture that already holds 100 bytes of
// audio, and the other fields are the state, data offset and audio size the load must report; name
// also names the generated test, so it must be unique.
struct loadCase {
    const char *name;
    std::function<void(XavFixture &)> build;
    state expected;
    std::int64_t dataOffset;
    std::int64_t dataSize;
};

// Bytes i*7+3 cut to 8 bits: 3, 10, 17, … wrapping past 255.
std::vector<std::uint8_t> audioOf(std::size_t n)
{
    std::vector<std::uint8_t> a(n);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = std::uint8_t(i * 7 + 3);
    return a;
}

// Rows worth tracing: a plain header puts audio at 24 with state plain; a data offset of 1000 is
// violated while 32768 is complete; a size word of 5000 over 100 bytes gives the 100 present,
// while one of 60 is kept; a wrong magic and a 900-byte file give size 0 and violated, but a
// 1024-byte file with no audio is complete; an oversize NOTES entry breaks the header while an
// oversize CID_NAME entry does not; a 5-digit date is damaged but a 7-digit one is accepted.
const loadCase kLoadCases[] = {
    { "ShortLabels", [](XavFixture &) {}, state::complete, 16384, 100 },
    { "ColonLabels", [](XavFixture &f) { f.labels(XavFixture::labelForm::colonForm); }, state::complete,
        16384, 100 },
    { "Xav10", [](XavFixture &f) { f.value("SIG", "XAV1.0"); }, state::complete, 16384, 100 },
    { "Xav11", [](XavFixture &f) { f.value("SIG", "XAV1.1"); }, state::complete, 16384, 100 },
    { "UnknownVersionTag", [](XavFixture &f) { f.value("SIG", "XAV9.9"); }, state::complete, 16384, 100 },
    { "EmptyExtendLabel", [](XavFixture &f) { f.label("EXTEND", ""); }, state::complete, 16384, 100 },
    { "AddressLabel", [](XavFixture &f) { f.label("NOTES", "ADDRESS"); }, state::complete, 16384, 100 },
    { "Plain", [](XavFixture &f) { f.plain(); }, state::plain, 24, 100 },
    { "DataOffset1000", [](XavFixture &f) { f.dataOffset(1000); }, state::violated, 1000, 100 },
    { "DataOffset32768", [](XavFixture &f) { f.dataOffset(32768).addEntry("NOTES          :", "n\0"s); },
        state::complete, 32768, 100 },
    { "WrongMagic", [](XavFixture &f) { f.magic(".snD"); }, state::violated, 16384, 0 },
    { "LowerCaseLabel", [](XavFixture &f) { f.label("ALC", "alc"); }, state::violated, 16384, 100 },
    { "DamagedDate", [](XavFixture &f) { f.value("DATE", "20240"); }, state::violated, 16384, 100 },
    { "DamagedTime", [](XavFixture &f) { f.value("TIME", "083"); }, state::violated, 16384, 100 },
    { "ShortDateIsFine", [](XavFixture &f) { f.value("DATE", "2024011"); }, state::complete, 16384, 100 },
    { "OversizeNotes", [](XavFixture &f) { f.addOversizeEntry("NOTES          :", "x\0"s, 4000); },
        state::violated, 16384, 100 },
    { "OversizeCallerName", [](XavFixture &f) { f.addOversizeEntry("CID_NAME       :", "x\0"s, 4000); },
        state::complete, 16384, 100 },
    { "SizeWordTooLarge", [](XavFixture &f) { f.sizeWord(5000); }, state::complete, 16384, 100 },
    // The audio fits in the file as opened: measured without a second look.
    { "SizeWordSmallerThanTheAudio", [](XavFixture &f) { f.sizeWord(60); }, state::complete, 16384, 60 },
    { "ShortFile", [](XavFixture &f) { f.fileLength(900); }, state::violated, 900, 0 },
    { "HeaderOnly", [](XavFixture &f) { f.fileLength(1024); }, state::complete, 1024, 0 },
};

// gtest calls this to show a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const loadCase &c, std::ostream *os)
{
    *os << c.name;
}

class RecordingLoad : public ::testing::TestWithParam<loadCase> { };

} // namespace

TEST_P(RecordingLoad, StateAndAudioWords)
{
    TempDir dir;
    XavFixture f;
    f.audio(audioOf(100));
    // The row's change comes after the default audio, so rows such as fileLength or sizeWord act
    // on a fixture that already holds it.
    GetParam().build(f);
    f.writeTo(dir / "r.au");
    xavRecording rec((dir / "r.au").string());
    EXPECT_EQ(rec.internals.state(), GetParam().expected);
    // broken is true exactly for the violated rows.
    EXPECT_EQ(rec.internals.broken.get(), GetParam().expected == state::violated);
    EXPECT_EQ(rec.internals.dataOffset(), GetParam().dataOffset);
    EXPECT_EQ(rec.audio.dataSize.get(), GetParam().dataSize);
}

// Generated test names are the rows' names.
INSTANTIATE_TEST_SUITE_P(Fixtures, RecordingLoad, ::testing::ValuesIn(kLoadCases),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RecordingLoadValues, EverySlotReadsItsValue)
{
    TempDir dir;
    XavFixture f;
    f.value("SIG", "XAV1.1")
        .value("FILE", "C:\\LOGGER AUDIO\\x.au")
        .value("CHANNEL", "Line 7")
        .value("DATE", "20231231")
        .value("TIME", "235958")
        .value("TIMEZONE", "EST")
        .value("HOST", "host1")
        .value("HOSTDES", "front desk")
        .value("CODEC", "TP3054")
        .value("ALC", "-3.5")
        .value("ESF", "AMI")
        .value("RES", "16")
        .value("FRAMING", "ESF")
        .value("SWITCH", "Manual")
        .value("MODDATE", "1700000000")
        .value("DTMFDEC", "yes")
        .value("CIDDEC", "YES")
        .value("DIR", "in")
        .value("NUMBER", "none")
        .value("TIMEOUT", "30")
        .value("MODEL", "M1")
        .value("SERIAL", "S123")
        .value("PHYSCHN", "12")
        .value("NOTES", "<<<File is Timestamped>>>Main St<<<Important>>>")
        .sampleEncoding(2)
        .sampleRate(16000)
        .numChannels(2)
        .addEntry("NOTES          :", "a\\\\b\\n\0"s, "XAVEX10")
        .addEntry("INCOMING_CID   :", "None\0"s)
        .addEntry("CID_NAME       :", "SMITH J\0"s)
        .addEntry("INCOMING_DTMF  :", "123#\0"s)
        .addEntry("OUTGOING_DTMF  :", "9\0"s)
        .addEntry("DWS_LOOKUP     :", "1 Main St\0"s)
        .addEntry("CUSTOM         :", "\x01\x02"s)
        .audio(10, 0xFF);
    f.writeTo(dir / "r.au");
    xavRecording rec((dir / "r.au").string());

    // Values are converted, not copied: DIR "in" becomes incoming, NUMBER "none" reads empty, both
    // "yes" and "YES" give true for the decoded flags, MODDATE is read as Unix seconds, and the
    // markers in the NOTES label yield the address "Main St" and the important and timestamped
    // flags.
    EXPECT_EQ(rec.internals.state(), state::complete);
    EXPECT_EQ(rec.file.path.get(), (dir / "r.au").string());
    EXPECT_EQ(rec.internals.signature.get(), "XAV1.1");
    EXPECT_EQ(rec.internals.filename.get(), "C:\\LOGGER AUDIO\\x.au");
    EXPECT_EQ(rec.source.channel.get(), "Line 7");
    EXPECT_EQ(rec.source.startTime.get(), CVEKDateTime(2023, 12, 31, 23, 59, 58));
    EXPECT_EQ(rec.source.timezone.get(), "EST");
    EXPECT_EQ(rec.source.hostname.get(), "host1");
    EXPECT_EQ(rec.source.hostDescription.get(), "front desk");
    EXPECT_EQ(rec.source.codec.get(), "TP3054");
    EXPECT_EQ(rec.internals.alc.get(), "-3.5");
    EXPECT_EQ(rec.internals.esf.get(), "AMI");
    EXPECT_EQ(rec.source.resolution.get(), 16);
    EXPECT_EQ(rec.internals.framing.get(), "ESF");
    EXPECT_EQ(rec.source.switchType.get(), "Manual");
    EXPECT_EQ(rec.file.lastModified.get(), CVEKDateTime::fromUnixTime(1700000000));
    EXPECT_TRUE(rec.internals.dtmfDecoded.get());
    EXPECT_TRUE(rec.internals.cidDecoded.get());
    EXPECT_EQ(rec.decoding.direction.get(), incoming);
    EXPECT_EQ(rec.decoding.number.get(), "");
    EXPECT_EQ(rec.source.timeout.get(), 30);
    EXPECT_EQ(rec.source.loggerModel.get(), "M1");
    EXPECT_EQ(rec.internals.recordingSerial.get(), "S123");
    EXPECT_EQ(rec.source.physicalChannel.get(), 12);
    EXPECT_EQ(rec.addressLookup.address.get(), "Main St");
    EXPECT_TRUE(rec.user.important.get());
    EXPECT_TRUE(rec.user.timestamped.get());
    EXPECT_EQ(rec.audio.sampleEncoding.get(), 2u);
    EXPECT_EQ(rec.audio.sampleRate.get(), 16000u);
    EXPECT_EQ(rec.audio.numChannels.get(), 2u);
    EXPECT_FALSE(rec.audio.sizeUnknown.get());

    // user.notes comes from the extended NOTES entry with its escapes undone: the stored doubled
    // backslash and backslash-n read back as one backslash and a newline; INCOMING_CID "None"
    // reads empty.
    EXPECT_EQ(rec.user.notes.get(), "a\\b\n");
    EXPECT_EQ(rec.decoding.incomingCID.get(), "");
    EXPECT_EQ(rec.decoding.cidName.get(), "SMITH J");
    EXPECT_EQ(rec.decoding.incomingDTMF.get(), "123#");
    EXPECT_EQ(rec.decoding.outgoingDTMF.get(), "9");
    EXPECT_EQ(rec.addressLookup.dws.get(), "1 Main St");
    EXPECT_EQ(rec.internals.extendedEntries.get("CUSTOM         :"), "\x01\x02"s);
    // All seven entries are kept under their keys, the unknown CUSTOM one included, and each takes
    // 1024 bytes of the area here.
    EXPECT_EQ(rec.internals.extendedEntries.keys().size(), 7u);
    EXPECT_EQ(rec.internals.extendedHeadersSize(), 7u * 1024u);
    EXPECT_FALSE(rec.integrity.unchanged.get().has_value());
}

TEST(RecordingLoadValues, DefaultsWhenThereIsNoLoggerHeader)
{
    TempDir dir;
    struct defaultsCase {
        const char *name;
        XavFixture fixture;
        state expected;
    };
    // The same defaults appear whether the file is missing, plain, has a wrong magic or a rejected
    // label, so the CHANNEL written into the last two cases is not taken.
    defaultsCase cases[] = {
        { "missing", XavFixture(), state::newFile },
        { "plain", XavFixture().plain().audio(50, 1), state::plain },
        { "wrongMagic", XavFixture().magic("RIFF").value("CHANNEL", "x"), state::violated },
        { "badLabel", XavFixture().label("DIR", "DIRX").value("CHANNEL", "x"), state::violated },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        // The missing case writes nothing, so its path does not exist and the state is newFile.
        if (c.expected != state::newFile)
            c.fixture.writeTo(path);
        // Taken before construction, so a start time that defaults to the current time has at
        // least this year.
        const CVEKDateTime before = CVEKDateTime::currentLocal();
        xavRecording rec(path.string());
        EXPECT_EQ(rec.internals.state(), c.expected);
        EXPECT_EQ(rec.internals.signature.get(), "XAV2.0");
        EXPECT_EQ(rec.internals.filename.get(), path.string());
        EXPECT_EQ(rec.source.channel.get(), "");
        EXPECT_EQ(rec.source.timezone.get(), "UNK");
        EXPECT_EQ(rec.source.resolution.get(), 8);
        EXPECT_EQ(rec.source.physicalChannel.get(), 1);
        EXPECT_EQ(rec.source.timeout.get(), 0);
        EXPECT_FALSE(rec.decoding.direction.get().has_value());
        EXPECT_GE(rec.source.startTime.get().year(), before.year());
        EXPECT_EQ(rec.internals.extendedHeadersSize(), 0u);
        EXPECT_EQ(rec.audio.sampleRate.get(), 8000u);
        EXPECT_EQ(rec.audio.numChannels.get(), 1u);
        EXPECT_EQ(rec.audio.sampleEncoding.get(), 1u);
    }
}

TEST(RecordingLoadValues, DamagedSlotKeepsTheOthersAndLeavesABlackBoxEvent)
{
    TempDir dir;
    // An empty DATE marks the header broken, yet CHANNEL and the TIME of 10:11:12 survive, with
    // the date taken from today.
    XavFixture().value("DATE", "").value("TIME", "101112").value("CHANNEL", "kept").writeTo(dir / "r.au");
    xavRecording rec((dir / "r.au").string());
    const CVEKDateTime today = CVEKDateTime::currentLocal();
    EXPECT_TRUE(rec.internals.broken.get());
    EXPECT_EQ(rec.source.channel.get(), "kept");
    const CVEKDateTime start = rec.source.startTime.get();
    EXPECT_EQ(start.year(), today.year());
    EXPECT_EQ(start.hour(), 10);
    EXPECT_EQ(start.second(), 12);

    // The failure is logged as the latest complete black box event, tagged as a five-text event.
    const trace::blackbox *box = trace::blackbox::current();
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->lastComplete(), 0u);
    EXPECT_EQ(box->word(box->lastComplete() - 1), trace::blackbox::kTagFiveTexts);
}

TEST(RecordingLoadValues, FailedTimeResetsTheWholeStartTime)
{
    TempDir dir;
    // A TIME of only "12" fails and resets the whole start time, so the valid DATE's year 1999 is
    // not kept either.
    XavFixture().value("DATE", "19990101").value("TIME", "12").writeTo(dir / "r.au");
    xavRecording rec((dir / "r.au").string());
    EXPECT_TRUE(rec.internals.broken.get());
    EXPECT_NE(rec.source.startTime.get().year(), 1999);
}

TEST(RecordingLoadValues, UnknownSizeFollowsTheFile)
{
    TempDir dir;
    // An all-ones size word sets sizeUnknown, and the size is then measured from the 1000 bytes in
    // the file.
    XavFixture().sizeWord(0xFFFFFFFF).audio(1000, 5).writeTo(dir / "r.au");
    xavRecording rec((dir / "r.au").string());
    EXPECT_TRUE(rec.audio.sizeUnknown.get());
    EXPECT_EQ(rec.audio.dataSize.get(), 1000);
}

TEST(RecordingLoadValues, NothingIsReadBeforeFirstUse)
{
    TempDir dir;
    // Constructing reads nothing: the file is created only afterwards, and the first get still
    // sees its value.
    xavRecording rec((dir / "later.au").string());
    XavFixture().value("CHANNEL", "made later").writeTo(dir / "later.au");
    EXPECT_EQ(rec.source.channel.get(), "made later");
}

TEST(RecordingLoadValues, PathIsAbsoluteAndReadOnly)
{
    TempDir dir;
    // The working directory changes only around the constructions and is restored before any get,
    // so the path is made absolute when the object is built; "." and ".." parts and doubled
    // slashes are removed, so ".//./a/../dot.au" ends as sub/dot.au.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::current_path(dir / "sub");
    xavRecording rec("rel.au");
    xavRecording up("../up.au");
    xavRecording dotted(".//./a/../dot.au");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(rec.file.path.get(), (dir / "sub" / "rel.au").string());
    EXPECT_EQ(up.file.path.get(), (dir / "up.au").string());
    EXPECT_EQ(dotted.file.path.get(), (dir / "sub" / "dot.au").string());
    for (const std::string &given :
        { dir.path().string() + "/sub/../abs.au", dir.path().string() + "//./abs.au" })
        EXPECT_EQ(xavRecording(given).file.path.get(), (dir / "abs.au").string()) << given;
    EXPECT_EQ(xavRecording((dir / "abs.au").string()).file.path.get(), (dir / "abs.au").string());
    // file.path is read-only: set throws std::logic_error with exactly this message.
    try {
        rec.file.path.set("x");
        FAIL();
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "Attempt to set pathname (should be prohibited by the type system)");
    }
}

// The recording reads its leading bytes in one go and decodes the entries from
// memory; whatever the area's size or the file's length, the entries must be
// those the reader finds going through the file itself.
TEST(RecordingLoadValues, ExtendedEntriesMatchAReadOfTheWholeFile)
{
    struct entriesCase {
        const char *name;
        std::function<void(XavFixture &)> build;
    };
    // Entries of well over 7000 bytes in all, among them a 5000-byte notes value, so the area runs
    // past the first read.
    const auto manyEntries = [](XavFixture &f) {
        f.addEntry(std::string(au::xavex::notes::key), std::string(5000, 'n') + '\0')
            .addEntry(std::string(au::xavex::cidName::key), "NAME\0"s)
            .addEntry("OTHER", std::string(1500, 'o'))
            .addEntry(std::string(au::xavex::incomingDTMF::key), "123\0"s);
    };
    // Each case cuts the area differently: the file ending inside it at 7000 or 2500 bytes, a
    // claimed area of 9000 bounded by a data offset of 6150, or an entry whose length words come
    // close to 2^32.
    const entriesCase cases[] = {
        { "BeyondTheFirstRead", manyEntries },
        { "FileEndsInsideTheArea",
            [&](XavFixture &f) {
                manyEntries(f);
                f.fileLength(7000);
            } },
        { "FileShorterThanTheFirstRead",
            [](XavFixture &f) {
                f.addEntry("A", std::string(900, 'a')).addEntry("B", "bbb").fileLength(2500);
            } },
        { "AreaCutByTheDataOffset",
            [](XavFixture &f) {
                f.addEntry("A", std::string(5000, 'a'))
                    .addEntry("B", "b")
                    .extendedSize(9000)
                    .dataOffset(6150);
                f.audio(3000, 0x5A);
            } },
        { "RunawayLengthWord",
            [](XavFixture &f) {
                XavFixture::entry e;
                e.key = "HUGE";
                e.value = "v";
                e.lengthWord = 0xFFFFFF00u;
                e.valueLength = 0xFFFFFFF0u;
                f.addEntry(e).extendedSize(1024).fileLength(20000);
            } },
    };
    for (const entriesCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        XavFixture f;
        c.build(f);
        f.writeTo(dir / "r.au");
        const std::vector<std::uint8_t> file = f.bytes();

        xavRecording rec((dir / "r.au").string());
        const std::int64_t dataOffset = rec.internals.dataOffset();
        const auto expected = au::xavex::readEntries(
            [&file](std::int64_t position, char *out, std::size_t n) {
                std::size_t got = 0;
                if (position >= 0 && std::size_t(position) < file.size())
                    got = std::min(n, file.size() - std::size_t(position));
                std::memcpy(out, file.data() + (got ? position : 0), got);
                std::memset(out + got, 0, n - got);
                return got;
            },
            rec.internals.extendedHeadersSize(), dataOffset);
        std::vector<std::pair<std::string, std::string>> loaded;
        for (const std::string &key : rec.internals.extendedEntries.keys())
            loaded.emplace_back(key, rec.internals.extendedEntries.get(key));
        EXPECT_FALSE(loaded.empty());
        EXPECT_EQ(loaded, expected.entries);
        // The load is complete exactly when readEntries reports ok, and violated otherwise.
        EXPECT_EQ(rec.internals.state(), expected.ok ? state::complete : state::violated);
    }
}

TEST(RecordingLoadValues, RejectedLabelLeavesAValidationEvent)
{
    TempDir dir;
    XavFixture().label("SERIAL", "SERIAL").label("MODEL", "model").writeTo(dir / "r.au");
    xavRecording rec((dir / "r.au").string());
    EXPECT_TRUE(rec.internals.broken.get());
    const trace::blackbox *box = trace::blackbox::current();
    ASSERT_NE(box, nullptr);
    ASSERT_GT(box->lastComplete(), 0u);
    // The rejection is logged as the latest complete black box event, tagged as a two-text event.
    EXPECT_EQ(box->word(box->lastComplete() - 1), trace::blackbox::kTagTwoTexts);
}

namespace {

// Bytes this process has read from files so far, or none where the system
// does not tell.
std::optional<std::int64_t> bytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::int64_t value = 0;
    // Reads whitespace-separated name and number pairs until "rchar:" turns up; when the file
    // cannot be opened or holds no such pair, the loop ends and nullopt is returned.
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return std::nullopt;
}

} // namespace

// A header may claim an area of almost 4 GiB and put the audio at the end of
// a long recording: loading reads the entries that are there and stops, it
// does not bring the claimed area into memory.
TEST(RecordingLoadValues, HugeClaimedAreaReadsOnlyTheEntries)
{
    TempDir dir;
    const auto path = dir / "r.au";
    XavFixture()
        .extendedSize(0xFFFFFFF0u)
        .addEntry(std::string(au::xavex::notes::key), "kept\0"s)
        .writeTo(path);
    constexpr std::uintmax_t kLength = 16u << 20;
    // Extends the file to 16 MiB, with zero bytes after the fixture's content.
    std::filesystem::resize_file(path, kLength);
    {
        // The data offset word (big-endian) of a file far too long to build in memory.
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(4);
        f.write("\xFF\xFF\xFF\xF0", 4);
    }

    // rchar counts the bytes this process has read, so its growth across the construction bounds
    // what loading read; the test is skipped where /proc/self/io is absent.
    const auto before = bytesReadSoFar();
    if (!before)
        GTEST_SKIP() << "no /proc/self/io";
    xavRecording rec(path.string());
    EXPECT_EQ(rec.internals.state(), state::complete);
    const std::int64_t read = *bytesReadSoFar() - *before;
    EXPECT_LT(read, 64 * 1024);
    // The claimed data offset 0xFFFFFFF0 lies past the file, and the reported offset is the file
    // length, 16777216.
    EXPECT_EQ(rec.internals.dataOffset(), std::int64_t(kLength));
    EXPECT_EQ(rec.user.notes.get(), "kept");
    EXPECT_EQ(rec.internals.extendedEntries.keys().size(), 1u);
}

// 1 MiB of the smallest entries a length word allows (32 bytes, no value),
// with a key repeated at the end: every key once, in file order, and the
// repeated key with the value read last.
TEST(RecordingLoadValues, AMegabyteOfSmallEntriesKeepsFileOrder)
{
    // (1 << 20) / 32 = 32768 entries: 32767 with distinct keys and a length word of 28, then one
    // more for key 1 with a length word of 60; the data offset of 2 << 20 leaves room for the
    // whole area.
    constexpr int kEntries = (1 << 20) / 32;
    const auto keyOf = [](int i) {
        char key[17];
        // "KEY" plus 13 zero-padded digits makes 16 characters, and 17 leaves room for the
        // terminating NUL.
        std::snprintf(key, sizeof key, "KEY%013d", i);
        return std::string(key);
    };
    XavFixture f;
    for (int i = 0; i < kEntries - 1; ++i) {
        XavFixture::entry e;
        e.key = keyOf(i);
        e.lengthWord = 28;
        f.addEntry(e);
    }
    XavFixture::entry last;
    last.key = keyOf(1);
    last.value = "again";
    last.lengthWord = 60;
    f.addEntry(last).dataOffset(2 << 20);
    TempDir dir;
    f.writeTo(dir / "r.au");

    xavRecording rec((dir / "r.au").string());
    EXPECT_EQ(rec.internals.state(), state::complete);
    const std::vector<std::string> keys = rec.internals.extendedEntries.keys();
    ASSERT_EQ(keys.size(), std::size_t(kEntries - 1));
    for (int i = 0; i < kEntries - 1; ++i)
        ASSERT_EQ(keys[std::size_t(i)], keyOf(i));
    EXPECT_EQ(rec.internals.extendedEntries.get(keyOf(1)), "again");
    // Key 0 reads empty because its entry carries no value.
    EXPECT_EQ(rec.internals.extendedEntries.get(keyOf(0)), "");
    EXPECT_TRUE(rec.internals.extendedEntries.exists(keyOf(kEntries - 2)));
}
