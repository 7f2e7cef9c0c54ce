/*
 * Tests how xavRecording writes its header back to disk: a new file gets a full 1024-byte fixed
 * header with audio at 16384, and an existing file keeps its labels and extended entries. Extended
 * entries take 1024-byte blocks, and when they outgrow the room they push the audio to the next
 * multiple of 16384. Each test builds a file with XavFixture, or lets xavRecording create one,
 * changes slots through the object's groups and calls file.flush. It then checks raw bytes with
 * textAt, le32At and be32At, and reloads the file into a fresh object. Other tests cover broken
 * headers that refuse writes until broken is cleared, reloads that keep pending changes, and files
 * that vanish or cannot be opened.
 */
#include "xavRecording.h"

#include "TempDir.h"
#include "XavFixture.h"
#include "md5Digest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <unistd.h>

using testsupport::audioPattern;
using testsupport::be32At;
using testsupport::le32At;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::textAt;
using testsupport::XavFixture;
using namespace std::string_literals;
using state = baseRecording::headerState;

namespace {

// Copies n bytes starting at from; there is no bounds check, so the caller keeps from + n within
// file.
std::vector<std::uint8_t> slice(const std::vector<std::uint8_t> &file, std::size_t from, std::size_t n)
{
    return std::vector<std::uint8_t>(
        file.begin() + std::ptrdiff_t(from), file.begin() + std::ptrdiff_t(from + n));
}

// Checks the fixed 1024-byte header: the .snd magic at the start and a little-endian checksum word
// at 1020 that matches XavFixture::headerChecksum. Because this is a void helper, ASSERT_GE only
// returns from the helper on a short file, not from the calling test.
void expectValidHeader(const std::vector<std::uint8_t> &file)
{
    ASSERT_GE(file.size(), 1024u);
    EXPECT_EQ(textAt(file, 0, 4), ".snd");
    EXPECT_EQ(le32At(file, 1020), XavFixture::headerChecksum(file));
}

} // namespace

TEST(Md5Digest, KnownVectorAndFinishingACopy)
{
    md5Digest d;
    d.update("ab", 2);
    // finishCopy yields the 16-byte digest of what was fed so far without ending the running
    // state.
    EXPECT_EQ(d.finishCopy().size(), 16u);
    d.update("c", 1);
    // This result covers all three bytes fed, so it only matches if the earlier finishCopy left
    // the state able to take more input.
    EXPECT_EQ(d.finishCopy(), "\x90\x01\x50\x98\x3c\xd2\x4f\xb0\xd6\x96\x3f\x7d\x28\xe1\x7f\x72"s);
}

TEST(RecordingWrite, NewFileGetsACompleteHeaderAndAudioAt16384)
{
    TempDir dir;
    const auto path = dir / "new.au";
    {
        // A path with no file yet gives state newFile and dataOffset 0, and nothing touches the
        // disk until flush.
        xavRecording rec(path.string());
        EXPECT_EQ(rec.internals.state(), state::newFile);
        EXPECT_FALSE(rec.file.exists());
        EXPECT_EQ(rec.internals.dataOffset(), 0);
        rec.source.channel.set("Line 1");
        // One changed slot is enough for flush to create the file with a whole header.
        rec.file.flush();
        EXPECT_TRUE(rec.file.exists());
        EXPECT_EQ(rec.internals.state(), state::complete);
    }
    const auto file = readFileBytes(path);
    expectValidHeader(file);
    // With no audio the file is exactly the header room: it ends at the data offset 16384, and the
    // size word is 0.
    EXPECT_EQ(file.size(), 16384u);
    EXPECT_EQ(be32At(file, 4), 16384u);
    // Words 4 to 20 are big-endian as in the Sun .au layout: data offset, data size, encoding 1,
    // 8000 samples per second and one channel.
    EXPECT_EQ(be32At(file, 8), 0u);
    EXPECT_EQ(be32At(file, 12), 1u);
    EXPECT_EQ(be32At(file, 16), 8000u);
    EXPECT_EQ(be32At(file, 20), 1u);
    EXPECT_EQ(textAt(file, 24, 8), "SIG");
    EXPECT_EQ(textAt(file, 32, 8), "XAV2.0");
    // The filename slot defaults to the full path the object was opened with.
    EXPECT_EQ(textAt(file, 48, 256), path.string());
    EXPECT_EQ(textAt(file, 312, 32), "Line 1");
    // Label fields get their default text, and an unset timezone value is written as UNK.
    EXPECT_EQ(textAt(file, 380, 8), "TIMEZONE");
    EXPECT_EQ(textAt(file, 388, 4), "UNK");
    EXPECT_EQ(textAt(file, 524, 4), "8");
    EXPECT_EQ(textAt(file, 612, 4), "No");
    EXPECT_EQ(textAt(file, 636, 4), "");
    EXPECT_EQ(textAt(file, 748, 4), "1");
    EXPECT_EQ(textAt(file, 752, 8), "EXTEND :");
    // The little-endian word at 760 is the extended headers size, 0 for a new file without
    // entries.
    EXPECT_EQ(le32At(file, 760), 0u);
    EXPECT_EQ(textAt(file, 764, 8), "NOTES");
    // lastModified was stamped at flush and fills 15 of its 16 bytes as date, space, time.
    EXPECT_EQ(textAt(file, 588, 16).size(), 15u);

    // A fresh object reads the file as complete, with the channel kept.
    xavRecording back(path.string());
    EXPECT_EQ(back.internals.state(), state::complete);
    EXPECT_EQ(back.source.channel.get(), "Line 1");
}

