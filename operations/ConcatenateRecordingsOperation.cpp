/*
 * Runs an append as an abortable operation with progress. perform rechecks the output and the
 * inputs, builds aggregation parameters from the settings, and hooks the aggregation's callbacks
 * to status and progress through step. It then maps each way the run can end to a result text.
 * Progress adds up to progressMaximum, two units per recording. The output's state is taken once
 * before the run, so an abort message can tell whether the file existed.
 */
#include "ConcatenateRecordingsOperation.h"

#include "AppendOutput.h"
#include "FailureText.h"
#include "LocalPath.h"
#include "OperationTexts.h"

namespace {

/// What an aborted append did: nothing, and the output is as it was.
QString abortSummary(const QString &output, AppendOutputState before)
{
    const QString text = before == AppendOutputState::Existing
        ? QStringLiteral("Nothing was written; %1 was left as it was.")
        : QStringLiteral("Nothing was written; %1 was not created.");
    return text.arg(output);
}

} // namespace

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
    // An empty output name ends the operation with no result set at all.
    if (m_settings.outputFile.isEmpty())
        return;
    // The dialog checked these; the files may have changed since.
    const AppendOutputState output = appendOutputState(m_settings.outputFile, m_recordings);
    if (output == AppendOutputState::AmongInputs) {
        setResult(false, outputAmongInputsText(m_settings.outputFile));
        return;
    }
    try {
        requireReadableRecordings(m_recordings);
    } catch (const std::runtime_error &e) {
        setResult(false, OperationTexts::fileNotFound(localpath::fromBytes(e.what())));
        return;
    }
    aggregationParameters p = appendParameters(m_recordings, m_settings, m_audio);
    // Each recording is worth two units: measured and appended, or appended alone.
    const int appendUnits = m_settings.equalizeVolume ? 1 : 2;
    p.onAnalyzing = [this](const std::string &path) {
        step(QStringLiteral("Analyzing %1...").arg(localpath::fromBytes(path)), 1);
    };
    p.onAppending = [this, appendUnits](const std::string &path) {
        step(QStringLiteral("Appending %1...").arg(localpath::fromBytes(path)), appendUnits);
    };
    // A run that ends without throwing reports through onFinished, with its text taken from
    // errorText().
    p.onFinished = [this](bool ok) { setResult(ok, errorText()); };
    p.interruption = abortToken();
    try {
        runAggregation(p);
    } catch (const aggregationInterrupted &) {
        // The summary uses the state from before the run: Existing says the file was left as it
        // was, Free says it was not created.
        setResult(false, OperationTexts::abortedByUser(abortSummary(m_settings.outputFile, output)));
    } catch (const aggregationFileMissing &e) {
        setResult(false, OperationTexts::fileNotFound(localpath::fromBytes(e.what())));
        // Unlike an interruption, these failures also request an abort after the result is set.
        requestAbort();
    } catch (const std::exception &e) {
        setResult(false, OperationTexts::appendFailed(m_settings.outputFile, failureText(e)));
        requestAbort();
    }
}

// Progress accumulates: each call adds its units to the current value, and the status names the
// file at hand.
void ConcatenateRecordingsOperation::step(const QString &status, int units)
{
    setStatusText(status);
    setProgressValue(progressValue() + units);
}
