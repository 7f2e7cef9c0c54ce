#pragma once

#include "RecordingAnalysisResult.h"

#include <QHash>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class xavRecording;

/// The values of `recording`'s header that call analysis compares with
/// (loads the header if it is not loaded yet).
HeaderValues headerValuesOf(xavRecording &recording);

/// Which fields a result would change.
struct FindingChanges {
    bool direction = false;
    bool dtmf = false;
    bool callerId = false;
    bool callerName = false;

    bool any() const { return direction || dtmf || callerId || callerName; }
};

/// The one rule of what call analysis may write: a finding that the
/// analysis made (a known direction, a non-empty text) and that differs
/// from `header`. Finding nothing (no audio, no burst, no tones) never
/// replaces what the logger stored. The analysis dialog offers exactly
/// these changes; apply writes those of them that are marked.
FindingChanges changedFindings(const RecordingAnalysisResult &result, const HeaderValues &header);

/// Writes the marked findings of `changes` that `changedFindings` allows
/// over the file's current values into the recording at `path` (UTF-8),
/// with one flush; returns what was written. A file with nothing to write
/// is only read: its bytes and modification time stay. With
/// `appendOldValuesToNotes`, the values about to be replaced are appended to
/// the notes as one line. Throws when the file does not exist (nothing is
/// created), `baseRecording::formatViolation` when any mark is set and its
/// header is violated (nothing is written), and on write errors. Any
/// thread; one recording object per call.
FindingChanges applyFindings(const std::string &path, const RecordingAnalysisResult &changes,
                             bool appendOldValuesToNotes);

struct ApplyCallbacks {
    /// "Can't apply changes to recording:\n<path>" for a recording that could
    /// not be written; the others are still written. Caller's thread.
    std::function<void(const QString &message)> error;
    /// (index + 1) / count after each recording. Caller's thread.
    std::function<void(float share)> progress;
    /// Polled before each recording; true ends the loop there.
    std::function<bool()> stopRequested;
};

/// The apply step of a call analysis: for each recording in list order,
/// the result stored under its path is written by `applyFindings`; a
/// recording without a result, or without a mark, is not written.
void applyAllFindings(const QHash<QString, RecordingAnalysisResult> &results,
                      const std::vector<RecordingInfoPtr> &recordings, bool appendOldValuesToNotes,
                      const ApplyCallbacks &callbacks);
