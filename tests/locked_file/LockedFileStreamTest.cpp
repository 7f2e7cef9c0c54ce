/*
 * Tests fileReader and fileUpdater, the streams that read and write through the descriptor of a
 * handle_lock using a read-ahead buffer of fileStreamBuf::kBufferSize bytes. The streams must
 * start at the descriptor's offset and leave it where the stream stands. Mixed reads, writes and
 * seeks must act like a plain file, modelled by a string. A seek inside the read-ahead must reuse
 * it. Truncation must cut at the stream position. A reader and an updater must take turns between
 * handles, and a failed write must surface as file_error.
 */
#include "ChildProcess.h"
#include "TempDir.h"
#include "fileReader.h"
#include "fileUpdater.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

using namespace std::chrono_literals;
using lowlevel_file::file_error;
using lowlevel_file::handle_lock;
using lowlevel_file::temporarily_unavailable;

namespace {

// Seeded generator, so the same size and seed always rebuild the same lowercase text for
// comparison.
std::string pattern(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char &c : text)
        c = static_cast<char>('a' + random() % 26);
    return text;
}

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Reads the kernel offset of the descriptor itself, which the stream's buffer cannot hide.
off_t offsetOf(const handle_lock &handle)
{
    return ::lseek(handle.handle(), 0, SEEK_CUR);
}

class LockedFile : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(m_path, std::ios::binary) << m_content; }

    testsupport::TempDir m_dir;
    std::filesystem::path m_path = m_dir / "call.au";
    // Three full buffers plus 123 bytes, so reads cross buffer boundaries and the last buffer is
    // only partly filled.
    std::string m_content = pattern(3 * lockedFile::fileStreamBuf::kBufferSize + 123, 1);
};

TEST_F(LockedFile, ReaderStartsAndEndsAtTheHandlesOffset)
{
    handle_lock handle(m_path, true, false, true, false);
    // The offset is set on the descriptor before any stream exists; the reader must start from it.
    ASSERT_EQ(::lseek(handle.handle(), 5, SEEK_SET), 5);
    {
        fileReader reader(handle);
        std::string head(10, '\0');
        reader.stream().read(head.data(), 10);
        EXPECT_EQ(head, m_content.substr(5, 10));
        // 5 + 10 = 15.
        EXPECT_EQ(reader.stream().tellg(), 15);
    }
    // The read-ahead is handed back.
    EXPECT_EQ(offsetOf(handle), 15);
}

TEST_F(LockedFile, ReaderDeliversLargeAndShortReads)
{
    handle_lock handle(m_path, true, false, false, false);
    fileReader reader(handle);
    std::istream &in = reader.stream();
    std::string small(3, '\0');
    in.read(small.data(), 3);
    // Two buffers plus 7 bytes in one read, so the request crosses refills and is larger than any
    // single buffer.
    std::string large(2 * lockedFile::fileStreamBuf::kBufferSize + 7, '\0');
    in.read(large.data(), static_cast<std::streamsize>(large.size()));
    EXPECT_EQ(small + large, m_content.substr(0, 3 + large.size()));

    // Asks for more than is left, so the read is short: gcount is what remains and eofbit is set.
    std::string rest(m_content.size(), '\0');
    in.read(rest.data(), static_cast<std::streamsize>(rest.size()));
    EXPECT_EQ(static_cast<std::size_t>(in.gcount()), m_content.size() - 3 - large.size());
    EXPECT_TRUE(in.eof());
    rest.resize(static_cast<std::size_t>(in.gcount()));
    EXPECT_EQ(rest, m_content.substr(3 + large.size()));
}

