/*
 * Runs applyAllFindings from execute() over the task's own const copies, which are taken by value
 * at construction. Its error, progress and stop callbacks are routed to the task's signals.
 */
#include "ApplyTask.h"

#include "ApplyFindings.h"

ApplyTask::ApplyTask(QHash<QString, RecordingAnalysisResult> resultsByPath, std::vector<RecordingInfoPtr> recordings,
                     bool appendOldValuesToNotes, QObject *parent)
    : Task(parent)
    , m_results(std::move(resultsByPath))
    , m_recordings(std::move(recordings))
    , m_appendOldValuesToNotes(appendOldValuesToNotes)
{
}

ApplyTask::~ApplyTask()
{
    // execute() reads the members: the launch must end before they go.
    terminate();
}

void ApplyTask::execute()
{
    ApplyCallbacks callbacks;
    callbacks.error = [this](const QString &message) { Q_EMIT error(message); };
    callbacks.progress = [this](float share) { Q_EMIT progress(share); };
    // This is how terminate() in the destructor reaches applyAllFindings.
    callbacks.stopRequested = [this] { return terminateRequested(); };
    applyAllFindings(m_results, m_recordings, m_appendOldValuesToNotes, callbacks);
}
