// The header editor over fixture recordings: what it shows, what it saves,
// "Assure contents are unchanged", the audio integrity line, a violated
// header that cannot be saved, and a recording deleted while it is edited.
#include "ProgramSettings.h"
#include "TempDir.h"
#include "XavFixture.h"
#include "dlgEditSignature.h"
#include "xavRecording.h"
#include "WidgetLookup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <memory>

namespace {

using testsupport::XavFixture;

XavFixture loggerFile()
{
    XavFixture f;
    f.value("SIG", "XAV1.1")
        .value("CHANNEL", "Line 7")
        .value("DATE", "20231231")
        .value("TIME", "140509")
        .value("HOST", "host1")
        .value("HOSTDES", "front desk")
        .value("CODEC", "TP3054")
        .value("ALC", "-3.5")
        .value("ESF", "AMI")
        .value("RES", "16")
        .value("FRAMING", "ESF")
        .value("SWITCH", "Manual")
        .value("MODDATE", "1700000000")
        .value("DIR", "in")
        .value("NUMBER", "5551234")
        .value("TIMEOUT", "30")
        .value("MODEL", "M1")
        .value("SERIAL", "S123")
        .value("PHYSCHN", "12")
        .audio(testsupport::audioPattern(4000));
    return f;
}

// Start is set to the same day and time as the fixture's DATE and TIME fields, so the dialog's
// date and time lines agree with both.
RecordingInfoPtr recordFor(const QString &path)
{
    auto record = std::make_shared<RecordingInfo>();
    record->path = path;
    record->start = QDateTime(QDate(2023, 12, 31), QTime(14, 5, 9));
    return record;
}

/// Presses OK on the next message box and remembers its title and text.
class MessageBoxCatcher : public QObject {
public:
    // Every 10 ms the timer checks for a modal widget. A box shown with exec() from inside a click
    // runs its own event loop, and the timer fires there too, so the box is recorded as
    // "title|text" and accepted, and the click can return. Each box seen overwrites the stored
    // text, so seen() holds the last one. Polling goes on until the catcher is destroyed.
    MessageBoxCatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                m_seen = box->windowTitle() + "|" + box->text();
                box->accept();
            }
        });
        m_timer.start(10);
    }
    QString seen() const { return m_seen; }

private:
    // The timer is owned by the catcher and stops with it, so the catcher must be created before
    // the click that raises the box and must outlive it.
    QTimer m_timer;
    QString m_seen;
};

} // namespace

class tst_EditSignature : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void showsTheHeader();
    void savesTheCallDetails();
    void assureRestoresTheStoredValues();
    void integrityLine_data();
    void integrityLine();
    void violatedHeaderIsNotSaved();
    void goneRecordingIsNotCreated();

private:
    std::unique_ptr<testsupport::TempDir> m_dir;
    QString m_path;
};

// Test mode sends QStandardPaths lookups to test locations, so settings written here stay out of
// the user's own. One temporary folder and one recording path serve every test.
void tst_EditSignature::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<testsupport::TempDir>();
    m_path = QString::fromStdString((m_dir->path() / "rec.au").string());
}

// The fixture is rewritten before each test, so edits from an earlier test never carry over.
// Neither does the file deleted in goneRecordingIsNotCreated.
void tst_EditSignature::init()
{
    loggerFile().writeTo(m_path.toStdString());
}

