/*
 * Checks xavRecording's audio reads and writes, its integrity discriminator and its file holder
 * against the raw bytes on disk, each test building a file with XavFixture inside a TempDir. The
 * offsets read back give the layout these fixtures produce: a big-endian data offset at byte 4 and
 * size word at byte 8, audio from byte 16384, a little-endian extended area size at byte 760, and
 * a discriminator entry with its key at 1036, its length at 1052 and its 16 digest bytes at 1056.
 * Several tests separate what a call changes on disk at once from what waits for file.flush(), and
 * whether the digest comes from the writes or from the file.
 */
#include "xavRecording.h"

#include "TempDir.h"
#include "XavFixture.h"
#include "handle_lock.h"
#include "md5Digest.h"
#include "write_lock.h"

#include <gtest/gtest.h>

#include <fstream>

using testsupport::audioPattern;
using testsupport::be32At;
using testsupport::le32At;
using testsupport::readFileBytes;
using testsupport::TempDir;
using testsupport::XavFixture;
using namespace std::string_literals;
using namespace std::chrono_literals;

namespace {

// Reference MD5 over the test's own copy of the audio; the result is compared with the 16 digest
// bytes stored at 1056, so finishCopy must give the raw digest rather than hex text.
std::string md5Of(const std::vector<std::uint8_t> &data)
{
    md5Digest d;
    d.update(data.data(), data.size());
    return d.finishCopy();
}

// Changes one byte on disk without going through the recording; in|out mode opens the existing
// file without truncating it, so only the byte at `at` changes.
void pokeFile(const std::filesystem::path &path, std::int64_t at, char byte)
{
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(at);
    f.put(byte);
}

} // namespace

TEST(RecordingAudio, ReadIsClampedToTheAudio)
{
    TempDir dir;
    const auto audio = audioPattern(1000);
    XavFixture().audio(audio).writeTo(dir / "r.au");
    xavRecording rec((dir / "r.au").string());
    struct readCase {
        std::int64_t offset;
        std::int64_t length;
        std::int64_t expected;
    };
    // Worked cases: offset 990 with length 100 gets the last 10 of 1000 bytes; an offset at or
    // past the end, a negative offset and a zero length all return 0.
    for (const readCase &c :
        { readCase { 0, 1000, 1000 }, readCase { 990, 100, 10 }, readCase { 1000, 10, 0 },
            readCase { 5000, 10, 0 }, readCase { -1, 10, 0 }, readCase { 10, 0, 0 } }) {
        SCOPED_TRACE(c.offset);
        // At least one byte, so data() points into a buffer even for the zero-length case; 0xEE
        // marks bytes the read did not fill.
        std::vector<std::uint8_t> buf(std::size_t(std::max<std::int64_t>(c.length, 1)), 0xEE);
        ASSERT_EQ(rec.audio.read(c.offset, buf.data(), c.length), c.expected);
        if (c.expected > 0) {
            EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + c.expected, audio.begin() + c.offset));
        }
    }
}

TEST(RecordingAudio, WriteGrowsTheAudioAndTheSizeWord)
{
    TempDir dir;
    const auto path = dir / "r.au";
    XavFixture().audio(audioPattern(100)).writeTo(path);
    xavRecording rec(path.string());
    const auto more = audioPattern(50, 9);
    // A write at offset 100, the current end, grows the audio to 150 and rewrites the size word on
    // disk without a flush; a write inside the audio (5 bytes at 10) leaves the size alone, so
    // file[16384 + 12] holds more[2].
    EXPECT_EQ(rec.audio.write(100, more.data(), 50), 50);
    EXPECT_EQ(rec.audio.dataSize.get(), 150);
    EXPECT_EQ(rec.audio.write(10, more.data(), 5), 5);
    EXPECT_EQ(rec.audio.dataSize.get(), 150);
    const auto file = readFileBytes(path);
    EXPECT_EQ(be32At(file, 8), 150u);
    EXPECT_EQ(file.size(), 16384u + 150u);
    EXPECT_EQ(file[16384 + 100], more[0]);
    EXPECT_EQ(file[16384 + 12], more[2]);
    xavRecording back(path.string());
    EXPECT_EQ(back.audio.dataSize.get(), 150);
}

TEST(RecordingAudio, WriteWithUnknownSizeKeepsTheMarker)
{
    TempDir dir;
    const auto path = dir / "r.au";
    // No fixture is written, so this is a new file; with sizeUnknown set, the size word stays
    // 0xFFFFFFFF after the write, and a reload still measures 300 bytes from the file length.
    xavRecording rec(path.string());
    rec.audio.sizeUnknown.set(true);
    const auto data = audioPattern(300);
    rec.audio.write(0, data.data(), 300);
    const auto file = readFileBytes(path);
    EXPECT_EQ(be32At(file, 8), 0xFFFFFFFFu);
    EXPECT_EQ(be32At(file, 4), 16384u);
    EXPECT_EQ(file.size(), 16384u + 300u);
    xavRecording back(path.string());
    EXPECT_TRUE(back.audio.sizeUnknown.get());
    EXPECT_EQ(back.audio.dataSize.get(), 300);
}

