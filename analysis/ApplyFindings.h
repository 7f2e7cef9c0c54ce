#pragma once

#include "RecordingAnalysisResult.h"

#include <QHash>
#include <QString>

#include <functional>
#include <string>
#include <vector>

/// Writes the marked findings of `changes` into the recording at `path`
/// (UTF-8) through the recording object, then stores them with one flush.
/// Marked absent values (direction none, empty texts) clear the stored value;
/// unmarked ones leave it. With `appendOldValuesToNotes`, the values about
/// to be replaced are appended to the notes as one line. Throws when the
/// file does not exist (nothing is created), when its header is damaged, and
/// on write errors. Any thread; one recording object per call.
void applyFindings(const std::string &path, const RecordingAnalysisResult &changes, bool appendOldValuesToNotes);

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
/// the result stored under its path (an empty result, which changes
/// nothing, when there is none) is written by `applyFindings`.
void applyAllFindings(const QHash<QString, RecordingAnalysisResult> &results,
                      const std::vector<RecordingInfoPtr> &recordings, bool appendOldValuesToNotes,
                      const ApplyCallbacks &callbacks);