void tst_EditSignature::showsTheHeader()
{
    {
        // The CID name, DTMF and notes are written through the recording API and flushed, and the
        // block ends the object before the file is read again. The notes hold a newline and quotes
        // to show that both come back unchanged.
        xavRecording recording(m_path.toStdString());
        recording.decoding.cidName.set("ACME, Inc.");
        recording.decoding.incomingDTMF.set("42#");
        recording.user.notes.set("first line\nsecond \"quoted\" line");
        recording.file.flush();
    }
    // The last-modified time is read back from the file after the flush, so the expected text
    // follows whatever the write stored. It is then rebuilt as a QDateTime so it can be formatted
    // the same way as the dialog in both 12- and 24-hour modes.
    const CVEKDateTime modified = xavRecording(m_path.toStdString()).file.lastModified.get();
    const QDateTime modifiedAt(
        QDate(modified.year(), modified.month(), modified.day()), QTime(modified.hour(), modified.minute(), modified.second()));

    // With false as the third argument, times are shown in 12-hour form ("02:05:09 PM"). With
    // true, as below, they show as "14:05:09".
    dlgEditSignature dialog(nullptr, recordFor(m_path), false);
    QCOMPARE(dialog.windowTitle(), QString("Edit XAV recording signature"));
    const auto text = [&dialog](const char *name) { return child<QLineEdit>(dialog, name)->text(); };
    // linCID is expected empty because neither the fixture nor the block above sets an incoming
    // CID.
    const QList<std::pair<const char *, QString>> expected {
        {"linPath", m_path}, {"linDate", "12/31/2023"}, {"linTime", "02:05:09 PM"}, {"linSignature", "XAV1.1"},
        {"linComputerName", "host1"}, {"linComputerDescription", "front desk"}, {"linChannelNumber", "12"},
        {"linChannelName", "Line 7"}, {"linCodec", "TP3054"}, {"linALC", "-3.5"}, {"linESF", "AMI"},
        {"linFraming", "ESF"}, {"linResolution", "16"}, {"linSwitch", "Manual"}, {"linTimeout", "30"},
        {"linLoggerModel", "M1"}, {"linSerialNumber", "S123"},
        {"linLastModified", modifiedAt.toString("MM/dd/yyyy hh:mm:ss AP")},
        {"linCIDName", "ACME, Inc."}, {"linCID", ""}, {"linDTMF", "42#"}, {"linPhoneNumber", "5551234"}};
    for (const auto &[name, value] : expected)
        QCOMPARE(text(name), value);
    // The path, signature and last-modified lines are read-only but stay enabled, while the CID
    // name line is editable.
    for (const char *name : {"linPath", "linSignature", "linLastModified"}) {
        QVERIFY(child<QLineEdit>(dialog, name)->isReadOnly());
        QVERIFY(child<QLineEdit>(dialog, name)->isEnabled());
    }
    QVERIFY(!child<QLineEdit>(dialog, "linCIDName")->isReadOnly());
    // Each box is checked where its field holds a value. Name and DTMF were set above; the CID was
    // not.
    QVERIFY(child<QCheckBox>(dialog, "chkCIDName")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "chkCID")->isChecked());
    QVERIFY(child<QCheckBox>(dialog, "chkDTMF")->isChecked());
    // The fixture's DIR value "in" is shown upper-case.
    QCOMPARE(child<QComboBox>(dialog, "cmbDirection")->currentText(), QString("IN"));
    QCOMPARE(child<QPlainTextEdit>(dialog, "txtNotes")->toPlainText(), QString("first line\nsecond \"quoted\" line"));

    dlgEditSignature hours24(nullptr, recordFor(m_path), true);
    QCOMPARE(child<QLineEdit>(hours24, "linTime")->text(), QString("14:05:09"));
    QCOMPARE(child<QLineEdit>(hours24, "linLastModified")->text(), modifiedAt.toString("MM/dd/yyyy HH:mm:ss"));
}

