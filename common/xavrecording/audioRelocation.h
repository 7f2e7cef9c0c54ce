#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>

/// Moves a recording's audio to a new data offset when the extended header
/// no longer fits in front of it. The move runs from the end towards the
/// start, and the size word covers every byte up to the end of the moved data
/// while it runs, so an interrupted move loses no audio.
class audioRelocation {
public:
    /// Stores a big-endian header word at `offset`, in the file and in the
    /// recording's copy of the header.
    using wordWriter = std::function<void(std::size_t offset, std::uint32_t value)>;

    audioRelocation(std::iostream &io, wordWriter putWord);

    /// Moves `size` audio bytes from offset `from` to offset `to`, then stores
    /// `to` as the data offset and `sizeWord` as the size word.
    void move(std::int64_t from, std::int64_t to, std::int64_t size, std::uint32_t sizeWord);

private:
    std::iostream &m_io;
    wordWriter m_putWord;
};
