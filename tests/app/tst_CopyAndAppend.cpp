/*
 * Exercises the copy and append (concatenate) recording operations and their two settings dialogs,
 * driving every modal message box through a ModalDriver callback that records the box text and
 * presses a chosen button. Before each test, init gives it a fresh temporary directory holding
 * fake stock clips, an organization clip and four recordings of the same day and channel, with the
 * stored settings file deleted. records() hands those four to an operation in table order rather
 * than start order, so the tests can tell that appending sorts by start time. Each test then
 * checks the message boxes shown, the progress reached and the bytes left on disk.
 */
#include "ConcatenateRecordingsOperation.h"
#include "CopyRecordingsOperation.h"
#include "ModalDriver.h"
#include "ProgramSettings.h"
#include "RunRecordingsOperation.h"
#include "dlgAppendAndTimestampSettings.h"
#include "dlgCopyAndTimestampSettings.h"
#include "stockClips.h"
#include "xavRecording.h"

#include "AudioReference.h"
#include "TempDir.h"
#include "XavFixture.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

/// Serves every message box: remembers its text and presses `button`.
struct boxAnswerer {
    // Each handled box adds one entry, its window title and text joined by '|', so tests can
    // compare titles and texts in a single list.
    QStringList texts;
    // Button for the next box only; the callback resets it to Ok after every answer.
    QMessageBox::StandardButton button = QMessageBox::Ok;
    // Owned here, so message boxes are answered only while this object is alive; tests therefore
    // create it before the click or run that raises the box.
    std::unique_ptr<ModalDriver> driver;

    // Defaults to Ok, which suits tests where the only box expected is an error report.
    explicit boxAnswerer(QMessageBox::StandardButton first = QMessageBox::Ok)
        : button(first)
    {
        driver = std::make_unique<ModalDriver>([this](QWidget *modal) {
            // Other modal widgets, such as a progress dialog, and boxes not yet shown are left
            // alone.
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box || !box->isVisible())
                return;
            texts << box->windowTitle() + QLatin1Char('|') + box->text();
            // Falls back to Ok when the box lacks the requested button. For example, an error box
            // shown after an Abort answer gets Ok.
            QAbstractButton *target = box->button(box->button(button) ? button : QMessageBox::Ok);
            // After the first answer, plain boxes are just closed.
            button = QMessageBox::Ok;
            target->click();
        });
    }
};

// Looks up a dialog widget by its object name; Qt's findChild returns null when no child has that
// name and type.
template <typename T>
T *child(QWidget &parent, const char *name)
{
    return parent.findChild<T *>(QLatin1String(name));
}

} // namespace

// Each slot runs against the fresh directory and settings that init() prepares, so no test depends
// on files left by another.
class tst_CopyAndAppend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void appendRunsInStartOrder_data();
    void appendRunsInStartOrder();
    void appendReportsAMissingClip();
    void copyAsksBeforeOverwriting_data();
    void copyAsksBeforeOverwriting();
    void emptyListFails();
    void appendDialogReadsAndWritesItsSettings();
    void appendDialogRefusesAnEmptyOutput();
    void copyDialogReadsAndWritesItsSettings();
    void copyRefusesAnEmptyDestination();
    void appendDialogRefusesOneOfItsRecordings();
    void appendDialogAsksBeforeReplacing_data();
    void appendDialogAsksBeforeReplacing();
    void appendOperationRefusesOneOfItsRecordings();
    void appendOperationStopsOnAMissingRecording();
    void abortEndsTheAppendWithNothingWritten_data();
    void abortEndsTheAppendWithNothingWritten();
    void abortEndsTheCopyKeepingFinishedCopies();

private:
    // Builds the list in the same table order init() uses, 10:05 first, so the operations must
    // sort the recordings themselves.
    std::vector<RecordingInfoPtr> records() const;
    // Joins a file name onto the temporary directory. An empty name gives the directory path
    // itself.
    QString path(const char *name) const { return QString::fromStdString((m_dir->path() / name).string()); }

    // Recreated by every init(), so each test works in an empty directory of its own.
    std::unique_ptr<testsupport::TempDir> m_dir;
    // Clip folder and organization file used by the operations. The organization file stays empty
    // unless a test sets it.
    TimestampAudio m_audio;
};

