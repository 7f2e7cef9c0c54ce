#pragma once

#include "RecordingAnalysisResult.h"
#include "Task.h"

#include <QHash>
#include <QString>

#include <vector>

/// Writes the marked findings of a call analysis into the recordings, one
/// after another in list order, by the rule of `applyFindings`: only found
/// values that differ from the file, never into a violated header. A
/// recording without a stored result, or whose result has no mark, is not
/// written. A recording that cannot be written is reported through error()
/// and the others are still written.
class ApplyTask : public Task {
    Q_OBJECT
public:
    ApplyTask(QHash<QString, RecordingAnalysisResult> resultsByPath, std::vector<RecordingInfoPtr> recordings,
              bool appendOldValuesToNotes, QObject *parent = nullptr);
    ~ApplyTask() override;

protected:
    void execute() override;

private:
    const QHash<QString, RecordingAnalysisResult> m_results;
    const std::vector<RecordingInfoPtr> m_recordings;
    const bool m_appendOldValuesToNotes;
};
