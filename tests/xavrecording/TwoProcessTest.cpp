/*
 * Runs a separate logger program that appends audio to a live recording in chunks while this
 * process reads or edits the same file, and checks that no one sees or leaves a torn state. Each
 * test first creates the file with sizeUnknown set. It then starts the writer through runProcess
 * on a thread that raises done when the program ends, and loops until then. The reader test
 * reloads and checks every byte against loggerByte. The editor test has two objects that never
 * reload, flushing notes of changing sizes so the audio keeps moving.
 */
#include "xavRecording.h"

#include "LoggerPattern.h"
#include "RunProcess.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using testsupport::TempDir;

TEST(TwoProcess, ReaderFollowsAnAppendingLoggerWithoutTearing)
{
    TempDir dir;
    const auto path = (dir / "live.au").string();
    constexpr int kChunks = 150;
    constexpr int kChunkSize = 800;

    // The logger has created the file before anybody looks at it.
    {
        xavRecording created(path);
        // sizeUnknown marks the audio as still growing; the final reload expects it to be cleared
        // once the logger is done.
        created.audio.sizeUnknown.set(true);
        created.source.channel.set("Line 3");
        created.file.flush();
    }

    std::atomic<bool> done { false };
    testsupport::ProcessResult writer;
    std::thread child([&] {
        writer = testsupport::runProcess(
            { XAV_LOGGER_WRITER, path, std::to_string(kChunks), std::to_string(kChunkSize), "3" });
        done = true;
    });

    xavRecording reader(path);
    std::int64_t lastSize = 0;
    int partialSightings = 0;
    std::vector<std::uint8_t> buf;
    while (!done) {
        // Each pass rereads the header so the reader sees the logger's latest size.
        reader.reload();
        const std::int64_t size = reader.audio.dataSize.get();
        ASSERT_EQ(reader.internals.state(), baseRecording::headerState::complete);
        ASSERT_EQ(size % kChunkSize, 0) << "a chunk was seen half written";
        ASSERT_GE(size, lastSize);
        // A size between empty and full means the logger is mid-run, when the size must still be
        // marked unknown, and the test needs at least one such sighting.
        if (size > 0 && size < std::int64_t(kChunks) * kChunkSize) {
            ++partialSightings;
            EXPECT_TRUE(reader.audio.sizeUnknown.get());
        }
        lastSize = size;
        buf.assign(std::size_t(size), 0);
        // Every byte up to the reported size must already hold the logger's pattern, so the size
        // never runs ahead of its data.
        ASSERT_EQ(reader.audio.read(0, buf.data(), size), size);
        for (std::int64_t i = 0; i < size; ++i)
            ASSERT_EQ(buf[std::size_t(i)], loggerByte(i)) << "at " << i;
    }
    child.join();
    ASSERT_EQ(writer.exitCode, 0) << writer.err;
    EXPECT_GT(partialSightings, 0);

    reader.reload();
    EXPECT_FALSE(reader.audio.sizeUnknown.get());
    EXPECT_EQ(reader.audio.dataSize.get(), std::int64_t(kChunks) * kChunkSize);
    EXPECT_EQ(reader.source.channel.get(), "Line 3");
}

// Two editors that loaded once keep growing the notes of a file the logger is
// still appending to; every flush moves the audio further. Whoever writes
// must start from the header as it is in the file at that moment.
TEST(TwoProcess, EditorsWithStaleHeadersBesideAnAppendingLogger)
{
    TempDir dir;
    const auto path = (dir / "live.au").string();
    constexpr int kChunks = 200;
    constexpr int kChunkSize = 1000;
    {
        xavRecording created(path);
        created.audio.sizeUnknown.set(true);
        created.file.flush();
    }

    std::atomic<bool> done { false };
    testsupport::ProcessResult writer;
    std::thread child([&] {
        writer = testsupport::runProcess(
            { XAV_LOGGER_WRITER, path, std::to_string(kChunks), std::to_string(kChunkSize), "2" });
        done = true;
    });

    xavRecording editors[2] { xavRecording(path), xavRecording(path) };
    for (xavRecording &editor : editors)
        editor.user.notes.get();
    std::string lastNotes;
    int edits = 0;
    const auto edit = [&](int i) {
        xavRecording &editor = editors[i % 2];
        // The notes length is 10 + (i * 7919) % 70000; for example i = 1 gives 7929 bytes of b.
        // Sizes jump around, so flushes often move the audio.
        lastNotes = std::string(std::size_t(10 + (i * 7919) % 70000), char('a' + i % 26));
        editor.user.notes.set(lastNotes);
        editor.file.flush();
    };
    while (!done)
        edit(edits++);
    child.join();
    ASSERT_EQ(writer.exitCode, 0) << writer.err;
    // One more edit after the logger stops writes the final notes against the finished header.
    edit(edits++);
    EXPECT_GT(edits, 4);

    xavRecording back(path);
    EXPECT_EQ(back.internals.state(), baseRecording::headerState::complete);
    EXPECT_FALSE(back.audio.sizeUnknown.get());
    const std::int64_t size = std::int64_t(kChunks) * kChunkSize;
    ASSERT_EQ(back.audio.dataSize.get(), size);
    std::vector<std::uint8_t> buf(static_cast<std::size_t>(size));
    ASSERT_EQ(back.audio.read(0, buf.data(), size), size);
    for (std::int64_t i = 0; i < size; ++i)
        ASSERT_EQ(buf[std::size_t(i)], loggerByte(i)) << "at " << i;
    // The last notes written win, and the audio moved by every edit still matches the logger's
    // pattern.
    EXPECT_EQ(back.user.notes.get(), lastNotes);
}
