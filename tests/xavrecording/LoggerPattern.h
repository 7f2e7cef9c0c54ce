#pragma once

#include <cstdint>

/// The audio byte a simulated logger writes at offset `i` of a recording.
inline std::uint8_t loggerByte(std::int64_t i)
{
    return std::uint8_t((i * 31 + i / 251) & 0xFF);
}