// Reads, writes and seeks at random against a string that models the file.
TEST_F(LockedFile, UpdaterMixesReadsWritesAndSeeksLikeAPlainFile)
{
    std::string model = m_content;
    std::size_t position = 0;
    std::mt19937 random(7);
    // Uniform enough value in [0, n) for choosing operations and sizes.
    auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };

    handle_lock handle(m_path, true, false, false, false);
    {
        fileUpdater updater(handle);
        std::iostream &io = updater.stream();
        for (int step = 0; step < 3000; ++step) {
            SCOPED_TRACE(step);
            switch (below(5)) {
            case 0: {
                // Up to 50 bytes past the end, so writes can land beyond it and must fill the gap
                // with zeros, as the model does below.
                position = below(model.size() + 50);
                if (below(2))
                    io.seekg(static_cast<std::streamoff>(position));
                else
                    io.seekp(static_cast<std::streamoff>(position));
                break;
            }
            case 1: {
                // One operation in eight moves up to 40000 bytes, the rest at most 300, to mix
                // buffered and large transfers.
                const std::size_t size = below(8) == 0 ? below(40000) + 1 : below(300) + 1;
                const std::string data = pattern(size, static_cast<unsigned>(step));
                io.write(data.data(), static_cast<std::streamsize>(size));
                if (position > model.size())
                    model.resize(position, '\0');
                // Overwrites the bytes that exist from `position` and appends whatever part of
                // `data` runs past the end.
                model.replace(position, std::min(size, model.size() - position), data);
                position += size;
                break;
            }
            case 2: {
                const std::size_t size = below(8) == 0 ? below(40000) + 1 : below(300) + 1;
                std::string data(size, '\0');
                io.read(data.data(), static_cast<std::streamsize>(size));
                const std::size_t got = static_cast<std::size_t>(io.gcount());
                // At or past the end nothing can be read, so the expected text is empty.
                const std::string expected = position < model.size() ? model.substr(position, size) : "";
                ASSERT_EQ(data.substr(0, got), expected);
                // A short read sets eof and fail, which would block later operations; the position
                // advances only by the bytes actually read.
                if (got < size)
                    io.clear();
                position += got;
                break;
            }
            case 3:
                // Reads and writes share one position, so tellg must match the model whatever the
                // last operation was.
                ASSERT_EQ(io.tellg(), static_cast<std::streamoff>(position));
                break;
            case 4:
                io.flush();
                // After a flush the descriptor offset equals the stream position, however much was
                // read ahead.
                ASSERT_EQ(offsetOf(handle), static_cast<off_t>(position));
                break;
            }
        }
    }
    // Destroying the updater also hands back its read-ahead.
    EXPECT_EQ(offsetOf(handle), static_cast<off_t>(position));
    EXPECT_EQ(readFile(m_path), model);
}

// The file is changed behind the stream's back to show which reads come from
// the read-ahead: a seek inside it must not fetch the bytes again.
TEST_F(LockedFile, SeekInsideTheReadAheadKeepsIt)
{
    handle_lock handle(m_path, true, false, false, true);
    fileUpdater updater(handle);
    std::iostream &io = updater.stream();
    std::string got(4, '\0');
    io.seekg(100);
    io.read(got.data(), 4);
    ASSERT_EQ(got, m_content.substr(100, 4));

    const std::string changed(300, '#');
    // pwrite leaves the descriptor offset alone and overwrites bytes 0 to 299 behind the stream's
    // back, so only reads that go to the file again can see '#'.
    ASSERT_EQ(::pwrite(handle.handle(), changed.data(), changed.size(), 0), 300);
    io.seekg(150);
    io.read(got.data(), 4);
    EXPECT_EQ(got, m_content.substr(150, 4));
    io.seekg(-8, std::ios_base::cur);
    // 154 − 8 = 146: a relative seek inside the read-ahead must still count from the stream
    // position.
    EXPECT_EQ(io.tellg(), 146);
    io.read(got.data(), 4);
    EXPECT_EQ(got, m_content.substr(146, 4));

    // A write after such a seek lands where the stream stands.
    io.seekp(160);
    io.write("WXYZ", 4);
    io.flush();
    EXPECT_EQ(offsetOf(handle), 164);
    // Bytes 158, 159, 164 and 165 come from the pwrite, proving that the write went to 160 and not
    // to the descriptor's read-ahead offset.
    EXPECT_EQ(readFile(m_path).substr(158, 8), "##WXYZ##");

    // Outside the read-ahead the file is read again.
    const auto far = static_cast<std::streamoff>(lockedFile::fileStreamBuf::kBufferSize + 100);
    io.seekg(far);
    io.read(got.data(), 4);
    EXPECT_EQ(got, m_content.substr(static_cast<std::size_t>(far), 4));
    io.seekg(0);
    io.read(got.data(), 4);
    // The far read replaced the read-ahead, so going back to 0 fetches the file again and now sees
    // the '#' bytes.
    EXPECT_EQ(got, "####");
}