TEST(RecordingWrite, EverySlotRoundTripsThroughTheFile)
{
    TempDir dir;
    const auto path = dir / "r.au";
    {
        xavRecording rec(path.string());
        rec.internals.signature.set("XAV1.0");
        rec.internals.filename.set("orig.au");
        rec.source.channel.set("c");
        rec.source.startTime.set(CVEKDateTime(2022, 2, 28, 7, 6, 5));
        rec.source.timezone.set("PST");
        rec.source.hostname.set("h");
        rec.source.hostDescription.set("hd");
        rec.source.codec.set("DS2152");
        rec.internals.alc.set("1.25");
        rec.internals.esf.set("B8ZS");
        rec.source.resolution.set(12345);
        rec.internals.framing.set("D4");
        rec.source.switchType.set("T1 ESF");
        rec.file.lastModified.set(CVEKDateTime(2023, 3, 4, 5, 6, 7));
        rec.internals.dtmfDecoded.set(true);
        rec.decoding.direction.set(outgoing);
        rec.decoding.number.set("+442071234567");
        rec.source.timeout.set(-3);
        rec.source.loggerModel.set("m");
        rec.internals.recordingSerial.set("s");
        rec.source.physicalChannel.set(99);
        rec.addressLookup.address.set("Main St");
        rec.user.important.set(true);
        rec.user.timestamped.set(true);
        rec.file.flush();
        // The loaded value is the formatted text read back, before cutting.
        EXPECT_EQ(rec.source.resolution.get(), 12345);
    }
    const auto file = readFileBytes(path);
    // The resolution field is 4 bytes wide, so 12345 is cut to 1234, which is what a new object
    // reads back below.
    EXPECT_EQ(textAt(file, 524, 4), "1234");
    // startTime is split into a date field at 352 and a time field at 372.
    EXPECT_EQ(textAt(file, 352, 12), "20220228");
    EXPECT_EQ(textAt(file, 372, 8), "070605");
    EXPECT_EQ(textAt(file, 588, 16), "20230304 050607");
    EXPECT_EQ(textAt(file, 636, 4), "Out");
    // The important and timestamped flags are stored as markers ahead of the address text, in the
    // 248-byte field that ends where the checksum word starts.
    EXPECT_EQ(textAt(file, 772, 248), "<<<Important>>><<<File is Timestamped>>>Main St");

    xavRecording rec(path.string());
    EXPECT_EQ(rec.internals.state(), state::complete);
    EXPECT_EQ(rec.internals.signature.get(), "XAV1.0");
    EXPECT_EQ(rec.internals.filename.get(), "orig.au");
    EXPECT_EQ(rec.source.startTime.get(), CVEKDateTime(2022, 2, 28, 7, 6, 5));
    EXPECT_EQ(rec.source.resolution.get(), 1234);
    EXPECT_EQ(rec.file.lastModified.get(), CVEKDateTime(2023, 3, 4, 5, 6, 7));
    EXPECT_TRUE(rec.internals.dtmfDecoded.get());
    // cidDecoded was never set and reads false, so setting dtmfDecoded did not spill over into it.
    EXPECT_FALSE(rec.internals.cidDecoded.get());
    EXPECT_EQ(rec.decoding.direction.get(), outgoing);
    EXPECT_EQ(rec.decoding.number.get(), "+442071234567");
    EXPECT_EQ(rec.source.timeout.get(), -3);
    EXPECT_EQ(rec.source.physicalChannel.get(), 99);
    EXPECT_EQ(rec.addressLookup.address.get(), "Main St");
    EXPECT_TRUE(rec.user.important.get());
    EXPECT_TRUE(rec.user.timestamped.get());
}

