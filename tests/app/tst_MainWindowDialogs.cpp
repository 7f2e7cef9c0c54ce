// The header editor, transcription, e-mail and export as the main window
// opens them over a scanned demo folder: enabled with a selection, opened
// for the right record, and an edited record shown afresh in its row.
#include "AudioDirectoryScanner.h"
#include "CatalogMetaTypes.h"
#include "DemoFolder.h"
#include "FileManager.h"
#include "MainWindow.h"
#include "ModalDriver.h"
#include "ProgramSettings.h"
#include "RecordingsTableWidgetManager.h"
#include "StandInProgram.h"
#include "TempDir.h"
#include "TessmarApplication.h"
#include "dlgEditSignature.h"
#include "dlgExport.h"
#include "dlgTranscribeFile.h"
#include "WidgetLookup.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// Only actions with an empty object name can match, so named actions that share the same text are
// skipped. When nothing matches, qFatal ends the whole run, so callers never get a null pointer.
QAction *contextAction(MainWindow &window, const QString &text)
{
    for (QAction *action : window.findChildren<QAction *>())
        if (action->text() == text && action->objectName().isEmpty())
            return action;
    qFatal("no context action %s", qPrintable(text));
}

} // namespace

class tst_MainWindowDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void actionsFollowTheSelection();
    void headerEditorRefreshesTheRow();
    void propertiesOpensTheCurrentRecord();
    void reloadFailureIsShown();
    void transcriptReachesTheRow();
    void emailAttachesTheSelection();
    void exportOpensOverTheTable();
    void fileManagerThatDoesNotAnswerIsReported_data();
    void fileManagerThatDoesNotAnswerIsReported();

private:
    /// Selects the row of `path` (or the first row) and makes it current.
    RecordingInfoPtr selectRow(int row);

    // Holds the temporary directory for the whole run. The scripts in bin, the files they write
    // and every test's demo folder live under it.
    std::unique_ptr<testsupport::TempDir> m_dir;
    QString m_folder;
    QString m_root;
    // Counts calls to init, so each test and each data row scans a folder with a new name.
    int m_roots = 0;
    // Built afresh in init and destroyed in cleanup, so no selection, dialog or scan carries over
    // from one test to the next.
    std::unique_ptr<MainWindow> m_window;
};

void tst_MainWindowDialogs::initTestCase()
{
    // Test mode points QStandardPaths at test locations, so settings saved here stay apart from
    // the user's.
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<testsupport::TempDir>();
    m_folder = QString::fromStdString(m_dir->path().string());
    QDir().mkpath(m_folder + "/bin");
    // Putting bin first on PATH means xdg-email, xdg-open and transcriber resolve to the scripts
    // written below, not to programs on the system.
    qputenv("PATH", (m_folder + "/bin:").toUtf8() + qgetenv("PATH"));
    // Writes each argument on its own line to mail-args, which emailAttachesTheSelection reads
    // back and compares.
    writeStandInProgram(m_folder + "/bin/xdg-email", "printf '%s\\n' \"$@\" > \"" + m_folder.toUtf8() + "/mail-args\"\n");
    // Prints a fixed text, which transcriptReachesTheRow expects to find inside the record's
    // notes.
    writeStandInProgram(m_folder + "/bin/transcriber", "printf 'spoken words'\n");
    // The desktop's opener: records what it was asked to open, exits as told.
    writeStandInProgram(m_folder + "/bin/xdg-open",
        "printf '%s\\n' \"$@\" > \"" + m_folder.toUtf8() + "/open-args\"\nexit ${OPEN_EXIT:-0}\n");
    // No file manager on a session bus: the tests must not reach the desktop's.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_folder.toUtf8() + "/no-bus");
}

void tst_MainWindowDialogs::init()
{
    // Removing the settings file keeps values one test saves, such as the e-mail subject or the
    // transcribe command, from reaching the next test.
    QFile::remove(Settings::settingsFilePath());
    // A fresh folder per test: the tests change recordings.
    const QString root
        = m_folder + "/LOGGER AUDIO " + QTest::currentTestFunction() + QString::number(++m_roots);
    demo::DemoOptions options;
    options.lines = 2;
    options.days = 1;
    options.calls = 6;
    demo::generateDemoFolder(root.toStdString(), options);
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    // File mode is switched on before the folder is entered and the scan is started.
    child<QAction>(*m_window, "actFileMode")->setChecked(true);
    child<QComboBox>(*m_window, "cmbRecordingsFolder")->setEditText(root);
    QTest::mouseClick(child<QPushButton>(*m_window, "btnBeginScan"), Qt::LeftButton);
    // The three waits run in order: rows appear, the scanner stops, then two feed intervals pass
    // so rows still queued for the table can arrive before the test selects by index.
    QTRY_VERIFY(m_window->table().rowCount() > 0);
    QTRY_VERIFY(!m_window->scanner()->isScanning());
    QTest::qWait(2 * MainWindow::kTableFeedIntervalMs);
}

