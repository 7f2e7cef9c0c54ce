#pragma once

/// When a record's line name is replaced by the name of its line folder.
/// Stored as an integer setting; values outside the enumeration change nothing.
enum LineNameAdjustmentMode : int {
    Never = 0, ///< only while the recording is in progress
    IfNotSet = 1, ///< also when the recording names no line
    Always = 2,
};

constexpr LineNameAdjustmentMode kDefaultLineNameAdjustmentMode = IfNotSet;
