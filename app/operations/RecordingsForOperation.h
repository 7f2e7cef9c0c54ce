#pragma once

#include "RecordingInfo.h"

#include <functional>
#include <vector>

class QWidget;

/// The recordings an operation works on, from the table's selected and
/// checked rows: whichever list is not empty; the selection when both hold
/// the same paths in the same order; otherwise what `askWhichOnes` answers
/// (0 the selected, 1 the checked, 2 none).
std::vector<RecordingInfoPtr> recordingsForOperation(const std::vector<RecordingInfoPtr> &selected,
    const std::vector<RecordingInfoPtr> &checked, const std::function<int()> &askWhichOnes);

/// User-interface thread only: the same rule, asking with dlgChooseSelectedOrChecked over `parent`.
std::vector<RecordingInfoPtr> recordingsForOperation(const std::vector<RecordingInfoPtr> &selected,
    const std::vector<RecordingInfoPtr> &checked, QWidget *parent);