void tst_MainWindowDialogs::cleanup()
{
    // Destroying the window also closes any of its dialogs before the next init builds a new one.
    m_window.reset();
}

RecordingInfoPtr tst_MainWindowDialogs::selectRow(int row)
{
    QTableView *table = m_window->table().table();
    // Recordings still being written are not selectable; take the next that is.
    while (row < table->model()->rowCount() && m_window->table().recordAt(row)->inProgress)
        ++row;
    // Setting the current index as well as the selection matters, because Properties follows the
    // current record. updateUI then refreshes which actions are enabled.
    table->setCurrentIndex(table->model()->index(row, 1));
    table->selectRow(row);
    m_window->updateUI();
    return m_window->table().recordAt(row);
}

void tst_MainWindowDialogs::actionsFollowTheSelection()
{
    const QStringList names {"actShowXAVDigitalSignatureWindow", "actTranscribe", "actEmailSelectedRecordings",
        "actExportData"};
    // With no selection yet, updateUI must disable all four named actions and Properties. QVERIFY2
    // reports which name failed.
    m_window->updateUI();
    for (const QString &name : names)
        QVERIFY2(!child<QAction>(*m_window, qPrintable(name))->isEnabled(), qPrintable(name));
    QVERIFY(!contextAction(*m_window, "Properties")->isEnabled());
    selectRow(0);
    for (const QString &name : names)
        QVERIFY2(child<QAction>(*m_window, qPrintable(name))->isEnabled(), qPrintable(name));
    QVERIFY(contextAction(*m_window, "Properties")->isEnabled());
    QVERIFY(contextAction(*m_window, "Transcribe")->isEnabled());
}

void tst_MainWindowDialogs::headerEditorRefreshesTheRow()
{
    const RecordingInfoPtr record = selectRow(0);
    QString openedFor;
    // ModalDriver hands each modal widget to this callback. Only the header editor is acted on:
    // the path it shows is recorded, the notes are edited and saved.
    ModalDriver driver([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<dlgEditSignature *>(modal)) {
            openedFor = child<QLineEdit>(*dialog, "linPath")->text();
            child<QPlainTextEdit>(*dialog, "txtNotes")->setPlainText("Edited in the header editor");
            QTest::mouseClick(child<QPushButton>(*dialog, "btnSaveChanges"), Qt::LeftButton);
        }
    });
    child<QAction>(*m_window, "actShowXAVDigitalSignatureWindow")->trigger();
    QCOMPARE(openedFor, record->path);
    // The row is looked up again by path because the refreshed record need not stay in its old
    // row. The notes view is checked as well as the model.
    QTRY_COMPARE(m_window->table().recordAt(m_window->table().rowOf(record->path))->notes,
        QString("Edited in the header editor"));
    QTRY_COMPARE(child<QPlainTextEdit>(*m_window, "txtNotesView")->toPlainText(),
        QString("Edited in the header editor"));
}

void tst_MainWindowDialogs::propertiesOpensTheCurrentRecord()
{
    // Row 0 is made current first and row 2 afterwards, so the editor must open for the current
    // record, not the first one touched.
    selectRow(0);
    const RecordingInfoPtr current = selectRow(2);
    QString openedFor;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<dlgEditSignature *>(modal)) {
            openedFor = child<QLineEdit>(*dialog, "linPath")->text();
            QTest::mouseClick(child<QPushButton>(*dialog, "btnCancel"), Qt::LeftButton);
        }
    });
    contextAction(*m_window, "Properties")->trigger();
    QCOMPARE(openedFor, current->path);
}

void tst_MainWindowDialogs::reloadFailureIsShown()
{
    const RecordingInfoPtr record = selectRow(0);
    QString error;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<dlgEditSignature *>(modal)) {
            // Gone while the editor was open: nothing to re-read.
            QFile::remove(record->path);
            QTest::mouseClick(child<QPushButton>(*dialog, "btnCancel"), Qt::LeftButton);
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            error = box->windowTitle() + "|" + box->text();
            box->close();
        }
    });
    child<QAction>(*m_window, "actShowXAVDigitalSignatureWindow")->trigger();
    QCOMPARE(error, "Error|Can't reload the recording: " + record->path);
}

