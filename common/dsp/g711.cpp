/*
 * Applies the per-sample µ-law conversions to whole buffers, checking the output length first, so
 * a short output throws std::length_error before anything is written.
 */
#include "g711.h"

#include <stdexcept>

namespace dsp {

void expandUlaw(std::span<const std::uint8_t> in, std::span<std::int16_t> out)
{
    if (out.size() < in.size())
        throw std::length_error("expandUlaw: output shorter than input");
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = kUlawExpansion[in[i]];
}

void compressUlaw(std::span<const std::int16_t> in, std::span<std::uint8_t> out)
{
    if (out.size() < in.size())
        throw std::length_error("compressUlaw: output shorter than input");
    for (std::size_t i = 0; i < in.size(); ++i)
        out[i] = linearToUlaw(in[i]);
}

} // namespace dsp
