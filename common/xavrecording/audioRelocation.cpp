#include "audioRelocation.h"

#include "auFormat.h"
#include "streamAt.h"

#include <algorithm>
#include <iostream>
#include <utility>
#include <vector>

audioRelocation::audioRelocation(std::iostream &io, wordWriter putWord)
    : m_io(io)
    , m_putWord(std::move(putWord))
{
}

void audioRelocation::move(std::int64_t from, std::int64_t to, std::int64_t size, std::uint32_t sizeWord)
{
    // Interim size word: an interrupted move still declares every byte up to
    // the end of the moved data as audio. A live recording stays marked
    // unknown, which declares the same bytes (the file ends there) and lets
    // the logger and the readers go on after an editor stopped half way.
    const std::uint32_t interim
        = sizeWord == au::kSizeUnknownWord ? sizeWord : au::sizeWord(size + to - from, false);
    m_putWord(au::dataSizeAndStatus::offset, interim);

    const std::int64_t blockSize = streamAt::kBlockSize;
    std::vector<char> block(std::size_t(std::min(size, blockSize)));
    for (std::int64_t end = size; end > 0;) {
        const std::int64_t start = (end - 1) / blockSize * blockSize;
        const std::size_t n = std::size_t(end - start);
        streamAt::read(m_io, from + start, block.data(), n);
        streamAt::write(m_io, to + start, block.data(), n);
        end = start;
    }
    if (size == 0 && to != from) {
        // The file reaches the new offset even without audio.
        const char zero = 0;
        streamAt::write(m_io, to - 1, &zero, 1);
    }
    m_putWord(au::dataOffset::offset, std::uint32_t(to));
    m_putWord(au::dataSizeAndStatus::offset, sizeWord);
    m_io.flush();
}
