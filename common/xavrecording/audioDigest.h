#pragma once

#include "md5Digest.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

/// The MD5 digest of a recording's audio. A running state follows audio that
/// is written from its start in order, so that its digest needs no read-back;
/// otherwise the audio is read once and the state kept for the next time.
class audioDigest {
public:
    /// Reads `length` audio bytes at `offset` into `out`.
    using audioReader = std::function<void(std::int64_t offset, char *out, std::size_t length)>;

    /// A fresh running state that has consumed nothing.
    void restart();
    /// Forgets the running state (the audio changed out of order).
    void drop() { m_running.reset(); }
    /// Feeds an audio write at `offset` when it continues both the audio
    /// (which was `previousSize` bytes long) and the running state; drops the
    /// state otherwise.
    void follow(std::int64_t offset, std::int64_t previousSize, const void *data, std::size_t length);
    /// The 16-byte digest of `size` audio bytes.
    std::string of(std::int64_t size, const audioReader &read);

private:
    std::unique_ptr<md5Digest> m_running;
    std::int64_t m_consumed = 0;
};