void tst_EditSignature::savesTheCallDetails()
{
    // The notes mix quotes, a newline, a comma, brackets, non-ASCII characters and a literal
    // backslash-n. The round trip shows that none of them is altered on the way to the file and
    // back.
    const QString notes = "Call back \"soon\"\nline two, with comma\n[tag] ünïcode € \\n";
    {
        dlgEditSignature dialog(nullptr, recordFor(m_path), true);
        // The fresh fixture has no CID name, so its box starts unchecked in this test.
        QVERIFY(!child<QCheckBox>(dialog, "chkCIDName")->isChecked());
        child<QCheckBox>(dialog, "chkCIDName")->setChecked(true);
        child<QLineEdit>(dialog, "linCIDName")->setText("O'Brien \"Pat\"");
        child<QLineEdit>(dialog, "linCID")->setText("2125550199");
        child<QLineEdit>(dialog, "linDTMF")->setText("123#"); // saved though its box stays unchecked
        child<QLineEdit>(dialog, "linPhoneNumber")->setText("(212) 555-0199");
        // Index 2 is stored as outgoing (checked below). Index 0 is "not set" and index 1 is IN
        // (see assureRestoresTheStoredValues).
        child<QComboBox>(dialog, "cmbDirection")->setCurrentIndex(2);
        child<QPlainTextEdit>(dialog, "txtNotes")->setPlainText(notes);
        child<QPlainTextEdit>(dialog, "txtAddressLookup")->setPlainText("1 Main St\nSpringfield");
        QTest::mouseClick(child<QPushButton>(dialog, "btnSaveChanges"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    {
        // The file is reopened so the checks cover what was written, not what the dialog still
        // holds.
        xavRecording recording(m_path.toStdString());
        QCOMPARE(QString::fromStdString(recording.decoding.cidName.get()), QString("O'Brien \"Pat\""));
        QCOMPARE(QString::fromStdString(recording.decoding.incomingCID.get()), QString("2125550199"));
        QCOMPARE(QString::fromStdString(recording.decoding.incomingDTMF.get()), QString("123#"));
        QCOMPARE(QString::fromStdString(recording.decoding.number.get()), QString("(212) 555-0199"));
        QVERIFY(recording.decoding.direction.get() == std::optional<direction_t>(outgoing));
        // cidDecoded is set while dtmfDecoded stays clear. So storing DTMF text alone does not
        // mark DTMF as decoded.
        QVERIFY(recording.internals.cidDecoded.get());
        QVERIFY(!recording.internals.dtmfDecoded.get());
        QCOMPARE(QString::fromStdString(recording.user.notes.get()), notes);
        QCOMPARE(QString::fromStdString(recording.addressLookup.address.get()), QString("1 Main St\nSpringfield"));
    }
    // Unchecking the name clears it; "not set" clears the direction.
    {
        // The second session starts from what the first one saved, as the notes shown back prove.
        dlgEditSignature dialog(nullptr, recordFor(m_path), true);
        QCOMPARE(child<QPlainTextEdit>(dialog, "txtNotes")->toPlainText(), notes);
        child<QCheckBox>(dialog, "chkCIDName")->setChecked(false);
        child<QComboBox>(dialog, "cmbDirection")->setCurrentIndex(0);
        QTest::mouseClick(child<QPushButton>(dialog, "btnSaveChanges"), Qt::LeftButton);
    }
    xavRecording recording(m_path.toStdString());
    // An unchecked name box stores an empty name rather than keeping the old text.
    QCOMPARE(recording.decoding.cidName.get(), std::string());
    QVERIFY(!recording.decoding.direction.get());
    QVERIFY(recording.internals.cidDecoded.get()); // the caller ID is still checked
}

void tst_EditSignature::assureRestoresTheStoredValues()
{
    // A byte copy is taken before the dialog opens. It is compared at the end to show that neither
    // Assure nor Cancel writes anything.
    const auto before = testsupport::readFileBytes(m_path.toStdString());
    {
        dlgEditSignature dialog(nullptr, recordFor(m_path), true);
        auto *notes = child<QPlainTextEdit>(dialog, "txtNotes");
        notes->setPlainText("typed, not saved");
        child<QComboBox>(dialog, "cmbDirection")->setCurrentIndex(2);
        // Assure reloads the stored values into the form. The notes go back to empty because the
        // fixture has none, and the direction goes back to index 1 from the fixture's "in".
        QTest::mouseClick(child<QPushButton>(dialog, "btnAssureContentsAreUnchanged"), Qt::LeftButton);
        QCOMPARE(notes->toPlainText(), QString());
        QCOMPARE(child<QComboBox>(dialog, "cmbDirection")->currentIndex(), 1);
        QTest::mouseClick(child<QPushButton>(dialog, "btnCancel"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }
    QVERIFY(testsupport::readFileBytes(m_path.toStdString()) == before);
}

void tst_EditSignature::integrityLine_data()
{
    // "seal" marks the recording as unchanged before the dialog opens. "tamper" then overwrites
    // one byte of the sealed file.
    QTest::addColumn<bool>("seal");
    QTest::addColumn<bool>("tamper");
    QTest::addColumn<QString>("expected");
    QTest::newRow("sealed") << true << false << "unchanged since sealed";
    QTest::newRow("tampered") << true << true << "changed since sealed";
    QTest::newRow("unsealed") << false << false << "not sealed";
}

void tst_EditSignature::integrityLine()
{
    QFETCH(bool, seal);
    QFETCH(bool, tamper);
    QFETCH(QString, expected);
    if (seal) {
        xavRecording recording(m_path.toStdString());
        recording.integrity.unchanged.set(true);
        recording.file.flush();
    }
    if (tamper) {
        // Opening with in|out keeps the existing contents, with no truncation, so only the one
        // byte written differs from the sealed file.
        std::fstream file(m_path.toStdString(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(16384 + 1000);
        file.put('\x55');
    }
    dlgEditSignature dialog(nullptr, recordFor(m_path), true);
    auto *line = child<QLineEdit>(dialog, "linIntegrity");
    QVERIFY(line->isReadOnly());
    // QTRY_COMPARE retries for a while, so the line may be filled in after construction by a later
    // event; a single compare would not allow for that.
    QTRY_COMPARE(line->text(), expected);
}

void tst_EditSignature::violatedHeaderIsNotSaved()
{
    // The fixture is written with the ALC entry under a different label, a header the save
    // refuses. The bytes taken next show that nothing is written.
    loggerFile().label("ALC", "alc").writeTo(m_path.toStdString());
    const auto before = testsupport::readFileBytes(m_path.toStdString());
    MessageBoxCatcher catcher;
    dlgEditSignature dialog(nullptr, recordFor(m_path), true);
    child<QPlainTextEdit>(dialog, "txtNotes")->setPlainText("changed");
    QTest::mouseClick(child<QPushButton>(dialog, "btnSaveChanges"), Qt::LeftButton);
    // The catcher saw and accepted the error box. The dialog still ends Accepted, and the file is
    // byte-for-byte the same.
    QCOMPARE(catcher.seen(), QString("Error|Can't apply changes!"));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(testsupport::readFileBytes(m_path.toStdString()) == before);
}

void tst_EditSignature::goneRecordingIsNotCreated()
{
    // The catcher is created first, so its timer is already running when the error box appears.
    MessageBoxCatcher catcher;
    dlgEditSignature dialog(nullptr, recordFor(m_path), true);
    // The dialog is shown so that isVisible can tell whether a failed save closed it.
    dialog.show();
    auto *notes = child<QPlainTextEdit>(dialog, "txtNotes");
    notes->setPlainText("typed before the logger deleted the file");
    // The file is removed between typing and saving.
    QVERIFY(QFile::remove(m_path));
    QTest::mouseClick(child<QPushButton>(dialog, "btnSaveChanges"), Qt::LeftButton);
    QCOMPARE(catcher.seen(), "Error|Can't apply changes!\n\nThe recording no longer exists: " + m_path);
    // Saving over a removed path does not create the file again.
    QVERIFY(!QFile::exists(m_path));
    // The dialog stays with the user's edits.
    QVERIFY(dialog.isVisible());
    // The result stays Rejected because nothing accepted the dialog, and the typed notes are kept.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(notes->toPlainText(), QString("typed before the logger deleted the file"));
    // A second click meets the same error, which the catcher accepts again, and still creates no
    // file.
    QTest::mouseClick(child<QPushButton>(dialog, "btnSaveChanges"), Qt::LeftButton);
    QVERIFY(!QFile::exists(m_path));

    // Opened for a file that is already gone: refused before anything is shown.
    QVERIFY_THROWS_EXCEPTION(
        baseRecording::recordingGone, dlgEditSignature(nullptr, recordFor(m_path), true));
    // The constructor throws recordingGone for a missing file and, as checked here, does not
    // create it either.
    QVERIFY(!QFile::exists(m_path));
}

QTEST_MAIN(tst_EditSignature)
#include "tst_EditSignature.moc"
