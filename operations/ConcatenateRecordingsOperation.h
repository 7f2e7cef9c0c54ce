#pragma once

#include "RecordingInfo.h"
#include "RecordingsAppend.h"
#include "RecordingsOperation.h"
#include "TimestampAudio.h"

#include <vector>

/// Appends the chosen recordings, in start-time order, into one recording
/// file with the spoken announcements that the settings ask for.
class ConcatenateRecordingsOperation : public RecordingsOperation {
public:
    ConcatenateRecordingsOperation(
        std::vector<RecordingInfoPtr> recordings, AppendSettings settings, TimestampAudio audio);

    void perform() override;
    int progressMaximum() const override { return 2 * int(m_recordings.size()); }
    QString title() const override { return QStringLiteral("Concatenating..."); }
    bool isAbortable() const override { return true; }

private:
    void step(const QString &status, int units);

    std::vector<RecordingInfoPtr> m_recordings;
    AppendSettings m_settings;
    TimestampAudio m_audio;
};