void tst_CopyAndAppend::initTestCase()
{
    // Points QStandardPaths at test locations once, before any test, so settings written here stay
    // apart from the user's own.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_CopyAndAppend::init()
{
    // Starts each test without stored settings, so the dialogs begin from their defaults unless a
    // test saves values first.
    QFile::remove(Settings::settingsFilePath());
    m_dir = std::make_unique<testsupport::TempDir>();
    // The append tests need these clips. One test deletes a clip to check how a missing file is
    // reported.
    testsupport::writeFakeStockClips(m_dir->path() / "clips", stockClips::all());
    testsupport::XavFixture().plain().audio(testsupport::fakeClipAudio("org")).writeTo(m_dir->path() / "org.au");
    // No organization file, so announcements are only added in rows that set one.
    m_audio = {path("clips"), QString()};
    // Chosen in the table's order 10:05, 09:00, 09:30, 11:00.
    int i = 0;
    // Each recording gets a distinct audio pattern (1 to 4) in file-write order, so their contents
    // differ from one another.
    for (const char *time : {"100500", "090000", "093000", "110000"}) {
        testsupport::XavFixture()
            .value("DATE", "20210305")
            .value("TIME", time)
            .value("CHANNEL", "Line1")
            .audio(testsupport::audioPattern(300, unsigned(++i)))
            .writeTo(m_dir->path() / (std::string(time) + ".au"));
    }
}

std::vector<RecordingInfoPtr> tst_CopyAndAppend::records() const
{
    // Reads the header of each file as it is now. A test that deletes a file after calling this
    // still holds its entry.
    std::vector<RecordingInfoPtr> list;
    for (const char *time : {"100500", "090000", "093000", "110000"}) {
        const std::string p = (m_dir->path() / (std::string(time) + ".au")).string();
        xavRecording recording(p);
        list.push_back(std::make_shared<const RecordingInfo>(p, recording, Never));
    }
    return list;
}

void tst_CopyAndAppend::appendRunsInStartOrder_data()
{
    // Every row expects progressMaximum 8. The progress column holds the value expected after the
    // run, which the organization rows take above that maximum.
    QTest::addColumn<bool>("equalize");
    QTest::addColumn<bool>("organization");
    QTest::addColumn<int>("progress");
    QTest::newRow("plain") << false << false << 8;
    QTest::newRow("equalizing") << true << false << 8;
    // The announcement is reported as one more appending step.
    QTest::newRow("organization") << false << true << 10;
    // Expected final progress for both options together, as the operation reports it: 9, one less
    // than the organization row.
    QTest::newRow("organizationEqualizing") << true << true << 9;
}

void tst_CopyAndAppend::appendRunsInStartOrder()
{
    QFETCH(bool, equalize);
    QFETCH(bool, organization);
    QFETCH(int, progress);
    if (organization)
        m_audio.organizationFile = path("org.au");
    boxAnswerer boxes;
    // Appends all four recordings to a new file, with equalizing taken from the row.
    AppendSettings settings {path("all.au"), equalize, false, 1, 1};
    auto operation = std::make_shared<ConcatenateRecordingsOperation>(records(), settings, m_audio);
    // The maximum is fixed before the run and does not depend on the options.
    QCOMPARE(operation->progressMaximum(), 8);

    QVERIFY(runRecordingsOperation(nullptr, operation));

    QVERIFY(boxes.texts.isEmpty());
    QCOMPARE(operation->progressValue(), progress);
    xavRecording out(path("all.au").toStdString());
    // The output notes list the start times in order 09:00, 09:30, 10:05, 11:00 even though
    // records() passes 10:05 first, which shows the operation sorts by start time.
    QCOMPARE(QString::fromStdString(out.user.notes.get()),
        QStringLiteral("2021/03/05 09:00:00\r\n\r\n2021/03/05 09:30:00\r\n\r\n"
                       "2021/03/05 10:05:00\r\n\r\n2021/03/05 11:00:00\r\n\r\n"));
    QVERIFY(operation->statusText().startsWith(QStringLiteral("Appending ")));
    // After the run the status still names the last recording appended, the one that starts at
    // 11:00.
    QVERIFY(operation->statusText().endsWith(QStringLiteral("110000.au...")));
}

void tst_CopyAndAppend::appendReportsAMissingClip()
{
    // Deleting one stock clip makes the append fail partway through, with that clip reported as
    // missing.
    const QString clip = path("clips") + QStringLiteral("/2000_.au");
    QFile::remove(clip);
    boxAnswerer boxes;
    AppendSettings settings {path("all.au"), false, false, 1, 0};
    QVERIFY(!runRecordingsOperation(
        nullptr, std::make_shared<ConcatenateRecordingsOperation>(records(), settings, m_audio)));
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("Error|Failed to perform operation.\n\nFile not found:\n") + clip});
    // A failed append leaves neither the output file nor a file with the ~xav suffix behind.
    QVERIFY(!QFile::exists(path("all.au")));
    QVERIFY(!QFile::exists(path("all.au~xav")));
}

