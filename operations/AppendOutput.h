#pragma once

#include "RecordingInfo.h"

#include <QString>

#include <vector>

/// Where the output file of an append stands before anything is written.
enum class AppendOutputState {
    Free, ///< nothing is there yet
    Existing, ///< another file is there: replace it only when the user agrees
    AmongInputs, ///< it is one of the recordings to append: never written
};

/// `output` against the recordings to append. Files are compared by device
/// and inode, so another path, a symbolic or a hard link to a recording
/// counts as that recording.
AppendOutputState appendOutputState(const QString &output, const std::vector<RecordingInfoPtr> &recordings);

/// The refusal of an output that is one of the recordings.
QString outputAmongInputsText(const QString &output);

/// Throws std::runtime_error for the first recording that cannot be read: a
/// missing one with its path as the text, a folder or an unopenable file with
/// the path and the reason. An append checks this before it writes anything.
void requireReadableRecordings(const std::vector<RecordingInfoPtr> &recordings);