TEST_F(LockedFile, UpdaterTruncatesAtTheStreamPosition)
{
    handle_lock handle(m_path, true, false, false, false);
    fileUpdater updater(handle);
    std::iostream &io = updater.stream();
    io.write("0123456789", 10); // still buffered
    // Pending output must reach the file before the cut, or the truncation would drop it.
    updater.truncate();
    EXPECT_EQ(readFile(m_path), "0123456789");

    io.seekp(4);
    updater.truncate();
    EXPECT_EQ(readFile(m_path), "0123");

    char c;
    io.seekg(0);
    // After this read the descriptor stands past 1 because of read-ahead, so the cut must use the
    // stream position, 1.
    io.read(&c, 1); // leaves read-ahead behind the position
    updater.truncate();
    EXPECT_EQ(readFile(m_path), "0");
}

TEST_F(LockedFile, ReaderMakesWayForAnUpdaterOnTheSameHandle)
{
    handle_lock handle(m_path, true, false, false, false);
    handle_lock other(m_path, true, false, false, false);
    auto reader = std::make_unique<fileReader>(handle);
    // A shared reader beside another shared reader is granted at once, and the temporary frees it
    // again.
    EXPECT_NO_THROW(fileReader(other, 0ms));
    // The exclusive lock an updater needs conflicts with the reader held on `handle`.
    EXPECT_THROW(fileUpdater(other, 0ms), temporarily_unavailable);
    reader.reset();
    {
        // Only after the reader is gone can the same handle be upgraded to writable for the
        // updater.
        fileUpdater updater(handle, 0ms);
        EXPECT_TRUE(handle.writable());
        EXPECT_THROW(fileReader(other, 0ms), temporarily_unavailable);
        updater.stream() << "XY";
    }
    // Neither stream closed the handle.
    EXPECT_GE(::fcntl(handle.handle(), F_GETFD), 0);
    char head[2];
    EXPECT_EQ(::pread(handle.handle(), head, 2, 0), 2);
    EXPECT_EQ(std::string(head, 2), "XY");
}

TEST_F(LockedFile, WriteFailureThrowsWithTheSystemError)
{
    handle_lock handle(m_path, true, false, false, false);
    // The size limit and the signal setting affect only the child process, not the test runner.
    const int result = lftest::runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, writing past the 10-byte limit fails with EFBIG instead of ending
        // the process; the 100 bytes reach the file only when flushed.
        const rlimit limit { 10, 10 };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 40;
        fileUpdater updater(handle);
        try {
            updater.stream() << std::string(100, 'x');
            updater.stream().flush();
        } catch (const file_error &e) {
            if (e.code().value() != EFBIG || std::string(e.what()).rfind("File write failed", 0) != 0
                || std::string(e.call()) != "write")
                return 41;
            // Besides throwing, the stream must mark itself bad; codes 40 to 43 tell which step in
            // the child went wrong.
            return updater.stream().bad() ? 0 : 42;
        }
        return 43;
    });
    EXPECT_EQ(result, 0);
}

} // namespace
