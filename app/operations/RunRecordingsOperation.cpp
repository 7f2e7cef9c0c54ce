#include "RunRecordingsOperation.h"

#include "OpThread.h"
#include "RecordingsOperation.h"
#include "dlgOperationProgress.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {

// Waiting on the thread between rounds paces the loop: the interface stays
// lively without spinning a core, and the loop leaves as soon as the thread ends.
constexpr std::chrono::milliseconds kPollInterval {15};

void pollOnce(dlgOperationProgress &dialog, RecordingsOperation &operation)
{
    dialog.setValue(operation.progressValue());
    dialog.setText(operation.statusText());
    if (dialog.aborted())
        operation.requestAbort();
    operation.serviceGuiCall();
    QCoreApplication::processEvents();
}

} // namespace

bool runRecordingsOperation(QWidget *parent, std::shared_ptr<RecordingsOperation> operation)
{
    dlgOperationProgress dialog(parent);
    dialog.setTitle(operation->title());
    dialog.setAbortable(operation->isAbortable());
    dialog.setRange(operation->progressMinimum(), operation->progressMaximum());
    // At once, not at the next poll: Abort may be pressed while a question
    // of the operation is open, and the answer must not outrun it.
    QObject::connect(
        &dialog, &dlgOperationProgress::abortPressed, [&operation] { operation->requestAbort(); });
    dialog.show();

    OpThread thread(operation);
    thread.start();
    do {
        pollOnce(dialog, *operation);
    } while (!thread.waitForEnd(kPollInterval));
    // Show where the operation ended before any message covers the dialog.
    pollOnce(dialog, *operation);

    const bool ok = operation->succeeded();
    if (!ok) {
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"),
            QStringLiteral("Failed to perform operation.\n\n") + operation->errorText(), QMessageBox::Ok,
            &dialog);
        box.exec();
    }
    dialog.hide();
    return ok;
}