TEST(RecordingAudio, Truncate)
{
    TempDir dir;
    const auto path = dir / "r.au";
    XavFixture().audio(audioPattern(1000)).writeTo(path);
    xavRecording rec(path.string());
    // truncate returns the resulting size and never grows the audio: asking for 5000 on 1000 bytes
    // leaves 1000, while cutting to 400 shrinks the file at once.
    EXPECT_EQ(rec.audio.truncate(1000), 1000);
    EXPECT_EQ(rec.audio.truncate(5000), 1000);
    EXPECT_EQ(readFileBytes(path).size(), 16384u + 1000u);

    EXPECT_EQ(rec.audio.truncate(400), 400);
    auto file = readFileBytes(path);
    EXPECT_EQ(file.size(), 16384u + 400u);
    // The size word follows with the next flush.
    EXPECT_EQ(be32At(file, 8), 1000u);
    rec.file.flush();
    EXPECT_EQ(be32At(readFileBytes(path), 8), 400u);
    EXPECT_EQ(xavRecording(path.string()).audio.dataSize.get(), 400);
}

TEST(RecordingIntegrity, DiscriminatorFollowsTheAudio)
{
    TempDir dir;
    const auto path = dir / "r.au";
    const auto audio = audioPattern(150000);
    XavFixture().audio(audio).writeTo(path);
    {
        xavRecording rec(path.string());
        // unchanged is empty while the file has no discriminator entry; set(true) plus flush
        // writes one whose digest covers all 150000 bytes.
        EXPECT_FALSE(rec.integrity.unchanged.get().has_value());
        rec.integrity.unchanged.set(true);
        EXPECT_EQ(rec.integrity.unchanged.get(), true);
        rec.file.flush();
        EXPECT_EQ(rec.integrity.unchanged.get(), true);
    }
    auto file = readFileBytes(path);
    EXPECT_EQ(le32At(file, 760), 1024u);
    EXPECT_EQ(testsupport::textAt(file, 1036, 16), "XAVFID         :");
    EXPECT_EQ(le32At(file, 1052), 16u);
    EXPECT_EQ(std::string(file.begin() + 1056, file.begin() + 1072), md5Of(audio));
    {
        xavRecording rec(path.string());
        EXPECT_EQ(rec.integrity.unchanged.get(), true);
        // Any audio write, here one byte at 77, turns unchanged to false in the same object, and
        // the next load reads false as well.
        rec.audio.write(77, "\x01", 1);
        EXPECT_EQ(rec.integrity.unchanged.get(), false);
    }
    {
        xavRecording rec(path.string());
        EXPECT_EQ(rec.integrity.unchanged.get(), false);
        // Setting nullopt and flushing removes the entry, which the last line confirms by key.
        rec.integrity.unchanged.set(std::nullopt);
        rec.file.flush();
        EXPECT_FALSE(rec.integrity.unchanged.get().has_value());
    }
    EXPECT_FALSE(xavRecording(path.string()).internals.extendedEntries.exists("XAVFID         :"));
}

TEST(RecordingIntegrity, OneMoreEntryOnAFullAreaMovesTheAudioFirst)
{
    // Data offset 16384 leaves room for exactly the 15 entries already there.
    TempDir dir;
    const auto path = dir / "full.au";
    const auto audio = audioPattern(100000, 4);
    XavFixture f;
    for (int i = 0; i < 15; ++i)
        f.addEntry("E" + std::to_string(i), std::string(900, char('a' + i)));
    f.audio(audio).writeTo(path);
    {
        xavRecording rec(path.string());
        // 1024 bytes before the area plus 15360 bytes of entries reach the data offset of 16384,
        // so the new entry has no room: the flush moves the audio to 32768, grows the area size
        // word to 16384 and keeps all 100000 audio bytes intact.
        ASSERT_EQ(rec.internals.extendedHeadersSize(), 15360u);
        rec.integrity.unchanged.set(true);
        rec.file.flush();
    }
    const auto file = readFileBytes(path);
    EXPECT_EQ(be32At(file, 4), 32768u);
    EXPECT_EQ(le32At(file, 760), 16384u);
    ASSERT_EQ(file.size(), 32768u + audio.size());
    EXPECT_TRUE(std::equal(audio.begin(), audio.end(), file.begin() + 32768));
    xavRecording back(path.string());
    EXPECT_EQ(back.internals.state(), baseRecording::headerState::complete);
    EXPECT_EQ(back.integrity.unchanged.get(), true);
    EXPECT_EQ(back.internals.extendedEntries.get("E14"), std::string(900, 'o'));
}