void tst_CopyAndAppend::copyAsksBeforeOverwriting_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("overwritten");
    // Yes lets the copy replace the planted file and the run succeeds.
    QTest::newRow("yes") << int(QMessageBox::Yes) << QString() << true;
    // NoToAll keeps the planted file and the run still succeeds.
    QTest::newRow("noToAll") << int(QMessageBox::NoToAll) << QString() << false;
    // The recording before the question was copied; the summary says so.
    QTest::newRow("abort") << int(QMessageBox::Abort)
                           << QStringLiteral("Aborted by user\n\n1 of 4 recordings were copied to ") << false;
}

void tst_CopyAndAppend::copyAsksBeforeOverwriting()
{
    QFETCH(int, answer);
    QFETCH(QString, error);
    QFETCH(bool, overwritten);
    fs::create_directory(m_dir->path() / "out");
    // Planted at the name the copy gives the 09:00 recording, time_date_channel, so copying that
    // recording raises the overwrite question.
    const QString planted = path("out") + QStringLiteral("/090000_20210305_Line1.au");
    // Audio pattern 0x42 differs from the recording's own, so a byte comparison shows whether the
    // file was replaced.
    testsupport::XavFixture().audio(300, 0x42).writeTo(planted.toStdString());
    const auto before = testsupport::readFileBytes(planted.toStdString());
    // The row's answer goes only to the first box, the overwrite question. A later error box is
    // closed with Ok.
    boxAnswerer boxes {QMessageBox::StandardButton(answer)};
    auto operation = std::make_shared<CopyRecordingsOperation>(records(), CopySettings {path("out"), false, false}, m_audio);

    // The run succeeds exactly when the row expects no error summary.
    QCOMPARE(runRecordingsOperation(nullptr, operation), error.isEmpty());

    QVERIFY(!boxes.texts.isEmpty());
    QCOMPARE(boxes.texts.first(), QStringLiteral("File already exists|") + planted + " already exists.\n\nOverwrite?");
    if (!error.isEmpty())
        QVERIFY2(
            boxes.texts.last().startsWith(QStringLiteral("Error|Failed to perform operation.\n\n") + error),
            qPrintable(boxes.texts.last()));
    QCOMPARE(testsupport::readFileBytes(planted.toStdString()) != before, overwritten);
    // The recording before the question was copied in any case.
    QVERIFY(QFile::exists(path("out") + QStringLiteral("/100500_20210305_Line1.au")));
}

void tst_CopyAndAppend::emptyListFails()
{
    boxAnswerer boxes;
    // An empty selection is refused by both operations with the same message, before any file is
    // touched.
    QVERIFY(!runRecordingsOperation(nullptr, std::make_shared<CopyRecordingsOperation>(
        std::vector<RecordingInfoPtr> {}, CopySettings {path("out"), false, false}, m_audio)));
    QVERIFY(!runRecordingsOperation(nullptr, std::make_shared<ConcatenateRecordingsOperation>(
        std::vector<RecordingInfoPtr> {}, AppendSettings {path("all.au")}, m_audio)));
    const QString text
        = QStringLiteral("Error|Failed to perform operation.\n\nYou need to select one or more recordings to proceed.");
    QCOMPARE(boxes.texts, (QStringList {text, text}));
}

