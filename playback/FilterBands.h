#pragma once

#include <array>

/// One band that playback may cut out.
struct FilterBand {
    bool enabled = false;
    int lower = 1900; ///< Hz
    int upper = 2200; ///< Hz

    bool operator==(const FilterBand &) const = default;
};

constexpr int kFilterBandCount = 5;
using FilterBands = std::array<FilterBand, kFilterBandCount>;
