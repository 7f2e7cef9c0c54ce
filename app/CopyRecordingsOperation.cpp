/*
 * Copies the chosen recordings on the operation thread through RecordingsCopy, with its hooks
 * wired to this operation. Overwrite questions are answered by a message box run on the
 * user-interface thread. Failures become the operation's result. Each handled count becomes the
 * progress value. A timestamping failure also requests an abort and returns true; any other
 * failure returns false.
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
    RecordingsCopy::Hooks hooks;
    hooks.askOverwrite = [this](const QString &destination) {
        // The box must be shown on the user-interface thread. This thread blocks until that thread
        // has served the call, then gets back its answer or its exception.
        return callInGuiThread<RecordingsCopy::Answer>([destination] { return askOverwrite(destination); });
    };
    hooks.failed = [this](const RecordingsCopy::Failure &failure) { return failed(failure); };
    hooks.handled = [this](int handled) { setProgressValue(handled); };
    // Only an aborted ending sets a result here; any other ending keeps whatever failed() has set.
    if (RecordingsCopy(m_settings, m_audio, hooks).run(m_recordings) == RecordingsCopy::Ending::Aborted)
        setResult(false, QStringLiteral("Aborted by user"));
}

bool CopyRecordingsOperation::failed(const RecordingsCopy::Failure &failure)
{
    if (failure.timestamping) {
        // The run goes on with the next recording and ends as failed.
        const QString &reason = failure.reason;
        setResult(false,
            failure.fileMissing ? OperationTexts::fileNotFound(reason)
                                : OperationTexts::copyFailed(failure.source, failure.destination, reason));
        requestAbort();
        return true;
    }
    // Any other copy failure records its source, destination and reason and returns false to
    // RecordingsCopy, without an abort request.
    setResult(false, OperationTexts::copyFailed(failure.source, failure.destination, failure.reason));
    return false;
}

// Runs on the user-interface thread through callInGuiThread. It offers the five overwrite answers
// in a box whose parent is whichever modal widget is active, if any.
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