TEST(RecordingWrite, ExistingLoggerFileKeepsItsLabelsAndEntries)
{
    TempDir dir;
    const auto path = dir / "r.au";
    const auto audio = audioPattern(3000);
    // The fixture writes colon-style labels, a raw entry tagged XAVEX10, a string entry and
    // leftover bytes after the entries, with 3000 audio bytes.
    XavFixture()
        .labels(XavFixture::labelForm::colonForm)
        .value("SIG", "XAV1.1")
        .addEntry("CUSTOM         :", "raw\x01"s, "XAVEX10")
        .addEntry("CID_NAME       :", "JONES\0"s)
        .staleBytes("STALE BYTES")
        .audio(audio)
        .writeTo(path);
    {
        xavRecording rec(path.string());
        // Only the channel changes, so every other part must come back as the fixture wrote it.
        rec.source.channel.set("changed");
        rec.file.flush();
    }
    const auto file = readFileBytes(path);
    expectValidHeader(file);
    // Labels already in the file are kept rather than replaced by the defaults a new file gets.
    EXPECT_EQ(textAt(file, 304, 8), "CHANNEL:");
    EXPECT_EQ(textAt(file, 380, 8), "TIME ZN:");
    EXPECT_EQ(textAt(file, 32, 8), "XAV1.1");
    EXPECT_EQ(textAt(file, 312, 32), "changed");
    // Two entries take one 1024-byte block each, so the word at 760 holds 2048.
    EXPECT_EQ(le32At(file, 760), 2048u);
    EXPECT_EQ(textAt(file, 1024 + 12, 16), "CUSTOM         :");
    // The rewritten first entry carries the tag XAVEX2 although the fixture wrote XAVEX10, and its
    // key stays.
    EXPECT_EQ(textAt(file, 1024 + 4, 8), "XAVEX2");
    EXPECT_EQ(textAt(file, 2048 + 12, 16), "CID_NAME       :");
    // Bytes between the last entry and the audio are left untouched.
    EXPECT_EQ(textAt(file, 3072, 11), "STALE BYTES");
    EXPECT_EQ(slice(file, 16384, 3000), audio);
    EXPECT_EQ(be32At(file, 8), 3000u);
}

TEST(RecordingWrite, NotesEntryLayout)
{
    TempDir dir;
    const auto path = dir / "r.au";
    XavFixture().audio(audioPattern(10)).writeTo(path);
    xavRecording rec(path.string());
    // The fixture file starts with no extended entries.
    EXPECT_EQ(rec.internals.extendedHeadersSize(), 0u);
    rec.user.notes.set("hi");
    rec.file.flush();
    auto file = readFileBytes(path);
    EXPECT_EQ(le32At(file, 760), 1024u);
    // Each entry starts with a little-endian block size that leaves out its own 4 bytes, 1024 - 4
    // = 1020. Then come an 8-byte tag at 1028, a 16-byte space-padded key at 1036, a value length
    // at 1052 and the value at 1056.
    EXPECT_EQ(le32At(file, 1024), 1020u);
    EXPECT_EQ(textAt(file, 1028, 8), "XAVEX2");
    EXPECT_EQ(textAt(file, 1036, 16), "NOTES          :");
    // The length 3 counts the zero written after hi.
    EXPECT_EQ(le32At(file, 1052), 3u);
    EXPECT_EQ(slice(file, 1056, 3), (std::vector<std::uint8_t> { 'h', 'i', 0 }));

    rec.user.notes.set("a\\b\n");
    rec.file.flush();
    file = readFileBytes(path);
    // Backslash and newline are each escaped as two bytes: a, two backslashes, b, backslash n,
    // then the zero make 7. Reading the file unescapes them back to the set text.
    EXPECT_EQ(le32At(file, 1052), 7u);
    EXPECT_EQ(slice(file, 1056, 7), (std::vector<std::uint8_t> { 'a', '\\', '\\', 'b', '\\', 'n', 0 }));
    EXPECT_EQ(xavRecording(path.string()).user.notes.get(), "a\\b\n");
}

