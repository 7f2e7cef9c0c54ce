/*
 * Checks the device that turns a recording's µ-law codes into 16-bit samples for the audio output.
 * Each test writes a recording into a temporary folder and opens a device on it, read-only and
 * unbuffered. It then compares the bytes the device reads with the expected samples, positions and
 * sizes. Positions and sizes count output bytes, two per µ-law code, so a recording of N codes has
 * size 2N. The live cases grow the file while the device is open or hold the writer's lock, and
 * the failing cases subclass the device so that its file reads throw.
 */
#include "AuConverterIODevice.h"
#include "ChildProcess.h"
#include "LocalPath.h"
#include "PlaybackTestSupport.h"
#include "XavFixture.h"
#include "xavRecording.h"
#include "g711.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

using playbacktest::writeRecording;

namespace {

// Reinterprets the bytes in host byte order, two per sample, and drops an odd trailing byte; the
// empty case skips memcpy so no pointer into an empty buffer is used.
std::vector<std::int16_t> samplesOf(const QByteArray &bytes)
{
    std::vector<std::int16_t> out(std::size_t(bytes.size()) / 2);
    if (!out.empty())
        std::memcpy(out.data(), bytes.constData(), out.size() * 2);
    return out;
}

// Hands out a device for each call of open; m_count names the recordings r0.au, r1.au and so on,
// so one test can open several and later rebuild the last name from m_count - 1.
class Decoder : public ::testing::Test {
protected:
    std::unique_ptr<AuConverterIODevice> open(const std::vector<std::uint8_t> &audio, bool playback = false)
    {
        const auto path = writeRecording(m_dir, "r" + std::to_string(m_count++) + ".au", audio);
        // With a null parent the unique_ptr is the only owner; playback selects the mode whose
        // reads are capped by kPlaybackBlock instead of kPlainBlock.
        auto device = std::make_unique<AuConverterIODevice>(QString::fromStdString(path.string()), nullptr, playback);
        device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        return device;
    }

