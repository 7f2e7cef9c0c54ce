/*
 * Drives runRecordingsOperation with ScriptedOperation, whose perform runs a body supplied by each
 * test while dlgOperationProgress is shown. ModalDriver callbacks inspect the dialog and message
 * boxes on the GUI thread and report through atomics. The body waits for those reports with
 * waitUntil, so the two threads meet in a fixed order. The tests cover progress and status
 * reaching the dialog, the abort button, calls made on the GUI thread, and a failure being shown
 * in exactly one critical box.
 */
#include "ModalDriver.h"
#include "RecordingsOperation.h"
#include "RunRecordingsOperation.h"
#include "dlgOperationProgress.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Each field tunes one override, so a test sets only what it needs before the run.
class ScriptedOperation : public RecordingsOperation {
public:
    std::function<void(RecordingsOperation &)> body;
    bool abortable = true;
    int maximum = 100;

    void perform() override { body(*this); }
    int progressMaximum() const override { return maximum; }
    QString title() const override { return QStringLiteral("Copying recordings..."); }
    bool isAbortable() const override { return abortable; }
};

/// Operation thread: waits until `condition` holds; false after ten seconds.
bool waitUntil(const std::function<bool()> &condition)
{
    // Polls every millisecond and gives up after ten seconds, so a missing report fails a test
    // instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

template <typename T>
T *child(QWidget *parent, const char *name)
{
    // findChild searches all descendants and returns null when nothing has that name.
    return parent->findChild<T *>(QLatin1String(name));
}

// The four ways a body can end, used as rows in failureIsShownOnce.
enum class Ending { Succeeds, SetsFailure, Throws, GuiCallThrows };

} // namespace

// Declaring the metatype lets Ending be used as a QTest data column.
Q_DECLARE_METATYPE(Ending)

class tst_RecordingsOperation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void progressAndStatusReachTheDialog();
    void abort_data();
    void abort();
    void guiCallReturnsTheAnswer();
    void failureIsShownOnce_data();
    void failureIsShownOnce();
};