TEST(RecordingWrite, NoneRuleAndRemovingEntries)
{
    TempDir dir;
    const auto path = dir / "r.au";
    XavFixture().addEntry("CID_NAME       :", "OLD\0"s).writeTo(path);
    {
        xavRecording rec(path.string());
        // None reads back as empty, but unlike an empty string it keeps the entry.
        rec.decoding.cidName.set("None");
        EXPECT_EQ(rec.decoding.cidName.get(), "");
        rec.file.flush();
    }
    auto file = readFileBytes(path);
    // The stored value is one zero byte, length 1.
    EXPECT_EQ(le32At(file, 1052), 1u);
    EXPECT_EQ(file[1056], 0);
    {
        xavRecording rec(path.string());
        EXPECT_TRUE(rec.internals.extendedEntries.exists("CID_NAME       :"));
        // Setting empty removes the entry at once in memory, before any flush.
        rec.decoding.cidName.set("");
        EXPECT_FALSE(rec.internals.extendedEntries.exists("CID_NAME       :"));
        rec.file.flush();
    }
    file = readFileBytes(path);
    // With no entries left, the size word at 760 drops to 0.
    EXPECT_EQ(le32At(file, 760), 0u);
    EXPECT_TRUE(xavRecording(path.string()).internals.extendedEntries.keys().empty());
}

TEST(RecordingWrite, EntrySizesAt992And993Bytes)
{
    TempDir dir;
    const auto path = dir / "r.au";
    xavRecording rec(path.string());
    // extendedEntries.set stores the value as given with no trailing zero. 32 bytes of size, tag,
    // key and length plus 992 fill one 1024-byte block exactly, while 993 spills into a second
    // block.
    rec.internals.extendedEntries.set("A", std::string(992, 'a'));
    rec.internals.extendedEntries.set("B", std::string(993, 'b'));
    // A key longer than the 16-byte key field is rejected; this one is 17 bytes.
    EXPECT_THROW(rec.internals.extendedEntries.set("SEVENTEEN BYTES..", "v"), std::invalid_argument);
    // A key with a zero byte inside is rejected as well.
    EXPECT_THROW(rec.internals.extendedEntries.set("A\0B"s, "v"), std::invalid_argument);
    rec.file.flush();
    const auto file = readFileBytes(path);
    EXPECT_EQ(le32At(file, 760), 1024u + 2048u);
    EXPECT_EQ(le32At(file, 1024), 1020u);
    // B's two blocks report 2048 - 4 = 2044.
    EXPECT_EQ(le32At(file, 2048), 2044u);
    xavRecording back(path.string());
    EXPECT_EQ(back.internals.extendedEntries.get("B"), std::string(993, 'b'));
    EXPECT_EQ(back.internals.state(), state::complete);
}

TEST(RecordingWrite, PlainFileIsRelocatedOnFirstWrite)
{
    TempDir dir;
    const auto path = dir / "plain.au";
    const auto audio = audioPattern(200000);
    XavFixture().plain().audio(audio).sampleRate(8000).writeTo(path);
    {
        xavRecording rec(path.string());
        // A plain .au file without XAV fields reads as plain, not broken, and its slots are empty.
        EXPECT_EQ(rec.internals.state(), state::plain);
        EXPECT_FALSE(rec.internals.broken.get());
        EXPECT_EQ(rec.source.channel.get(), "");
        rec.source.channel.set("x");
        // The first flush moves the 200000 audio bytes up to 16384 to make room for the full
        // header.
        rec.file.flush();
        EXPECT_EQ(rec.internals.dataOffset(), 16384);
    }
    const auto file = readFileBytes(path);
    expectValidHeader(file);
    EXPECT_EQ(be32At(file, 4), 16384u);
    EXPECT_EQ(be32At(file, 8), 200000u);
    // Nothing is added or dropped: the file is the header room plus the audio.
    EXPECT_EQ(file.size(), 16384u + 200000u);
    EXPECT_EQ(slice(file, 16384, 200000), audio);
    xavRecording back(path.string());
    EXPECT_EQ(back.internals.state(), state::complete);
    EXPECT_EQ(back.source.channel.get(), "x");
}

