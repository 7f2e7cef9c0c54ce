// Plays a call logger on one recording: appends µ-law chunks at the end of
// the file, each under an exclusive whole-file lock, while the size word says
// "unknown"; when the stop file appears it settles the size word (and the
// header checksum) and prints how many bytes it wrote. It checks on every
// chunk that the audio in the file is exactly as long as what it wrote.
// Usage: soak_logger PATH SEED STOP_FILE
#include "RawRecording.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "%s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void lockWholeFile(int fd, short type)
{
    struct flock lock { };
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    while (::fcntl(fd, F_OFD_SETLKW, &lock) != 0)
        if (errno != EINTR)
            fail("fcntl");
}

void readAt(int fd, void *buf, std::size_t n, off_t at)
{
    if (::pread(fd, buf, n, at) != ssize_t(n))
        fail("pread");
}

void writeAt(int fd, const void *buf, std::size_t n, off_t at)
{
    if (::pwrite(fd, buf, n, at) != ssize_t(n))
        fail("pwrite");
}

std::uint32_t wordAt(const unsigned char *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

/// Under the lock: the audio's start, after checking that it is exactly
/// `written` bytes long and its size still unknown.
off_t checkedAudioStart(int fd, long long written)
{
    unsigned char words[12];
    readAt(fd, words, sizeof words, 0);
    struct stat st { };
    if (::fstat(fd, &st) != 0)
        fail("fstat");
    const std::uint32_t offset = wordAt(words + 4);
    if (std::memcmp(words, ".snd", 4) != 0 || wordAt(words + 8) != 0xFFFFFFFFu) {
        std::fprintf(stderr, "header changed under the logger: size word %08x\n", wordAt(words + 8));
        std::exit(3);
    }
    if (st.st_size - off_t(offset) != written) {
        std::fprintf(stderr, "audio is %lld bytes, the logger wrote %lld\n", (long long)(st.st_size - offset),
            written);
        std::exit(3);
    }
    return off_t(offset);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PATH SEED STOP_FILE\n", argv[0]);
        return 2;
    }
    const std::uint64_t seed = std::stoull(argv[2]);
    const int fd = ::open(argv[1], O_RDWR | O_CLOEXEC);
    if (fd < 0)
        fail("open");
    std::mt19937 random { unsigned(seed) };
    std::uniform_int_distribution<int> chunkSize(80, 1600);
    std::uniform_int_distribution<int> pauseMs(2, 20);
    long long written = 0;
    while (::access(argv[3], F_OK) != 0) {
        const std::string chunk = rawrec::pattern(seed, written, chunkSize(random));
        lockWholeFile(fd, F_WRLCK);
        const off_t start = checkedAudioStart(fd, written);
        writeAt(fd, chunk.data(), chunk.size(), start + written);
        written += std::int64_t(chunk.size());
        lockWholeFile(fd, F_UNLCK);
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
    }

    // The call ends: the size word becomes the audio's length.
    lockWholeFile(fd, F_WRLCK);
    checkedAudioStart(fd, written);
    unsigned char header[1024];
    readAt(fd, header, sizeof header, 0);
    for (int i = 0; i < 4; ++i)
        header[8 + i] = (unsigned char)(std::uint32_t(written) >> (24 - 8 * i));
    std::uint32_t sum = 0;
    for (int i = 0; i < 1020; ++i)
        sum += header[i];
    for (int i = 0; i < 4; ++i)
        header[1020 + i] = (unsigned char)(sum >> (8 * i));
    writeAt(fd, header, sizeof header, 0);
    lockWholeFile(fd, F_UNLCK);
    ::close(fd);
    std::printf("%lld\n", written);
    return 0;
}
