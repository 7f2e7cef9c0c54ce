/*
 * Joins the chosen recordings into one output file on the operation thread. perform builds
 * aggregation parameters, hooks their progress callbacks to the status text and a running progress
 * count, and runs the aggregation. Exceptions thrown by the run become the operation's failed
 * result together with an abort request; otherwise the finish callback sets the result.
 */
#include "ConcatenateRecordingsOperation.h"

#include "FailureText.h"
#include "OperationTexts.h"

ConcatenateRecordingsOperation::ConcatenateRecordingsOperation(
    std::vector<RecordingInfoPtr> recordings, AppendSettings settings, TimestampAudio audio)
    : m_recordings(std::move(recordings))
    , m_settings(std::move(settings))
    , m_audio(std::move(audio))
{
}

void ConcatenateRecordingsOperation::perform()
{
    if (m_recordings.empty()) {
        setResult(false, OperationTexts::noRecordings());
        return;
    }
    // An empty output file name ends the run without setting any result here.
    if (m_settings.outputFile.isEmpty())
        return;
    aggregationParameters p = appendParameters(m_recordings, m_settings, m_audio);
    // Each recording is worth two units: measured and appended, or appended alone.
    const int appendUnits = m_settings.equalizeVolume ? 1 : 2;
    p.onAnalyzing = [this](const std::string &path) {
        step(QStringLiteral("Analyzing %1...").arg(QString::fromStdString(path)), 1);
    };
    // For example, with equalizing, a recording adds 1 when analysed and 1 when appended; without
    // it, appending adds both units at once.
    p.onAppending = [this, appendUnits](const std::string &path) {
        step(QStringLiteral("Appending %1...").arg(QString::fromStdString(path)), appendUnits);
    };
    // The final result carries whatever error text has been set so far.
    p.onFinished = [this](bool ok) { setResult(ok, errorText()); };
    try {
        runAggregation(p);
    } catch (const aggregationFileMissing &e) {
        setResult(false, OperationTexts::fileNotFound(QString::fromStdString(e.what())));
        requestAbort();
    } catch (const std::exception &e) {
        setResult(false, OperationTexts::appendFailed(m_settings.outputFile, failureText(e)));
        requestAbort();
    }
}

void ConcatenateRecordingsOperation::step(const QString &status, int units)
{
    setStatusText(status);
    // Progress accumulates: each call adds its units to the current value instead of setting an
    // absolute one.
    setProgressValue(progressValue() + units);
}
