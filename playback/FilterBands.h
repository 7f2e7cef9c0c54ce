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

/// The bands from the settings; a missing or non-numeric entry takes its
/// default (disabled, 1900-2200 Hz). User-interface thread.
FilterBands readFilterBands();
/// Stores the bands, one decimal entry per band in each list.
void saveFilterBands(const FilterBands &bands);