TEST(RecordingIntegrity, RunningDigestNeedsNoReadBack)
{
    TempDir dir;
    const auto path = dir / "r.au";
    const auto audio = audioPattern(200000, 5);
    xavRecording rec(path.string());
    // restartDigest starts a running digest fed by in-order writes: chunks at 0, 30000, … 180000,
    // the last one 20000 bytes long.
    rec.integrity.restartDigest();
    for (std::size_t at = 0; at < audio.size(); at += 30000) {
        const std::size_t n = std::min<std::size_t>(30000, audio.size() - at);
        rec.audio.write(std::int64_t(at), audio.data() + at, std::int64_t(n));
    }
    // Changed behind the object's back: a digest read from the file would differ.
    pokeFile(path, 16384 + 5, 'X');
    // The stored digest is that of the bytes written, not of the poked file, so a load that checks
    // it against the file reports false.
    rec.integrity.unchanged.set(true);
    rec.file.flush();
    const auto file = readFileBytes(path);
    EXPECT_EQ(std::string(file.begin() + 1056, file.begin() + 1072), md5Of(audio));
    EXPECT_EQ(xavRecording(path.string()).integrity.unchanged.get(), false);
}

TEST(RecordingIntegrity, OutOfOrderWriteDropsTheRunningDigest)
{
    TempDir dir;
    const auto path = dir / "r.au";
    auto audio = audioPattern(1000);
    xavRecording rec(path.string());
    rec.integrity.restartDigest();
    rec.audio.write(0, audio.data(), 500);
    // The write at 100 goes back inside bytes already digested, so the running digest is dropped
    // and the flush digests the file instead; since the same bytes were rewritten, it matches and
    // a reload reports true.
    rec.audio.write(100, audio.data() + 100, 10);
    rec.audio.write(500, audio.data() + 500, 500);
    rec.integrity.unchanged.set(true);
    rec.file.flush();
    const auto file = readFileBytes(path);
    EXPECT_EQ(std::string(file.begin() + 1056, file.begin() + 1072), md5Of(audio));
    EXPECT_EQ(xavRecording(path.string()).integrity.unchanged.get(), true);
}

TEST(RecordingFile, RemoveAndExists)
{
    TempDir dir;
    const auto path = dir / "r.au";
    XavFixture().writeTo(path);
    xavRecording rec(path.string());
    // remove works while a holder has the file open; a second remove on the now missing file
    // throws std::system_error.
    EXPECT_TRUE(rec.file.exists());
    auto holder = rec.file.openForUpdate();
    rec.file.remove();
    EXPECT_FALSE(rec.file.exists());
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_THROW(rec.file.remove(), std::system_error);
}

// A load while a holder keeps the file reads past the holder's stream, so it
// must see what that stream still buffers.
TEST(RecordingFile, ReloadSeesWhatTheHoldersStreamHasNotWrittenOut)
{
    TempDir dir;
    const auto path = dir / "r.au";
    XavFixture().value("CHANNEL", "one").audio(audioPattern(100)).writeTo(path);
    xavRecording rec(path.string());
    EXPECT_EQ(rec.source.channel.get(), "one");
    auto holder = rec.file.openForUpdate();
    std::iostream &io = holder.stream();
    io.seekp(static_cast<std::streamoff>(XavFixture::labelOffset("CHANNEL") + 8));
    // Writes "two" plus its terminating NUL over the CHANNEL value through the holder's own
    // stream.
    io.write("two", 4);
    io.setstate(std::ios_base::failbit); // a stream in this state skips flush()
    rec.reload();
    EXPECT_EQ(rec.source.channel.get(), "two");
    EXPECT_EQ(rec.internals.state(), baseRecording::headerState::complete);
}

TEST(RecordingFile, HolderKeepsTheExclusiveLockUntilAFlushReleasesIt)
{
    TempDir dir;
    const auto path = dir / "r.au";
    XavFixture().audio(audioPattern(100)).writeTo(path);
    xavRecording rec(path.string());
    auto holder = rec.file.openForUpdate();
    std::iostream &io = holder.stream();
    io.seekg(0);
    char magic[4] = {};
    io.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), ".snd");

    // While the holder has the file, a second handle cannot take the write lock within 50 ms.
    lowlevel_file::handle_lock other(path, true, false, false, false);
    EXPECT_THROW(lowlevel_file::write_lock(other, 50ms), lowlevel_file::temporarily_unavailable);

    // Operations reuse the held file.
    rec.audio.write(100, "abc", 3);
    rec.user.notes.set("n");
    rec.file.flush();
    // The flush dropped the locks: others may lock, rename and delete.
    EXPECT_NO_THROW(lowlevel_file::write_lock(other, 2000ms));
    std::filesystem::rename(path, dir / "moved.au");
    // The holder re-takes the lock on the same (moved) file.
    holder.stream().seekg(16384 + 100);
    char back[3] = {};
    holder.stream().read(back, 3);
    EXPECT_EQ(std::string(back, 3), "abc");
}

TEST(RecordingFile, NewRecordingThroughAHolder)
{
    TempDir dir;
    const auto path = dir / "made.au";
    xavRecording rec(path.string());
    // Holding a file that does not exist yet leaves its state newFile; after the write, reset()
    // leaves a complete header with 4 bytes of audio on disk.
    auto holder = rec.file.openForUpdate();
    EXPECT_EQ(rec.internals.state(), baseRecording::headerState::newFile);
    rec.audio.write(0, "abcd", 4);
    holder.reset();
    xavRecording back(path.string());
    EXPECT_EQ(back.internals.state(), baseRecording::headerState::complete);
    EXPECT_EQ(back.audio.dataSize.get(), 4);
}
