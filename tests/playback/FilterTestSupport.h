#pragma once

#include "FilterBands.h"
#include "TestPostprocessor.h"

#include <cstdint>
#include <vector>

namespace playbacktest {

inline FilterBands bands(std::initializer_list<FilterBand> enabled)
{
    FilterBands out;
    std::size_t i = 0;
    for (const FilterBand &band : enabled)
        out[i++] = band;
    return out;
}

/// Runs samples through the postprocessor in blocks of `block` samples, as
/// the decoding device hands them over.
inline std::vector<std::int16_t> filtered(TestPostprocessor &filter, std::vector<std::int16_t> samples, int block = 1023)
{
    for (std::size_t first = 0; first < samples.size(); first += std::size_t(block)) {
        const std::size_t n = std::min(std::size_t(block), samples.size() - first);
        filter.process(qint64(2 * first), reinterpret_cast<char *>(samples.data() + first), qint64(2 * n));
    }
    return samples;
}

} // namespace playbacktest