    testsupport::TempDir m_dir;
    int m_count = 0;
};

// One table row: the µ-law codes, the volume set before reading, the byte position to seek to, the
// most bytes one read may ask for, the samples expected back and the byte position the read must
// leave.
struct ReadCase {
    const char *name;
    std::vector<std::uint8_t> audio;
    float volume;
    qint64 seekTo;
    qint64 maxSize;
    std::vector<std::int16_t> expected; // bytes delivered, read as samples
    qint64 positionAfter;
};

class DecoderRead : public Decoder, public ::testing::WithParamInterface<ReadCase> { };

TEST_P(DecoderRead, DeliversTheExpandedScaledSamples)
{
    const ReadCase &c = GetParam();
    auto device = open(c.audio);
    device->setVolume(c.volume);
    // The seek counts output bytes, so 4 lands on the third code.
    ASSERT_TRUE(device->seek(c.seekTo));
    const QByteArray got = device->read(c.maxSize);
    EXPECT_EQ(samplesOf(got), c.expected);
    EXPECT_EQ(device->pos(), c.positionAfter);
}

// Worked rows: maxSizeHonoured asks for 4 bytes of 6 codes, so two samples come back and the
// position is 4. seekToOddRoundsDown seeks to byte 3, which falls back to byte 2, the second code,
// so three samples remain and the position ends at 8. volumeIsCubed turns -32124 into -32124 ×
// 0.421875 = -13552.3, truncated to -13552. emptyRecording reads nothing and stays at 0.
INSTANTIATE_TEST_SUITE_P(Table, DecoderRead,
    ::testing::Values(
        ReadCase { "extremesAtFullVolume", { 0x00, 0x7F, 0x80, 0xFF }, 1.0f, 0, 100, { -32124, 0, 32124, 0 }, 8 },
        // 0.75 cubed is 0.421875; the products are truncated toward zero.
        ReadCase { "volumeIsCubed", { 0x00, 0x80, 0xF0 }, 0.75f, 0, 100,
            { -13552, 13552, std::int16_t(float(dsp::ulawToLinear(0xF0)) * 0.421875f) }, 6 },
        ReadCase { "volumeZeroIsSilence", { 0x00, 0x80, 0x10 }, 0.0f, 0, 100, { 0, 0, 0 }, 6 },
        ReadCase { "maxSizeHonoured", { 0x00, 0x80, 0x00, 0x80, 0x00, 0x80 }, 1.0f, 0, 4, { -32124, 32124 }, 4 },
        ReadCase { "seekToASample", { 0x00, 0x80, 0xFF, 0x00 }, 1.0f, 4, 100, { 0, -32124 }, 8 },
        ReadCase { "seekToOddRoundsDown", { 0x00, 0x80, 0xFF, 0x00 }, 1.0f, 3, 100, { 32124, 0, -32124 }, 8 },
        ReadCase { "seekToEndReadsNothing", { 0x00, 0x80 }, 1.0f, 4, 100, {}, 4 },
        ReadCase { "emptyRecording", {}, 1.0f, 0, 100, {}, 0 }),
    [](const auto &info) { return std::string(info.param.name); });

// 1000 codes give 2000 bytes. A seek exactly to the size is allowed and reaches atEnd. Seeks to
// 2001 and -2 are refused without moving the position, and a read at the end is empty. After close
// the size drops to 0 and even a seek to 0 fails.
TEST_F(Decoder, SizeAndSeekLimits)
{
    auto device = open(std::vector<std::uint8_t>(1000, 0x80));
    EXPECT_TRUE(device->isSequential());
    EXPECT_EQ(device->size(), 2000);
    EXPECT_EQ(device->bytesAvailable(), 2000);
    EXPECT_FALSE(device->atEnd());
    EXPECT_TRUE(device->seek(2000));
    EXPECT_TRUE(device->atEnd());
    EXPECT_FALSE(device->seek(2001));
    EXPECT_FALSE(device->seek(-2));
    EXPECT_EQ(device->pos(), 2000);
    EXPECT_EQ(device->read(10).size(), 0);

    device->close();
    EXPECT_EQ(device->size(), 0);
    EXPECT_FALSE(device->seek(0));
}

// Every read asks for far more than a block, so each returned block must respect the mode's cap.
// Joined together, the blocks must equal the plain µ-law decode of all 30000 codes in order, which
// also shows that no block was repeated or dropped.
TEST_F(Decoder, BlockLimitPerModeAndWholeRecordingInOrder)
{
    auto audio = testsupport::audioPattern(30000);
    for (const bool playback : { true, false }) {
        SCOPED_TRACE(playback ? "playback" : "plain");
        auto device = open(audio, playback);
        const qint64 limit = playback ? AuConverterIODevice::kPlaybackBlock : AuConverterIODevice::kPlainBlock;
        QByteArray all;
        // The loop stops at the first empty read, which at the end of a finished file is the end
        // of the stream.
        for (QByteArray block; !(block = device->read(100000)).isEmpty();) {
            EXPECT_LE(block.size(), limit);
            all += block;
        }
        // No band is enabled in playback mode's default settings: unfiltered.
        EXPECT_EQ(samplesOf(all), playbacktest::decodeUlaw(audio));
        EXPECT_TRUE(device->atEnd());
    }
}

// Three codes give six bytes. The one-byte read returns only the first sample's first byte, and
// the next read must go on with that sample's second byte rather than restart at a sample
// boundary, so the joined bytes form the three whole samples again.
TEST_F(Decoder, OddPositionStartsWithTheHighByteOfTheSample)
{
    auto device = open({ 0x00, 0x80, 0xFF });
    // A read of one byte moves the position to an odd byte.
    const QByteArray first = device->read(1);
    ASSERT_EQ(first.size(), 1);
    const QByteArray rest = device->read(100);
    ASSERT_EQ(rest.size(), 5);
    QByteArray whole = first + rest;
    EXPECT_EQ(samplesOf(whole), (std::vector<std::int16_t> { -32124, 32124, 0 }));
    EXPECT_EQ(device->pos(), 6);
}

TEST_F(Decoder, RecordingStillBeingWrittenIsReadAsFarAsItGoes)
{
    // Size word 0xFFFFFFFF: the logger has not finished the file.
    const auto path = m_dir / "live.au";
    const auto first = testsupport::audioPattern(3000, 1);
    testsupport::XavFixture().sizeWord(0xFFFFFFFFu).audio(first).writeTo(path);
    AuConverterIODevice device(QString::fromStdString(path.string()), nullptr, false);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    // 3000 codes read as 6000 bytes even though the size word does not give the length.
    EXPECT_EQ(device.size(), 6000);

    QByteArray got;
    for (QByteArray block; !(block = device.read(100000)).isEmpty();)
        got += block;
    EXPECT_EQ(got.size(), 6000);

    // 2000 codes are appended behind the device's back; the next reads must pick them up from
    // where the first pass stopped, and the size must grow to 10000.
    const auto more = testsupport::audioPattern(2000, 7);
    {
        // The stream closes at the end of this block, so the bytes are on disk before the device
        // reads again.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        out.write(reinterpret_cast<const char *>(more.data()), std::streamsize(more.size()));
    }
    for (QByteArray block; !(block = device.read(100000)).isEmpty();)
        got += block;
    auto whole = first;
    whole.insert(whole.end(), more.begin(), more.end());
    EXPECT_EQ(samplesOf(got), playbacktest::decodeUlaw(whole));
    EXPECT_EQ(device.size(), 10000);
}

TEST_F(Decoder, PlaybackWaitsAtTheLoggersEdgeFollowsMovedAudioAndEndsWhenTheSizeIsWritten)
{
    const auto audio = testsupport::audioPattern(12000, 3);
    const auto path = m_dir / "growing.au";
    // The logger starts with 4000 of the 12000 codes on disk, which the device reads as 8000
    // bytes.
    playbacktest::LiveLogger logger(path, audio, 4000);
    AuConverterIODevice device(QString::fromStdString(path.string()), nullptr, true);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    EXPECT_TRUE(device.followsWriter());

    QByteArray got;
    const auto readWhatIsThere = [&] {
        for (QByteArray block; !(block = device.read(100000)).isEmpty();)
            got += block;
    };
    readWhatIsThere();
    EXPECT_EQ(got.size(), 8000);
    // At the logger's edge a read returns empty with waitingForFile set, and the device does not
    // count that as atEnd.
    EXPECT_TRUE(device.waitingForFile()) << "the logger's edge is no end";
    EXPECT_FALSE(device.atEnd());

    logger.append(5000);
    // After 5000 more codes, refreshSize alone must report 9000 × 2 = 18000, without a read.
    device.refreshSize();
    EXPECT_EQ(device.size(), 18000) << "sized without a read";
    readWhatIsThere();
    EXPECT_EQ(got.size(), 18000);
    EXPECT_TRUE(device.followsWriter());

    // Notes written meanwhile move the audio further into the file.
    {
        // Rewrites the notes with 40000 bytes while the device is open; the device must still read
        // the right audio bytes, so the decoded total has to match all 12000 codes.
        xavRecording editor(path.string());
        editor.user.notes.set(std::string(40000, 'n'));
        editor.file.flush();
    }
    logger.append(3000);
    // finish writes the size word; after it the device stops following the writer, and the size
    // settles at 12000 × 2 = 24000.
    logger.finish();
    readWhatIsThere();
    EXPECT_FALSE(device.followsWriter());
    EXPECT_FALSE(device.waitingForFile()) << "the settled end is the end";
    EXPECT_TRUE(device.atEnd());
    EXPECT_EQ(device.size(), 24000);
    EXPECT_EQ(samplesOf(got), playbacktest::decodeUlaw(audio));
}

TEST_F(Decoder, RecordingDeletedWhileReadIsReadToItsEnd)
{
    // The logger's retention or a file manager removes a recording while it
    // plays: the open file still holds the audio.
    const auto audio = testsupport::audioPattern(20000, 3);
    for (const bool playback : { true, false }) {
        SCOPED_TRACE(playback ? "playback" : "plain");
        auto device = open(audio, playback);
        QByteArray got = device->read(4000);
        // m_count - 1 gives the name of the file that open just created.
        std::filesystem::remove(m_dir / ("r" + std::to_string(m_count - 1) + ".au"));
        for (QByteArray block; !(block = device->read(100000)).isEmpty();)
            got += block;
        EXPECT_EQ(samplesOf(got), playbacktest::decodeUlaw(audio));
        // A removed file is no failure: failure() stays empty.
        EXPECT_TRUE(device->failure().isEmpty());
    }
}

// A device whose file fails to read after its first blocks, as a failing disk
// or a vanished network share does.
class FailingDecoder : public AuConverterIODevice {
public:
    // Allows goodReads calls of readAudio and throws an I/O system_error from each later call;
    // reads counts every call, so a test can check that a failed device stops touching the file.
    FailingDecoder(const QString &path, int goodReads)
        : AuConverterIODevice(path, nullptr, true)
        , m_goodReads(goodReads)
    {
    }
    int reads = 0;

protected:
    std::optional<qint64> readAudio(qint64 offset, std::uint8_t *into, qint64 count) override
    {
        if (++reads > m_goodReads)
            throw std::system_error(EIO, std::system_category(), "File read failed");
        return AuConverterIODevice::readAudio(offset, into, count);
    }

private:
    int m_goodReads;
};

// The first two reads return a whole playback block each, and the third call of readAudio throws.
// That read must swallow the exception, return nothing and keep the message in failure().
// waitingForFile stays false, and a further read makes no fourth call (reads stays 3). The
// position stays after the two good blocks.
TEST_F(Decoder, FailedReadEndsTheStreamWithItsReasonAndIsNotRepeated)
{
    const auto path = writeRecording(m_dir, "failing.au", testsupport::audioPattern(20000, 5));
    FailingDecoder device(QString::fromStdString(path.string()), 2);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    EXPECT_EQ(device.read(100000).size(), AuConverterIODevice::kPlaybackBlock);
    EXPECT_EQ(device.read(100000).size(), AuConverterIODevice::kPlaybackBlock);
    EXPECT_TRUE(device.failure().isEmpty());

    QByteArray third;
    EXPECT_NO_THROW(third = device.read(100000));
    EXPECT_TRUE(third.isEmpty());
    EXPECT_TRUE(device.failure().contains(QStringLiteral("File read failed"))) << device.failure().toStdString();
    EXPECT_FALSE(device.waitingForFile());
    EXPECT_TRUE(device.read(100000).isEmpty());
    EXPECT_EQ(device.reads, 3) << "a failed stream reads the file no more";
    EXPECT_EQ(device.pos(), 2 * AuConverterIODevice::kPlaybackBlock);
}

// r0.au is the name open gives the fixture's first recording. While a writer holds the lock, a
// playback read returns empty at once instead of blocking. It reports waitingForFile and no
// failure, and later emits readyRead so the output pulls again. Once the lock is gone, the rest of
// the audio follows without a gap.
TEST_F(Decoder, WritersLockIsTriedNotWaitedForInPlayback)
{
    const auto audio = testsupport::audioPattern(20000, 9);
    auto device = open(audio, true);
    const auto path = m_dir / "r0.au";
    QByteArray got = device->read(100000);
    int pullsAsked = 0;
    // Connected only after the first read, so only readyRead signals emitted while waiting are
    // counted.
    QObject::connect(device.get(), &QIODevice::readyRead, [&] { ++pullsAsked; });
    {
        lftest::LockHolder writer(path, true);
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(device->read(100000).isEmpty());
        EXPECT_TRUE(device->waitingForFile());
        EXPECT_FALSE(device->atEnd());
        EXPECT_TRUE(device->failure().isEmpty());
        // The output stops pulling after an empty read: the device asks it
        // to pull again.
        while (pullsAsked == 0 && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_GT(pullsAsked, 0);
        EXPECT_TRUE(device->read(100000).isEmpty()) << "still locked";
    }
    for (QByteArray block; !(block = device->read(100000)).isEmpty();)
        got += block;
    EXPECT_FALSE(device->waitingForFile());
    EXPECT_EQ(samplesOf(got), playbacktest::decodeUlaw(audio));
}

// Constructing a device on a locked file must throw a runtime_error whose message contains "in
// use"; reaching ADD_FAILURE means the construction succeeded.
TEST_F(Decoder, FileAWriterHoldsIsRefusedAtConstructionWithoutWaiting)
{
    const auto path = writeRecording(m_dir, "busy.au", testsupport::audioPattern(1000));
    lftest::LockHolder writer(path, true);
    try {
        AuConverterIODevice device(QString::fromStdString(path.string()), nullptr, true);
        ADD_FAILURE() << "opened a file that a writer holds";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("in use"), std::string::npos) << e.what();
    }
}

TEST_F(Decoder, MissingFileIsRefusedAtConstruction)
{
    // A missing file makes the constructor itself throw, before open is ever called.
    EXPECT_THROW(AuConverterIODevice(QString::fromStdString((m_dir / "none.au").string()), nullptr, false),
        std::runtime_error);
}

TEST_F(Decoder, NameThatIsNotUtf8PlaysByItsBytes)
{
    const auto audio = testsupport::audioPattern(400, 3);
    // A lone 0xE9 byte is not valid UTF-8; localpath::fromBytes builds the QString from the raw
    // path bytes, and the device must open that same file.
    const auto path = writeRecording(m_dir, "caf\xe9.au", audio);
    AuConverterIODevice device(localpath::fromBytes(path.string()), nullptr, false);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    EXPECT_EQ(samplesOf(device.read(100000)), playbacktest::decodeUlaw(audio));
}

} // namespace