TEST(RecordingWrite, GrowingEntriesMoveTheAudioToTheNextMultiple)
{
    TempDir dir;
    const auto path = dir / "r.au";
    const auto audio = audioPattern(70000, 3);
    XavFixture f;
    // Fifteen one-block entries fill 15360 bytes and end at 1024 + 15360 = 16384, right where the
    // audio starts.
    for (int i = 0; i < 15; ++i)
        f.addEntry("K" + std::to_string(i), "v");
    f.audio(audio).writeTo(path);
    {
        xavRecording rec(path.string());
        EXPECT_EQ(rec.internals.extendedHeadersSize(), 15360u);
        // A sixteenth block would end at 17408, past 16384, so the audio moves to the next
        // multiple, 32768.
        rec.user.notes.set("one more");
        rec.file.flush();
    }
    const auto file = readFileBytes(path);
    EXPECT_EQ(be32At(file, 4), 32768u);
    EXPECT_EQ(be32At(file, 8), 70000u);
    // The size word now counts 16 blocks, 16384.
    EXPECT_EQ(le32At(file, 760), 16384u);
    EXPECT_EQ(slice(file, 32768, 70000), audio);
    xavRecording back(path.string());
    EXPECT_EQ(back.internals.state(), state::complete);
    EXPECT_EQ(back.user.notes.get(), "one more");
    EXPECT_EQ(back.internals.extendedEntries.get("K14"), "v");
}

TEST(RecordingWrite, RelocatingAnUnknownSizeKeepsTheWordAndAllBytes)
{
    TempDir dir;
    const auto path = dir / "r.au";
    const auto audio = audioPattern(5000);
    // The size word 0xFFFFFFFF reads as sizeUnknown.
    XavFixture().plain().sizeWord(0xFFFFFFFF).audio(audio).writeTo(path);
    xavRecording rec(path.string());
    EXPECT_TRUE(rec.audio.sizeUnknown.get());
    rec.user.notes.set("n");
    rec.file.flush();
    const auto file = readFileBytes(path);
    // Relocation keeps the word as it was rather than writing the length it moved, and all 5000
    // bytes arrive at 16384.
    EXPECT_EQ(be32At(file, 8), 0xFFFFFFFFu);
    EXPECT_EQ(slice(file, 16384, 5000), audio);
}

TEST(RecordingWrite, ViolatedHeaderRefusesWritesUntilRepaired)
{
    TempDir dir;
    const auto path = dir / "bad.au";
    const auto audio = audioPattern(500);
    // The fixture's altered HOST label makes the header read as broken, while the channel value is
    // still in it.
    XavFixture().label("HOST", "HOSTNAME").value("CHANNEL", "kept?").audio(audio).writeTo(path);
    const auto before = readFileBytes(path);
    xavRecording rec(path.string());
    EXPECT_TRUE(rec.internals.broken.get());
    rec.source.channel.set("new");
    // Flush, audio writes and truncation all throw formatViolation while the header is broken, and
    // the file stays byte for byte.
    EXPECT_THROW(rec.file.flush(), baseRecording::formatViolation);
    EXPECT_THROW(rec.audio.write(0, "x", 1), baseRecording::formatViolation);
    EXPECT_THROW(rec.audio.truncate(1), baseRecording::formatViolation);
    EXPECT_EQ(readFileBytes(path), before);

    rec.internals.broken.set(true); // no effect
    EXPECT_TRUE(rec.internals.broken.get());
    // Only clearing broken is honored; it is the request to repair on the next flush.
    rec.internals.broken.set(false);
    EXPECT_FALSE(rec.internals.broken.get());
    // The repair writes a complete header, keeps the HOST label text found in the file, and leaves
    // the audio at 16384 with its size.
    rec.file.flush();
    const auto file = readFileBytes(path);
    expectValidHeader(file);
    EXPECT_EQ(textAt(file, 392, 8), "HOST");
    EXPECT_EQ(slice(file, 16384, 500), audio);
    xavRecording back(path.string());
    EXPECT_EQ(back.internals.state(), state::complete);
    EXPECT_EQ(back.source.channel.get(), "new");
    EXPECT_EQ(back.audio.dataSize.get(), 500);
}

TEST(RecordingWrite, WrongMagicIsRepairedIntoACompleteHeader)
{
    TempDir dir;
    const auto path = dir / "bad.au";
    // A file whose magic is RIFF instead of .snd is also broken, and audio writes are refused.
    XavFixture().magic("RIFF").writeTo(path);
    xavRecording rec(path.string());
    EXPECT_THROW(rec.audio.write(0, "x", 1), baseRecording::formatViolation);
    rec.internals.broken.set(false);
    rec.file.flush();
    xavRecording back(path.string());
    EXPECT_EQ(back.internals.state(), state::complete);
    EXPECT_EQ(textAt(readFileBytes(path), 0, 4), ".snd");
}