void tst_RecordingsOperation::progressAndStatusReachTheDialog()
{
    std::atomic<int> shown {0};
    auto operation = std::make_shared<ScriptedOperation>();
    operation->maximum = 4;
    operation->body = [&shown](RecordingsOperation &self) {
        for (int step = 1; step <= 4; ++step) {
            self.setProgressValue(step);
            self.setStatusText(QStringLiteral("Recording %1").arg(step));
            // The body moves on only after the driver has seen a dialog whose label matches the
            // bar's value. A step never shown sets a failure, and the run then returns false.
            if (!waitUntil([&] { return shown == step; }))
                return self.setResult(false, QStringLiteral("the dialog never showed step %1").arg(step));
        }
    };
    QString title;
    int maximum = -1;
    ModalDriver driver([&](QWidget *modal) {
        auto *dialog = qobject_cast<dlgOperationProgress *>(modal);
        if (!dialog)
            return;
        const int value = child<QProgressBar>(dialog, "progressBar")->value();
        maximum = child<QProgressBar>(dialog, "progressBar")->maximum();
        title = child<QLabel>(dialog, "lblTitle")->text();
        if (child<QLabel>(dialog, "lblText")->text() == QStringLiteral("Recording %1").arg(value))
            shown = value;
    });

    QVERIFY(runRecordingsOperation(nullptr, operation));
    QCOMPARE(shown.load(), 4);
    QCOMPARE(title, QStringLiteral("Copying recordings..."));
    QCOMPARE(maximum, 4);
    // No modal widget may remain once the run has returned.
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_RecordingsOperation::abort_data()
{
    QTest::addColumn<bool>("abortable");
    QTest::newRow("copy-like: no abort") << false;
    QTest::newRow("e-mail-like: abortable") << true;
}

void tst_RecordingsOperation::abort()
{
    QFETCH(bool, abortable);
    std::atomic<bool> release {false};
    std::atomic<bool> sawAbort {false};
    auto operation = std::make_shared<ScriptedOperation>();
    operation->abortable = abortable;
    operation->body = [&](RecordingsOperation &self) {
        // An abortable body ends on the abort request. The other ends when release is set on the
        // driver's twentieth pass.
        waitUntil([&] { return (release && !self.isAbortable()) || self.abortRequested(); });
        sawAbort = self.abortRequested();
    };
    std::optional<bool> enabledAtStart;
    bool enabledAfterPress = true;
    bool visibleAfterEscape = false;
    int passes = 0;
    ModalDriver driver([&](QWidget *modal) {
        auto *dialog = qobject_cast<dlgOperationProgress *>(modal);
        if (!dialog)
            return;
        // An abortable operation ends through the abort; the other one is let
        // go a while after the press, time enough for a wrong abort to arrive.
        if (++passes == 20)
            release = true;
        // Only the first pass inspects and presses, so a single click is tested.
        if (enabledAtStart)
            return;
        auto *button = child<QPushButton>(dialog, "btnAbort");
        enabledAtStart = button->isEnabled();
        button->click();
        // The button is disabled after the press, and Escape leaves the dialog open, in both
        // cases.
        enabledAfterPress = button->isEnabled();
        QTest::keyClick(dialog, Qt::Key_Escape);
        visibleAfterEscape = dialog->isVisible();
    });

    // An abort is the operation's own decision, not a failure.
    QVERIFY(runRecordingsOperation(nullptr, operation));
    QVERIFY(enabledAtStart.has_value());
    QCOMPARE(*enabledAtStart, abortable);
    QVERIFY(!enabledAfterPress);
    QVERIFY(visibleAfterEscape);
    // A non-abortable operation must not see an abort request even though the button was clicked.
    QCOMPARE(sawAbort.load(), abortable);
}

void tst_RecordingsOperation::guiCallReturnsTheAnswer()
{
    std::atomic<bool> askedOnGuiThread {false};
    std::atomic<int> answer {-1};
    auto operation = std::make_shared<ScriptedOperation>();
    operation->body = [&](RecordingsOperation &self) {
        // callInGuiThread blocks the body until the lambda has run on the GUI thread and returned
        // its value.
        answer = self.callInGuiThread<int>([&] {
            askedOnGuiThread = QThread::currentThread() == qApp->thread();
            return int(QMessageBox::question(nullptr, QStringLiteral("Overwrite?"),
                QStringLiteral("The file exists. Overwrite it?"), QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Yes));
        });
    };
    bool progressShownBeneath = false;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // Checks that the progress dialog stays visible under the question box.
            for (QWidget *window : QApplication::topLevelWidgets())
                progressShownBeneath |= qobject_cast<dlgOperationProgress *>(window) && window->isVisible();
            box->button(QMessageBox::No)->click();
        }
    });

    QVERIFY(runRecordingsOperation(nullptr, operation));
    QVERIFY(askedOnGuiThread);
    QCOMPARE(answer.load(), int(QMessageBox::No));
    QVERIFY(progressShownBeneath);
}

void tst_RecordingsOperation::failureIsShownOnce_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::addColumn<QString>("reason");
    QTest::newRow("succeeds without a result") << Ending::Succeeds << QString();
    QTest::newRow("sets a failure") << Ending::SetsFailure
                                    << QStringLiteral("You need to select one or more recordings to proceed.");
    QTest::newRow("perform throws") << Ending::Throws << QStringLiteral("Disk full");
    QTest::newRow("the GUI call throws") << Ending::GuiCallThrows << QStringLiteral("No such device");
}

void tst_RecordingsOperation::failureIsShownOnce()
{
    QFETCH(Ending, ending);
    QFETCH(QString, reason);
    auto operation = std::make_shared<ScriptedOperation>();
    operation->body = [&](RecordingsOperation &self) {
        switch (ending) {
        case Ending::Succeeds:
            return;
        case Ending::SetsFailure:
            return self.setResult(false, reason);
        case Ending::Throws:
            throw std::runtime_error(reason.toStdString());
        case Ending::GuiCallThrows:
            // The lambda returns shared_ptr<void> only to give callInGuiThread a type. Its
            // exception's message must reach the error box, as the expected reason shows.
            self.callInGuiThread([&]() -> std::shared_ptr<void> { throw std::runtime_error(reason.toStdString()); });
            return;
        }
    };
    QStringList boxes;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // Every box must be critical. On failure there must be exactly one, with "Error" as
            // its title and the reason after the fixed lead text. On success there must be none.
            QCOMPARE(box->icon(), QMessageBox::Critical);
            boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });

    const bool failed = ending != Ending::Succeeds;
    QCOMPARE(runRecordingsOperation(nullptr, operation), !failed);
    if (failed)
        QCOMPARE(boxes, QStringList {QStringLiteral("Error|Failed to perform operation.\n\n") + reason});
    else
        QVERIFY(boxes.isEmpty());
}

QTEST_MAIN(tst_RecordingsOperation)
#include "tst_RecordingsOperation.moc"
