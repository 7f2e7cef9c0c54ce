#pragma once

#include "RecordingInfo.h"
#include "RecordingsCopy.h"
#include "RecordingsOperation.h"
#include "TimestampAudio.h"

#include <vector>

/// Copies the chosen recordings into one folder (as recordings or WAV files,
/// optionally timestamped), asking on the user-interface thread before it
/// overwrites a file.
class CopyRecordingsOperation : public RecordingsOperation {
public:
    CopyRecordingsOperation(std::vector<RecordingInfoPtr> recordings, CopySettings settings, TimestampAudio audio);

    void perform() override;
    int progressMaximum() const override { return int(m_recordings.size()); }
    QString title() const override { return QStringLiteral("Copying recordings..."); }
    bool isAbortable() const override { return true; }

private:
    /// User-interface thread: the "File already exists" question.
    static RecordingsCopy::Answer askOverwrite(const QString &destination);
    bool failed(const RecordingsCopy::Failure &failure);
    /// The summary of an aborted copy; `unfinished` is the removed partial copy, if any.
    QString abortSummary(const QString &unfinished) const;

    std::vector<RecordingInfoPtr> m_recordings;
    CopySettings m_settings;
    TimestampAudio m_audio;
    int m_copied = 0;
};