// A move of the audio that was killed leaves the old header with new words
// and a stale checksum; it reads as complete, and repair writes it anew.
TEST(RecordingWrite, RepairRewritesAHeaderWithAStaleChecksum)
{
    TempDir dir;
    const auto path = dir / "stopped.au";
    const auto audio = audioPattern(700);
    XavFixture().value("CHANNEL", "kept").checksum(12345).audio(audio).writeTo(path);
    xavRecording rec(path.string());
    EXPECT_FALSE(rec.internals.broken.get());
    // The header is not broken and nothing changed, so flush has nothing to write and the wrong
    // checksum stays.
    rec.file.flush();
    EXPECT_EQ(le32At(readFileBytes(path), 1020), 12345u) << "nothing to write without a repair";

    // Clearing broken forces a full rewrite even for a header that did not read as broken. This
    // fixes the checksum and keeps the channel and audio.
    rec.internals.broken.set(false);
    rec.file.flush();
    const auto file = readFileBytes(path);
    expectValidHeader(file);
    EXPECT_EQ(slice(file, 16384, 700), audio);
    xavRecording back(path.string());
    EXPECT_EQ(back.internals.state(), state::complete);
    EXPECT_EQ(back.source.channel.get(), "kept");
    EXPECT_EQ(back.audio.dataSize.get(), 700);

    // A sound header is left alone by a repair.
    const auto sound = readFileBytes(path);
    xavRecording again(path.string());
    again.internals.broken.set(false);
    again.file.flush();
    EXPECT_EQ(readFileBytes(path), sound);
}

TEST(RecordingWrite, ReloadKeepsChangesButFlushThenWritesNothing)
{
    TempDir dir;
    const auto path = dir / "r.au";
    XavFixture().value("CHANNEL", "disk").writeTo(path);
    const auto before = readFileBytes(path);
    xavRecording rec(path.string());
    rec.source.channel.set("memory");
    // reload rereads the file but keeps values set in memory.
    rec.reload();
    EXPECT_EQ(rec.source.channel.get(), "memory");
    // The reload leaves the channel change pending but unwritten, so this flush leaves the file
    // unchanged.
    rec.file.flush();
    EXPECT_EQ(readFileBytes(path), before);
    // A fresh change makes the next flush write every pending change, the channel included.
    rec.source.hostname.set("h");
    rec.file.flush();
    EXPECT_EQ(xavRecording(path.string()).source.channel.get(), "memory");
}

TEST(RecordingWrite, ReloadSeesAnotherObjectsChanges)
{
    TempDir dir;
    const auto path = dir / "r.au";
    XavFixture().writeTo(path);
    xavRecording a(path.string());
    xavRecording b(path.string());
    EXPECT_EQ(b.user.notes.get(), "");
    a.user.notes.set("from a");
    a.file.flush();
    // b keeps the notes it read before a's flush until it reloads.
    EXPECT_EQ(b.user.notes.get(), "");
    b.reload();
    EXPECT_EQ(b.user.notes.get(), "from a");
}

TEST(RecordingWrite, LastModifiedIsStampedUnlessSetExplicitly)
{
    TempDir dir;
    const auto path = dir / "r.au";
    XavFixture().value("MODDATE", "20000101 000000").writeTo(path);
    {
        xavRecording rec(path.string());
        rec.source.channel.set("x");
        // Flush after a change stamps lastModified with the current time, replacing the year 2000
        // value from the fixture.
        rec.file.flush();
        EXPECT_GT(rec.file.lastModified.get().year(), 2000);
    }
    {
        xavRecording rec(path.string());
        // An explicit value wins over the stamp for this flush and the later ones, and audio
        // writes keep it as well.
        rec.file.lastModified.set(CVEKDateTime(2001, 2, 3, 4, 5, 6));
        rec.file.flush();
        rec.source.channel.set("y");
        rec.file.flush();
        rec.audio.write(0, "abc", 3);
        EXPECT_EQ(rec.file.lastModified.get(), CVEKDateTime(2001, 2, 3, 4, 5, 6));
    }
    EXPECT_EQ(textAt(readFileBytes(path), 588, 16), "20010203 040506");
}

