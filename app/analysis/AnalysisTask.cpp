/*
 * Wraps an AnalysisRun in the Task machinery. execute() builds the run over the stored recordings
 * and turns its callbacks into this task's signals and stop checks.
 */
#include "AnalysisTask.h"

#include "AnalysisRun.h"

AnalysisTask::AnalysisTask(QObject *parent)
    : Task(parent)
{
}

AnalysisTask::~AnalysisTask()
{
    // execute() reads m_recordings: the launch must end before it goes.
    terminate();
}

void AnalysisTask::setRecordings(std::vector<RecordingInfoPtr> recordings)
{
    m_recordings = std::move(recordings);
}

void AnalysisTask::execute()
{
    AnalysisRun run(loadAnalysisConfiguration(), m_recordings);
    AnalysisRun::Callbacks callbacks;
    // The recording's index is dropped. The result is emitted first, then any problem text.
    callbacks.recordingProcessed = [this](std::size_t, const RecordingAnalysisResult &result, const QString &problem) {
        Q_EMIT recordingProcessed(result);
        if (!problem.isEmpty())
            Q_EMIT error(problem);
    };
    callbacks.progress = [this](float share) { Q_EMIT progress(share); };
    // This is how a terminate() call reaches the run.
    callbacks.stopRequested = [this] { return terminateRequested(); };
    run.run(callbacks);
}
