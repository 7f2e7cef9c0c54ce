#pragma once

#include "RecordingAnalysisResult.h"
#include "Task.h"

#include <vector>

/// Analyses the openings of a list of recordings on a pool of its own
/// threads (one hardware thread is left to the user interface) and reports
/// each result as it is done, in completion order. A recording that cannot
/// be analysed is reported through error() with its reason, and its result
/// holds no values. The configuration is read from the program's INI files
/// at every launch; a malformed file ends the launch through error() before
/// the first recording.
class AnalysisTask : public Task {
    Q_OBJECT
public:
    explicit AnalysisTask(QObject *parent = nullptr);
    ~AnalysisTask() override;

    /// User-interface thread, while the task is not running.
    void setRecordings(std::vector<RecordingInfoPtr> recordings);

Q_SIGNALS:
    /// Pool threads, from several at once.
    void recordingProcessed(RecordingAnalysisResult result);

protected:
    void execute() override;

private:
    std::vector<RecordingInfoPtr> m_recordings;
};
