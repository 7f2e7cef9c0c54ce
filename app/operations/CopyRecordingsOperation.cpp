/*
 * Runs a copy of the chosen recordings on the operation's worker thread by driving RecordingsCopy
 * through hooks. Overwrite questions go to the user-interface thread, each copied file is counted,
 * each handled recording advances the progress, and failures mark the result. perform() refuses an
 * empty list or an empty destination before anything is copied. Only an Aborted or Interrupted
 * ending replaces the result, with the summary built by abortSummary().
 */
#include "CopyRecordingsOperation.h"

#include "OperationTexts.h"

#include <QApplication>
#include <QMessageBox>

CopyRecordingsOperation::CopyRecordingsOperation(
    std::vector<RecordingInfoPtr> recordings, CopySettings settings, TimestampAudio audio)
    : m_recordings(std::move(recordings))
    , m_settings(std::move(settings))
    , m_audio(std::move(audio))
{
}

void CopyRecordingsOperation::perform()
{
    if (m_recordings.empty()) {
        setResult(false, OperationTexts::noRecordings());
        return;
    }
    // Never the working directory, which the user cannot see.
    if (m_settings.destinationFolder.isEmpty()) {
        setResult(false, OperationTexts::noDestination());
        return;
    }
    RecordingsCopy::Hooks hooks;
    // Runs on the worker thread. callInGuiThread carries the question to the user-interface thread
    // and returns its answer, so the copy waits until the user has replied.
    hooks.askOverwrite = [this](const QString &destination) {
        return callInGuiThread<RecordingsCopy::Answer>([destination] { return askOverwrite(destination); });
    };
    // m_copied counts only finished files, and it feeds the numbers in the abort summary.
    hooks.copied = [this](const QString &, const QString &) { ++m_copied; };
    hooks.failed = [this](const RecordingsCopy::Failure &failure) { return failed(failure); };
    hooks.handled = [this](int handled) { setProgressValue(handled); };
    RecordingsCopy copy(m_settings, m_audio, hooks, abortToken());
    switch (copy.run(m_recordings)) {
    case RecordingsCopy::Ending::Aborted:
    case RecordingsCopy::Ending::Interrupted:
        setResult(false, OperationTexts::abortedByUser(abortSummary(copy.interruptedDestination())));
        break;
    // Any failure was already recorded by failed(), so these endings keep whatever result the run
    // set.
    case RecordingsCopy::Ending::Completed:
    case RecordingsCopy::Ending::Stopped:
        break;
    }
}

QString CopyRecordingsOperation::abortSummary(const QString &unfinished) const
{
    // For example, 3 copied out of 10 into /backup gives "3 of 10 recordings were copied to
    // /backup."
    QString text = QStringLiteral("%1 of %2 recordings were copied to %3.")
                       .arg(m_copied)
                       .arg(m_recordings.size())
                       .arg(m_settings.destinationFolder);
    if (!unfinished.isEmpty())
        text += QStringLiteral("\nThe copy being written to %1 was discarded.").arg(unfinished);
    return text;
}

bool CopyRecordingsOperation::failed(const RecordingsCopy::Failure &failure)
{
    if (failure.timestamping) {
        // The run goes on with the next recording and ends as failed. (No
        // requestAbort() here: that is the user's Abort, which stops the run.)
        const QString &reason = failure.reason;
        setResult(false,
            failure.fileMissing ? OperationTexts::fileNotFound(reason)
                                : OperationTexts::copyFailed(failure.source, failure.destination, reason));
        return true;
    }
    // Every other failure marks the run failed and returns false, unlike the timestamping case
    // above.
    setResult(false, OperationTexts::copyFailed(failure.source, failure.destination, failure.reason));
    return false;
}

RecordingsCopy::Answer CopyRecordingsOperation::askOverwrite(const QString &destination)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("File already exists"),
        destination + QStringLiteral(" already exists.\n\nOverwrite?"),
        QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No | QMessageBox::NoToAll | QMessageBox::Abort,
        QApplication::activeModalWidget());
    switch (box.exec()) {
    case QMessageBox::Yes:
        return RecordingsCopy::Answer::Yes;
    case QMessageBox::YesToAll:
        return RecordingsCopy::Answer::YesToAll;
    case QMessageBox::No:
        return RecordingsCopy::Answer::No;
    case QMessageBox::NoToAll:
        return RecordingsCopy::Answer::NoToAll;
    default: // Abort, or the box closed otherwise
        return RecordingsCopy::Answer::Abort;
    }
}