void tst_CopyAndAppend::appendDialogReadsAndWritesItsSettings()
{
    // A stored value that matches no choice leaves all three timestamp buttons unchecked. After OK
    // it reads back as 0 and is saved as "none".
    Settings::Append::saveCallsToTimestamp(QStringLiteral("bogus"));
    Settings::Append::saveAddEndOfRecordingTo(QStringLiteral("last"));
    Settings::Append::saveEqualizeVolume(true);
    Settings::Append::saveOpenDestination(false);
    dlgAppendAndTimestampSettings dialog;
    for (const char *name : {"radTimestampNone", "radTimestampFirst", "radTimestampAll"})
        QVERIFY(!child<QRadioButton>(dialog, name)->isChecked());
    QVERIFY(child<QRadioButton>(dialog, "radEndOfLast")->isChecked());
    QVERIFY(!dialog.openDestination());
    child<QLineEdit>(dialog, "linOutputFile")->setText(path("all.au"));
    // Clicking OK both accepts the dialog and writes its current values back to the settings.
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const AppendSettings s = dialog.settings();
    QCOMPARE(s.callsToTimestamp, 0);
    QCOMPARE(s.endOfRecordingTo, 1);
    QVERIFY(s.equalizeVolume);
    QCOMPARE(Settings::Append::readCallsToTimestamp(), QStringLiteral("none"));
    QCOMPARE(Settings::Append::readOutputFile(), path("all.au"));
}

void tst_CopyAndAppend::appendDialogRefusesAnEmptyOutput()
{
    dlgAppendAndTimestampSettings dialog;
    // Shown so the later isVisible check can show that the error kept the dialog open.
    dialog.show();
    child<QLineEdit>(dialog, "linOutputFile")->clear();
    boxAnswerer boxes;
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("Error|You must specify a correct output file name.")});
    // The dialog stays open for correction instead of being accepted.
    QVERIFY(dialog.isVisible());
}

void tst_CopyAndAppend::copyDialogReadsAndWritesItsSettings()
{
    Settings::Copy::saveOutputFile(QStringLiteral("/srv/out"));
    Settings::Copy::saveConvertToWav(true);
    dlgCopyAndTimestampSettings dialog;
    // With the settings file removed in init(), addTimestamps defaults to off and openDestination
    // to on, while the two saved values are read back.
    QCOMPARE(dialog.settings().destinationFolder, QStringLiteral("/srv/out"));
    QVERIFY(dialog.settings().convertToWav);
    QVERIFY(!dialog.settings().addTimestamps);
    QVERIFY(dialog.openDestination());
    child<QCheckBox>(dialog, "chkAddTimestamps")->setChecked(true);
    child<QCheckBox>(dialog, "chkOpenDestination")->setChecked(false);
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Both check box changes reached the stored settings only through the OK click.
    QVERIFY(Settings::Copy::readAddTimestamps());
    QVERIFY(!Settings::Copy::readOpenDestination());
}

void tst_CopyAndAppend::copyRefusesAnEmptyDestination()
{
    // A folder of spaces alone counts as empty to the dialog.
    Settings::Copy::saveOutputFile(QStringLiteral("  "));
    dlgCopyAndTimestampSettings dialog;
    dialog.show();
    boxAnswerer boxes;
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(boxes.texts, QStringList {QStringLiteral("Error|You must specify a destination folder.")});
    QVERIFY(dialog.isVisible());

    // The operation refuses it too, rather than copying into the working directory.
    boxes.texts.clear();
    const QString bareName = QStringLiteral("100500_20210305_Line1.au");
    QVERIFY(!runRecordingsOperation(nullptr,
        std::make_shared<CopyRecordingsOperation>(records(), CopySettings {QString(), false, false}, m_audio)));
    QCOMPARE(boxes.texts,
        QStringList {
            QStringLiteral("Error|Failed to perform operation.\n\nYou must specify a destination folder.")});
    // Relative to the working directory, the place a copy into an empty folder would have landed.
    QVERIFY(!QFile::exists(bareName));
}

