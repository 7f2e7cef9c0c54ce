/*
 * Keeps an MD5 of a recording's audio, either fed by writes that append to it or rebuilt by
 * reading the audio back in blocks; a rebuilt state becomes the running one, so a second call with
 * the same size reads nothing.
 */
#include "audioDigest.h"

#include "streamAt.h"

#include <algorithm>
#include <vector>

void audioDigest::restart()
{
    m_running = std::make_unique<md5Digest>();
    m_consumed = 0;
}

void audioDigest::follow(std::int64_t offset, std::int64_t previousSize, const void *data, std::size_t length)
{
    // Only a write at the audio's current end, which the state has fully consumed, keeps the
    // state; any other write drops it.
    if (m_running && offset == previousSize && m_consumed == offset) {
        m_running->update(data, length);
        m_consumed += std::int64_t(length);
    } else {
        m_running.reset();
    }
}

std::string audioDigest::of(std::int64_t size, const audioReader &read)
{
    if (m_running && m_consumed == size)
        return m_running->finishCopy();
    auto digest = std::make_unique<md5Digest>();
    std::vector<char> block(std::size_t(std::min(size, streamAt::kBlockSize)));
    for (std::int64_t done = 0; done < size;) {
        const std::size_t n = std::size_t(std::min(streamAt::kBlockSize, size - done));
        read(done, block.data(), n);
        digest->update(block.data(), n);
        done += std::int64_t(n);
    }
    m_running = std::move(digest);
    m_consumed = size;
    return m_running->finishCopy();
}
