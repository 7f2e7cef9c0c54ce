#pragma once

#include "FilterBands.h"

/// The bands from the settings; a missing or non-numeric entry takes its
/// default (disabled, 1900-2200 Hz). User-interface thread.
FilterBands readFilterBands();
/// Stores the bands, one decimal entry per band in each list.
void saveFilterBands(const FilterBands &bands);