void tst_MainWindowDialogs::transcriptReachesTheRow()
{
    // The window runs this command for transcription, with $AUFILE in it. transcriber resolves to
    // the script on PATH.
    Settings::Transcription::saveTranscribeUtility("transcriber $AUFILE");
    const RecordingInfoPtr record = selectRow(1);
    bool started = false;
    // The driver sees the same dialog on several passes. The first pass checks the file and starts
    // transcribing. Later passes click Save once it becomes enabled, which is after the output has
    // arrived.
    ModalDriver driver([&](QWidget *modal) {
        auto *dialog = qobject_cast<dlgTranscribeFile *>(modal);
        if (!dialog)
            return;
        QPushButton *save = child<QDialogButtonBox>(*dialog, "buttonBox")->button(QDialogButtonBox::Save);
        if (!started) {
            QCOMPARE(child<QLineEdit>(*dialog, "linFileName")->text(), record->path);
            QTest::mouseClick(child<QPushButton>(*dialog, "btnTranscribe"), Qt::LeftButton);
            started = true;
        } else if (save->isEnabled()) {
            QTest::mouseClick(save, Qt::LeftButton);
        }
    });
    contextAction(*m_window, "Transcribe")->trigger();
    QVERIFY(started);
    // The transcript is appended to the notes between the tags, so endsWith passes whatever notes
    // came before it.
    QTRY_VERIFY(m_window->table().recordAt(m_window->table().rowOf(record->path))->notes.endsWith(
        "[transcription]\nspoken words\n[/transcription]"));
}

void tst_MainWindowDialogs::emailAttachesTheSelection()
{
    Settings::Email::saveMessageSubject("Recorded calls");
    const RecordingInfoPtr record = selectRow(0);
    child<QAction>(*m_window, "actEmailSelectedRecordings")->trigger();
    QFile args(m_folder + "/mail-args");
    QVERIFY(args.open(QIODevice::ReadOnly));
    // The expected text is the script's one-argument-per-line record: the subject option, then one
    // attachment per selected recording.
    QCOMPARE(
        QString::fromUtf8(args.readAll()), "--subject\nRecorded calls\n--attach\n" + record->path + "\n");
}

void tst_MainWindowDialogs::exportOpensOverTheTable()
{
    selectRow(0);
    QString title;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *dialog = qobject_cast<dlgExport *>(modal)) {
            title = dialog->windowTitle();
            QTest::mouseClick(child<QPushButton>(*dialog, "btnClose"), Qt::LeftButton);
        }
    });
    child<QAction>(*m_window, "actExportData")->trigger();
    QCOMPARE(title, QString("Export data"));
}

void tst_MainWindowDialogs::fileManagerThatDoesNotAnswerIsReported_data()
{
    // exitCode goes to the xdg-open script through OPEN_EXIT. reported says whether an Error box
    // must follow.
    QTest::addColumn<QByteArray>("exitCode");
    QTest::addColumn<bool>("reported");
    QTest::newRow("opened") << QByteArray("0") << false;
    QTest::newRow("no program for folders (exit 3)") << QByteArray("3") << true;
    QTest::newRow("the program failed (exit 4)") << QByteArray("4") << true;
}

void tst_MainWindowDialogs::fileManagerThatDoesNotAnswerIsReported()
{
    QFETCH(QByteArray, exitCode);
    QFETCH(bool, reported);
    qputenv("OPEN_EXIT", exitCode);
    // Removing the old args file keeps the previous data row's call from satisfying the comparison
    // below.
    QFile::remove(m_folder + "/open-args");
    const RecordingInfoPtr record = selectRow(0);
    const QString folder = QFileInfo(record->path).absolutePath();
    QString error;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            error = box->windowTitle() + "|" + box->text();
            box->close();
        }
    });
    child<QAction>(*m_window, "actExploreToFirstSelectedRecording")->trigger();
    const auto opened = [this] {
        QFile args(m_folder + "/open-args");
        // Returns an empty string until the script has written the file, so QTRY_COMPARE keeps
        // polling.
        return args.open(QIODevice::ReadOnly) ? QString::fromUtf8(args.readAll()) : QString();
    };
    // The opener is given the folder that contains the recording, not the recording itself.
    QTRY_COMPARE(opened(), folder + "\n");
    if (reported) {
        QTRY_COMPARE(error, "Error|No file manager answered. Can't show the file:\n\n" + record->path);
        // "Open destination folder" after a copy goes the same way.
        FileManager::openFolder(folder, m_window.get());
        QTRY_COMPARE(error, "Error|No file manager answered. Can't open the folder:\n\n" + folder);
    } else {
        // A 200 ms pause gives a late error box time to appear before its absence is checked.
        QTest::qWait(200);
        QCOMPARE(error, QString());
    }
    // When the variable is unset, the script falls back to exit 0, so later runs see a working
    // opener.
    qunsetenv("OPEN_EXIT");
}

int main(int argc, char *argv[])
{
    // The meta types are registered before the application and the tests are created.
    registerTessmarMetaTypes();
    TessmarApplication app(argc, argv);
    tst_MainWindowDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainWindowDialogs.moc"