// An editor's recording whose file was deleted or moved away while it was
// open: every write is refused and nothing appears at the path.
TEST(RecordingWrite, EditingAGoneFileCreatesNothing)
{
    TempDir dir;
    const auto path = dir / "gone.au";
    const std::string gone = "The recording no longer exists: " + path.string();
    // Runs one write and expects recordingGone with the path in its message, then checks that
    // nothing was created at the path.
    const auto expectGone = [&](const std::function<void()> &write) {
        try {
            write();
            ADD_FAILURE() << "a write on a gone recording succeeded";
        } catch (const baseRecording::recordingGone &e) {
            EXPECT_EQ(e.what(), gone);
        }
        EXPECT_FALSE(std::filesystem::exists(path));
    };

    XavFixture().value("CHANNEL", "Line 1").audio(audioPattern(100)).writeTo(path);
    // missingFile::refuse makes writes fail instead of creating a file when the path is missing.
    xavRecording rec(path.string(), xavRecording::missingFile::refuse);
    EXPECT_NO_THROW(rec.file.requireExisting());
    EXPECT_EQ(rec.source.channel.get(), "Line 1");
    std::filesystem::remove(path);
    // Setting a slot still works in memory; only writing is refused.
    rec.user.notes.set("typed meanwhile");
    expectGone([&] { rec.file.flush(); });
    expectGone([&] { rec.audio.write(0, "x", 1); });
    expectGone([&] { rec.audio.truncate(1); });
    expectGone([&] { rec.file.openForUpdate(); });
    expectGone([&] { rec.file.requireExisting(); });
    // The refused writes keep the pending change.
    EXPECT_EQ(rec.user.notes.get(), "typed meanwhile");

    // Already gone when the editor opens it.
    xavRecording late(path.string(), xavRecording::missingFile::refuse);
    expectGone([&] { late.file.requireExisting(); });
    late.user.notes.set("x");
    expectGone([&] { late.file.flush(); });

    // Back in place, the pending change is written into it.
    XavFixture().value("CHANNEL", "Line 1").audio(audioPattern(100)).writeTo(path);
    // Once a file is back at the path, the same object writes its kept change into it.
    rec.file.flush();
    EXPECT_EQ(xavRecording(path.string()).user.notes.get(), "typed meanwhile");
}

TEST(RecordingWrite, RequireExistingRefusesFoldersAndUnreadableFiles)
{
    TempDir dir;
    // A folder path is refused as a recording file.
    EXPECT_THROW(xavRecording(dir.path().string()).file.requireExisting(), std::runtime_error);
    const auto path = dir / "locked.au";
    XavFixture().audio(audioPattern(10)).writeTo(path);
    std::filesystem::permissions(path, std::filesystem::perms::none);
    // Permissions do not stop a privileged user, so the test can only run where the file really is
    // unreadable.
    if (::access(path.c_str(), R_OK) == 0)
        GTEST_SKIP() << "running as a user who reads any file";
    EXPECT_THROW(xavRecording(path.string()).file.requireExisting(), std::runtime_error);
}

TEST(RecordingWrite, FailedFlushKeepsTheChangesForALaterOne)
{
    TempDir dir;
    // The parent folder does not exist, so opening the file for writing fails.
    const auto path = dir / "later" / "r.au";
    xavRecording rec(path.string());
    EXPECT_EQ(rec.internals.state(), state::newFile);
    rec.user.notes.set("keep me");
    try {
        rec.file.flush();
        FAIL() << "flush into a missing folder succeeded";
    } catch (const std::system_error &e) {
        // The failure surfaces as system_error with ENOENT and a message naming the failed open.
        EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
        EXPECT_NE(std::string(e.what()).find("File open failed"), std::string::npos);
    }
    std::filesystem::create_directory(dir / "later");
    // Once the folder exists, the change kept from the failed flush is written.
    rec.file.flush();
    EXPECT_EQ(xavRecording(path.string()).user.notes.get(), "keep me");
}

