// Appends audio to an existing recording the way a logger does: the size
// word says "unknown" while the call lasts, each chunk goes in with its own
// write, and the size is settled at the end.
// Usage: xav_logger_writer PATH CHUNKS CHUNK_SIZE PAUSE_MS
#include "xavRecording.h"

#include "LoggerPattern.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PATH CHUNKS CHUNK_SIZE PAUSE_MS\n", argv[0]);
        return 2;
    }
    try {
        const int chunks = std::stoi(argv[2]);
        const int chunkSize = std::stoi(argv[3]);
        const auto pause = std::chrono::milliseconds(std::stoi(argv[4]));
        xavRecording rec(argv[1]);
        rec.audio.sizeUnknown.set(true);
        std::vector<std::uint8_t> chunk(std::size_t(chunkSize), 0);
        for (int c = 0; c < chunks; ++c) {
            const std::int64_t at = std::int64_t(c) * chunkSize;
            for (int i = 0; i < chunkSize; ++i)
                chunk[std::size_t(i)] = loggerByte(at + i);
            rec.audio.write(at, chunk.data(), chunkSize);
            std::this_thread::sleep_for(pause);
        }
        rec.audio.sizeUnknown.set(false);
        rec.file.flush();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