void tst_CopyAndAppend::appendDialogRefusesOneOfItsRecordings()
{
    // Checks an output that names an input directly and one reached through a symlink; both must
    // be refused.
    fs::create_symlink(m_dir->path() / "090000.au", m_dir->path() / "link.au");
    for (const char *name : {"090000.au", "link.au"}) {
        // A fresh dialog and answerer for each name, so each iteration sees exactly one box.
        dlgAppendAndTimestampSettings dialog;
        dialog.setRecordings(records());
        dialog.show();
        child<QLineEdit>(dialog, "linOutputFile")->setText(path(name));
        boxAnswerer boxes;
        child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts[0].startsWith(QStringLiteral("Error|The output file ") + path(name)),
            qPrintable(boxes.texts[0]));
        QVERIFY(dialog.isVisible());
        // Refused without being accepted: the result stays Rejected and the dialog remains
        // visible.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
}

void tst_CopyAndAppend::appendDialogAsksBeforeReplacing_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("no") << int(QMessageBox::No);
}

void tst_CopyAndAppend::appendDialogAsksBeforeReplacing()
{
    QFETCH(int, answer);
    // An existing file that is not among the recordings, so the dialog only asks before replacing
    // it.
    testsupport::XavFixture().audio(30, 0x42).writeTo(m_dir->path() / "old.au");
    dlgAppendAndTimestampSettings dialog;
    dialog.setRecordings(records());
    dialog.show();
    child<QLineEdit>(dialog, "linOutputFile")->setText(path("old.au"));
    boxAnswerer boxes {QMessageBox::StandardButton(answer)};
    child<QDialogButtonBox>(dialog, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(boxes.texts,
        QStringList {QStringLiteral("File already exists|") + path("old.au") + " already exists.\n\nOverwrite?"});
    const bool yes = answer == QMessageBox::Yes;
    // Yes accepts and closes the dialog; No rejects it but leaves it open.
    QCOMPARE(dialog.result(), int(yes ? QDialog::Accepted : QDialog::Rejected));
    QCOMPARE(dialog.isVisible(), !yes);
}

void tst_CopyAndAppend::appendOperationRefusesOneOfItsRecordings()
{
    const auto before = testsupport::readFileBytes(path("090000.au").toStdString());
    boxAnswerer boxes;
    // Uses an input recording as the output, passed straight to the operation without the dialog's
    // check.
    AppendSettings settings {path("090000.au"), false, false, 1, 0};
    QVERIFY(!runRecordingsOperation(
        nullptr, std::make_shared<ConcatenateRecordingsOperation>(records(), settings, m_audio)));
    QCOMPARE(boxes.texts.size(), 1);
    QVERIFY2(boxes.texts[0].contains(QStringLiteral("one of the recordings")), qPrintable(boxes.texts[0]));
    // The refused recording is left byte for byte as it was.
    QCOMPARE(testsupport::readFileBytes(path("090000.au").toStdString()), before);
}

void tst_CopyAndAppend::appendOperationStopsOnAMissingRecording()
{
    testsupport::XavFixture().audio(30, 0x42).writeTo(m_dir->path() / "old.au");
    const auto before = testsupport::readFileBytes(path("old.au").toStdString());
    // Taken before the deletion, so the list still holds an entry for the 11:00 recording whose
    // file is gone.
    const std::vector<RecordingInfoPtr> list = records();
    QFile::remove(path("110000.au"));
    boxAnswerer boxes;
    AppendSettings settings {path("old.au"), false, false, 0, 0};
    auto operation = std::make_shared<ConcatenateRecordingsOperation>(list, settings, m_audio);
    QVERIFY(!runRecordingsOperation(nullptr, operation));
    QCOMPARE(boxes.texts,
        QStringList {
            QStringLiteral("Error|Failed to perform operation.\n\nFile not found:\n") + path("110000.au")});
    // Stopped before the first step: nothing was appended, let alone moved.
    QCOMPARE(operation->progressValue(), 0);
    // The existing output file is left untouched.
    QCOMPARE(testsupport::readFileBytes(path("old.au").toStdString()), before);
}

void tst_CopyAndAppend::abortEndsTheAppendWithNothingWritten_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("new") << false;
    QTest::newRow("existing") << true;
}