TEST(RecordingWrite, SettingUnchangedToFalseStoresNoDiscriminator)
{
    TempDir dir;
    const auto path = dir / "r.au";
    // With a 16-byte XAVFID entry present, unchanged reads false.
    XavFixture().addEntry("XAVFID         :", std::string(16, 'x')).audio(audioPattern(10)).writeTo(path);
    xavRecording rec(path.string());
    EXPECT_EQ(rec.integrity.unchanged.get(), false);
    // Setting false acts as a clear: after flush the entry is gone and unchanged holds no value.
    rec.integrity.unchanged.set(false);
    EXPECT_EQ(rec.integrity.unchanged.get(), false);
    rec.file.flush();
    EXPECT_FALSE(rec.integrity.unchanged.get().has_value());
    EXPECT_EQ(le32At(readFileBytes(path), 760), 0u);
}

// Both objects load the same header; the first moves the audio to make room
// for its notes. The second must not move it again from where it used to be.
TEST(RecordingWrite, StaleObjectFlushesOverAnotherOnesRelocation)
{
    TempDir dir;
    const auto path = dir / "r.au";
    const auto audio = audioPattern(50000, 7);
    XavFixture().value("CHANNEL", "logger").audio(audio).writeTo(path);
    xavRecording first(path.string());
    xavRecording second(path.string());
    // Both objects see the audio at 16384 before either writes.
    EXPECT_EQ(first.internals.dataOffset(), 16384);
    EXPECT_EQ(second.internals.dataOffset(), 16384);

    // 20000 bytes of notes, plus the zero and 32 bytes of entry head, need 20 blocks. 1024 + 20480
    // passes 16384, so the audio goes to 32768.
    first.user.notes.set(std::string(20000, 'a'));
    first.source.channel.set("first");
    first.file.flush();
    EXPECT_EQ(be32At(readFileBytes(path), 4), 32768u);

    // 40033 bytes need 40 blocks, and 1024 + 40960 = 41984 rounds up to 49152. second has to move
    // the audio from 32768, where first left it, not from its stale 16384.
    second.user.notes.set(std::string(40000, 'b'));
    second.file.flush();

    const auto file = readFileBytes(path);
    expectValidHeader(file);
    const std::uint32_t offset = be32At(file, 4);
    EXPECT_EQ(offset, 49152u);
    EXPECT_EQ(be32At(file, 8), 50000u);
    ASSERT_EQ(file.size(), offset + 50000u);
    EXPECT_TRUE(slice(file, offset, 50000) == audio);

    xavRecording back(path.string());
    EXPECT_EQ(back.internals.state(), state::complete);
    EXPECT_EQ(back.user.notes.get(), std::string(40000, 'b'));
    // What the first one wrote and the second did not change stays.
    EXPECT_EQ(back.source.channel.get(), "first");
    std::vector<std::uint8_t> read(50000);
    // Reading through a fresh object checks that the stored offset and size point at the moved
    // audio.
    EXPECT_EQ(back.audio.read(0, read.data(), 50000), 50000);
    EXPECT_TRUE(read == audio);
}

// A removal is a change like any other: it outlives a reload and is written
// with the next flush.
TEST(RecordingWrite, PendingRemovalSurvivesAReload)
{
    TempDir dir;
    const auto path = dir / "r.au";
    XavFixture()
        .addEntry("NOTES          :", "old notes\0"s)
        .addEntry("CID_NAME       :", "JONES\0"s)
        .audio(audioPattern(100))
        .writeTo(path);
    xavRecording rec(path.string());
    EXPECT_EQ(rec.user.notes.get(), "old notes");
    // Clearing the notes removes the entry in memory only.
    rec.user.notes.set("");
    rec.reload();
    // reload keeps the removal instead of bringing back the old notes.
    EXPECT_EQ(rec.user.notes.get(), "");
    EXPECT_FALSE(rec.internals.extendedEntries.exists("NOTES          :"));
    EXPECT_EQ(rec.internals.extendedEntries.keys(), std::vector<std::string> { "CID_NAME       :" });
    // After a reload the next change writes all pending ones.
    rec.source.channel.set("x");
    rec.file.flush();

    // Only CID_NAME is left on disk, in one block.
    EXPECT_EQ(le32At(readFileBytes(path), 760), 1024u);
    xavRecording back(path.string());
    EXPECT_EQ(back.user.notes.get(), "");
    EXPECT_EQ(back.decoding.cidName.get(), "JONES");

    // Set again after the removal: the new value is what is written.
    back.user.notes.set("");
    // A set after a removal replaces it, and the new value survives the reload.
    back.user.notes.set("new");
    back.reload();
    back.source.channel.set("y");
    back.file.flush();
    EXPECT_EQ(xavRecording(path.string()).user.notes.get(), "new");
}