void tst_CopyAndAppend::abortEndsTheAppendWithNothingWritten()
{
    QFETCH(bool, existing);
    if (existing)
        testsupport::XavFixture().audio(30, 0x42).writeTo(m_dir->path() / "all.au");
    const auto before
        = existing ? testsupport::readFileBytes(path("all.au").toStdString()) : std::vector<std::uint8_t> {};
    auto operation = std::make_shared<ConcatenateRecordingsOperation>(
        records(), AppendSettings {path("all.au"), false, false, 1, 0}, m_audio);
    QVERIFY(operation->isAbortable());
    // Pressed before the work began: it stops at its first interruption point.
    operation->requestAbort();
    boxAnswerer boxes;
    QVERIFY(!runRecordingsOperation(nullptr, operation));
    const QString outcome
        = existing ? QStringLiteral(" was left as it was.") : QStringLiteral(" was not created.");
    QCOMPARE(boxes.texts,
        QStringList {
            QStringLiteral("Error|Failed to perform operation.\n\nAborted by user\n\nNothing was written; ")
            + path("all.au") + outcome});
    QCOMPARE(QFile::exists(path("all.au")), existing);
    if (existing)
        QCOMPARE(testsupport::readFileBytes(path("all.au").toStdString()), before);
    // No file with the ~xav suffix is left in the test directory after the abort.
    QCOMPARE(QDir(path("")).entryList({QStringLiteral("*~xav")}, QDir::Files), QStringList());
}

void tst_CopyAndAppend::abortEndsTheCopyKeepingFinishedCopies()
{
    fs::create_directory(m_dir->path() / "out");
    const QString planted = path("out") + QStringLiteral("/090000_20210305_Line1.au");
    testsupport::XavFixture().audio(300, 0x42).writeTo(planted.toStdString());
    const auto before = testsupport::readFileBytes(planted.toStdString());
    auto operation = std::make_shared<CopyRecordingsOperation>(
        records(), CopySettings {path("out"), false, false}, m_audio);
    // Needs its own driver, not boxAnswerer, because it must click Abort on the progress dialog
    // before answering the question.
    QVERIFY(operation->isAbortable());
    // While the question about the second recording is open, the user presses
    // Abort on the progress dialog, then Yes: the copy that Yes starts is dropped.
    QStringList texts;
    ModalDriver driver([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box || !box->isVisible())
            return;
        texts << box->text();
        // Only the overwrite question has YesToAll. The progress dialog that parents it is where
        // the Abort button sits.
        if (box->button(QMessageBox::YesToAll)) {
            auto *progress = qobject_cast<QDialog *>(box->parentWidget());
            QVERIFY(progress);
            auto *abort = progress->findChild<QPushButton *>(QStringLiteral("btnAbort"));
            QVERIFY(abort && abort->isEnabled());
            abort->click();
            box->button(QMessageBox::Yes)->click();
            return;
        }
        // Any other box, here the final error report, is closed with Ok.
        box->button(QMessageBox::Ok)->click();
    });

    QVERIFY(!runRecordingsOperation(nullptr, operation));

    // Two boxes: the overwrite question, then the error summary. Only box texts are kept, without
    // titles.
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts[1],
        QStringLiteral("Failed to perform operation.\n\nAborted by user\n\n1 of 4 recordings were copied to ")
            + path("out") + QStringLiteral(".\nThe copy being written to ") + planted
            + QStringLiteral(" was discarded."));
    // Only the 10:05 copy, made before the question, and the planted file remain; the 09:00 copy
    // that Yes started left nothing.
    QCOMPARE(QDir(path("out")).entryList(QDir::Files),
        (QStringList {
            QStringLiteral("090000_20210305_Line1.au"), QStringLiteral("100500_20210305_Line1.au")}));
    // The planted file keeps its original bytes even though Yes was answered.
    QCOMPARE(testsupport::readFileBytes(planted.toStdString()), before);
}

QTEST_MAIN(tst_CopyAndAppend)
#include "tst_CopyAndAppend.moc"
