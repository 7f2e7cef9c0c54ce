// The call analysis dialog over recordings made in the test: a caller-ID
// burst, DTMF digits and a call without either, each with stored values
// that the findings change or that nothing found must keep; the rows as
// results arrive, compared with the files rather than the table's records,
// the mark buttons, writing only the marked cells, the old values in the
// notes, and Close.
#include "AnalysisTask.h"
#include "CatalogMetaTypes.h"
#include "DemoSignals.h"
#include "DetectorConfigFiles.h"
#include "ModalDriver.h"
#include "RecordingAnalysisResult.h"
#include "TempDir.h"
#include "TessmarApplication.h"
#include "dlgCallAnalysis.h"
#include "g711.h"
#include "xavRecording.h"
#include "WidgetLookup.h"

#include <QCheckBox>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

namespace {

// Holds the values the test writes into a recording file and reads back from it. The defaulted ==
// lets QCOMPARE compare all five fields at once.
struct StoredCall {
    std::optional<direction_t> direction;
    std::string cid;
    std::string cidName;
    std::string dtmf;
    std::string notes;
    bool operator==(const StoredCall &) const = default;
};

// Found by QCOMPARE through argument-dependent lookup.
char *toString(const StoredCall &call)
{
    // A missing direction prints as "none", so a direction lost on disk shows clearly in a failure
    // message.
    const char *dir = !call.direction ? "none" : *call.direction == incoming ? "IN" : "OUT";
    return QTest::toString(QString::fromStdString("dir " + std::string(dir) + ", cid \"" + call.cid + "\", name \""
                                                  + call.cidName + "\", dtmf \"" + call.dtmf + "\", notes \""
                                                  + call.notes + '"'));
}

// This matches the start time writeRecording stores, and the "03/05/2024 12:34:00" that the first
// column shows.
const QDateTime kStart(QDate(2024, 3, 5), QTime(12, 34, 0));

// The fixed seed makes the speech-like sound and line noise the same on every run. The layout is
// 0.25 s of silence, the signal, 0.5 s of silence, then 1.5 s of speech, with noise added over the
// whole call.
demo::Samples callAudio(const std::function<void(demo::Samples &)> &signal)
{
    std::mt19937 rng(7);
    demo::Samples samples;
    demo::appendSilence(samples, 0.25);
    signal(samples);
    demo::appendSilence(samples, 0.5);
    demo::appendSpeechLike(samples, 1.5, rng);
    demo::addLineNoise(samples, rng);
    return samples;
}

// Each sample is converted to µ-law. The stored fields are written beside the audio, and the flush
// makes the file complete before any dialog opens it.
void writeRecording(const std::string &path, const demo::Samples &samples, const StoredCall &call)
{
    std::vector<std::uint8_t> codes(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        codes[i] = dsp::linearToUlaw(samples[i]);
    xavRecording r(path);
    r.source.channel.set("Line 1");
    r.source.startTime.set({2024, 3, 5, 12, 34, 0});
    r.decoding.direction.set(call.direction);
    r.decoding.incomingCID.set(call.cid);
    r.decoding.cidName.set(call.cidName);
    r.decoding.outgoingDTMF.set(call.dtmf);
    r.user.notes.set(call.notes);
    r.audio.write(0, codes.data(), static_cast<std::int64_t>(codes.size()));
    r.file.flush();
}

// The file is reopened each time, so comparisons check what is on disk rather than the records the
// dialog was given.
StoredCall readBack(const QString &path)
{
    xavRecording r(path.toStdString());
    return {r.decoding.direction.get(), r.decoding.incomingCID.get(), r.decoding.cidName.get(),
            r.decoding.outgoingDTMF.get(), r.user.notes.get()};
}

// Builds the catalog record handed to the dialog. Its values may differ from the file's, which
// findingsAreComparedWithTheFile relies on.
RecordingInfoPtr recordOf(const QString &path, const StoredCall &call)
{
    auto record = std::make_shared<RecordingInfo>();
    record->path = path;
    record->start = kStart;
    record->direction = call.direction;
    record->cid = QString::fromStdString(call.cid);
    record->cidName = QString::fromStdString(call.cidName);
    record->dtmf = QString::fromStdString(call.dtmf);
    record->notes = QString::fromStdString(call.notes);
    return record;
}

using Cell = std::pair<int, int>;

} // namespace

// Needed so StoredCall can be a QTest data column and be read with QFETCH.
Q_DECLARE_METATYPE(StoredCall)

class tst_CallAnalysis : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rowsFillAsResultsArrive();
    void markButtons();
    void applyWritesOnlyMarkedCells_data();
    void applyWritesOnlyMarkedCells();
    void oldValuesAppendedToNotes();
    void findingsAreComparedWithTheFile();
    void resultsAfterApplyLeaveTheTable();
    void closeStopsTheAnalysisAndWritesNothing();
    void malformedSettingsStopBeforeTheFirstRecording();

private:
    // Row numbers serve as indexes into m_paths, m_stored and the dialog's table. Missing has a
    // path, but init never writes its file.
    enum Row { Burst, Digits, Quiet, Missing };
    std::vector<RecordingInfoPtr> records(bool withMissing = false) const;
    static void waitForAnalysis(dlgCallAnalysis &dialog);
    static void apply(dlgCallAnalysis &dialog);
    static QSet<Cell> cells(dlgCallAnalysis &dialog, Qt::CheckState state);

    // Held by pointer so init creates a fresh directory for each test and cleanup deletes it.
    std::unique_ptr<testsupport::TempDir> m_dir;
    QStringList m_paths;
    std::vector<StoredCall> m_stored;
};

void tst_CallAnalysis::initTestCase()
{
    // Keeps cidConfigFilePath and any other standard location out of the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
}

void tst_CallAnalysis::init()
{
    m_dir = std::make_unique<testsupport::TempDir>();
    m_paths.clear();
    for (const char *name : {"burst.au", "digits.au", "quiet.au", "missing.au"})
        m_paths << QString::fromStdString((*m_dir / name).string());
    // Burst already holds a direction, an old name and a note. Digits has no direction and DTMF
    // "123". Quiet and Missing each hold values that a call without findings must keep.
    m_stored = {
        {outgoing, "", "Old Name", "", "Kept note"},
        {std::nullopt, "", "", "123", ""},
        {incoming, "", "", "99", ""},
        {outgoing, "", "", "777", ""},
    };
    // The date and time match kStart. The number and name are what the analysis should find in the
    // burst.
    demo::CallerIdMessage message;
    message.month = 3;
    message.day = 5;
    message.hour = 12;
    message.minute = 34;
    message.number = "2125550199";
    message.name = "DOE JANE";
    writeRecording(m_paths[Burst].toStdString(),
                   callAudio([&](demo::Samples &s) { demo::appendCallerIdBurst(s, demo::mdmfMessage(message)); }),
                   m_stored[Burst]);
    writeRecording(m_paths[Digits].toStdString(), callAudio([](demo::Samples &s) { demo::appendDtmf(s, "5551234"); }),
                   m_stored[Digits]);
    writeRecording(m_paths[Quiet].toStdString(), callAudio([](demo::Samples &) {}), m_stored[Quiet]);
}

void tst_CallAnalysis::cleanup()
{
    m_dir.reset();
    std::filesystem::remove(cidConfigFilePath()); // a test that failed may have left a malformed one
}

// Builds records for Burst through Quiet, or through Missing when it is asked for.
std::vector<RecordingInfoPtr> tst_CallAnalysis::records(bool withMissing) const
{
    std::vector<RecordingInfoPtr> list;
    for (int row = Burst; row <= (withMissing ? Missing : Quiet); ++row)
        list.push_back(recordOf(m_paths[row], m_stored[static_cast<std::size_t>(row)]));
    return list;
}

void tst_CallAnalysis::waitForAnalysis(dlgCallAnalysis &dialog)
{
    // The dialog hides its progress bar once every recording has been analysed. The wait allows up
    // to 20 s.
    QTRY_VERIFY_WITH_TIMEOUT(child<QProgressBar>(dialog, "prbProgress")->isHidden(), 20000);
}

void tst_CallAnalysis::apply(dlgCallAnalysis &dialog)
{
    child<QPushButton>(dialog, "btnApply")->click();
    // Close stays disabled while Apply writes, and the dialog is accepted once writing ends.
    QVERIFY(!child<QPushButton>(dialog, "btnClose")->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(dialog.result(), int(QDialog::Accepted), 20000);
}

// Only checkable cells count. A cell that offers no change is left out whatever its check state.
QSet<Cell> tst_CallAnalysis::cells(dlgCallAnalysis &dialog, Qt::CheckState state)
{
    auto *table = child<QTableWidget>(dialog, "table");
    QSet<Cell> found;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem *cell = table->item(row, column);
            if (cell->flags().testFlag(Qt::ItemIsUserCheckable) && cell->checkState() == state)
                found.insert({row, column});
        }
    return found;
}

void tst_CallAnalysis::rowsFillAsResultsArrive()
{
    QStringList boxes;
    // Each message box is logged as "title: text" and then closed, so the analysis does not wait
    // on it.
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->windowTitle() + ": " + box->text();
            box->close();
        }
    });
    dlgCallAnalysis dialog(records(true));
    auto *table = child<QTableWidget>(dialog, "table");
    const auto rowTexts = [table](int row) {
        QStringList texts;
        for (int column = 0; column < table->columnCount(); ++column)
            texts << table->item(row, column)->text();
        return texts;
    };
    // The expected row: date, direction, DTMF, caller ID, caller name and path.
    const auto row = [&](int r, QString dir, QString dtmf, QString cid, QString name) {
        return QStringList{"03/05/2024 12:34:00", dir, dtmf, cid, name, m_paths[r]};
    };

    // Before any result has been delivered: the stored values, nothing checkable.
    QCOMPARE(dialog.windowTitle(), QString("Call Analysis"));
    QStringList headers;
    for (int column = 0; column < table->columnCount(); ++column)
        headers << table->horizontalHeaderItem(column)->text();
    QCOMPARE(headers, (QStringList{"Recording", "Dir", "DTMF", "Caller ID", "Caller Name", "Path"}));
    QCOMPARE(rowTexts(Burst), row(Burst, "OUT", "", "", "Old Name"));
    QCOMPARE(rowTexts(Digits), row(Digits, "", "123", "", ""));
    QVERIFY(cells(dialog, Qt::Checked).isEmpty());

    waitForAnalysis(dialog);
    // A changed field reads "old => new", and an empty old value leaves just " => new". Burst
    // gains a direction, a number and a name but no DTMF.
    QCOMPARE(rowTexts(Burst), row(Burst, "OUT => IN", "", " => 2125550199", "Old Name => DOE JANE"));
    QCOMPARE(rowTexts(Digits), row(Digits, " => OUT", "123 => 5551234", "", ""));
    // Missing keeps its stored values, and its absent file shows up only as the error box.
    QCOMPARE(rowTexts(Quiet), row(Quiet, "IN", "99", "", "")); // nothing found: nothing offered
    QCOMPARE(rowTexts(Missing), row(Missing, "OUT", "777", "", ""));
    QCOMPARE(boxes, QStringList{QString("Error: File \"%1\" doesn't exist!").arg(m_paths[Missing])});

    // A later result for a row replaces what an earlier one showed.
    RecordingAnalysisResult later;
    // The later result sets only direction and DTMF. Outgoing equals the stored OUT, so it shows
    // plainly; the ID and name fall back to the stored values.
    later.recording = recordOf(m_paths[Burst], m_stored[Burst]);
    later.newDirection = std::optional<direction_t>(outgoing);
    later.newDtmf = "42";
    dialog.updateRecordingEntry(later);
    QCOMPARE(rowTexts(Burst), row(Burst, "OUT", " => 42", "", "Old Name"));
}

void tst_CallAnalysis::markButtons()
{
    dlgCallAnalysis dialog(records());
    auto *table = child<QTableWidget>(dialog, "table");
    waitForAnalysis(dialog);
    using C = dlgCallAnalysis::Column;
    // Every changed cell starts checked. Quiet offers nothing, so it has no checkable cell.
    const QSet<Cell> offered{{Burst, C::ColDirection}, {Burst, C::ColCallerId}, {Burst, C::ColCallerName},
                             {Digits, C::ColDirection}, {Digits, C::ColDtmf}};
    QCOMPARE(cells(dialog, Qt::Checked), offered);

    child<QPushButton>(dialog, "btnUnmarkAll")->click();
    QVERIFY(cells(dialog, Qt::Checked).isEmpty());
    QCOMPARE(cells(dialog, Qt::Unchecked), offered);

    // Selected cells that offer no change stay as they are.
    table->item(Digits, C::ColDtmf)->setSelected(true);
    table->item(Digits, C::ColCallerId)->setSelected(true);
    table->item(Quiet, C::ColPath)->setSelected(true);
    child<QPushButton>(dialog, "btnMarkSelected")->click();
    QCOMPARE(cells(dialog, Qt::Checked), (QSet<Cell>{{Digits, C::ColDtmf}}));
    QVERIFY(!table->item(Digits, C::ColCallerId)->flags().testFlag(Qt::ItemIsUserCheckable));

    child<QPushButton>(dialog, "btnMarkAll")->click();
    QCOMPARE(cells(dialog, Qt::Checked), offered);
    table->clearSelection();
    table->item(Burst, C::ColCallerName)->setSelected(true);
    child<QPushButton>(dialog, "btnUnmarkSelected")->click();
    QCOMPARE(cells(dialog, Qt::Unchecked), (QSet<Cell>{{Burst, C::ColCallerName}}));
}

void tst_CallAnalysis::applyWritesOnlyMarkedCells_data()
{
    QTest::addColumn<QList<Cell>>("unmarked");
    QTest::addColumn<StoredCall>("burst");
    QTest::addColumn<StoredCall>("digits");
    QTest::addColumn<StoredCall>("quiet");
    using C = dlgCallAnalysis::Column;
    // Burst's empty DTMF and its note stay, and Quiet's file is left as stored.
    QTest::newRow("every offered change")
        << QList<Cell>{} << StoredCall{incoming, "2125550199", "DOE JANE", "", "Kept note"}
        << StoredCall{outgoing, "", "", "5551234", ""} << StoredCall{incoming, "", "", "99", ""};
    // Burst's unmarked direction and name keep their old values while its marked caller ID is
    // written. Digits gets its direction but keeps "123".
    QTest::newRow("some unmarked")
        << QList<Cell>{{Burst, C::ColDirection}, {Burst, C::ColCallerName}, {Digits, C::ColDtmf}}
        << StoredCall{outgoing, "2125550199", "Old Name", "", "Kept note"}
        << StoredCall{outgoing, "", "", "123", ""} << StoredCall{incoming, "", "", "99", ""};
}

void tst_CallAnalysis::applyWritesOnlyMarkedCells()
{
    QFETCH(QList<Cell>, unmarked);
    QFETCH(StoredCall, burst);
    QFETCH(StoredCall, digits);
    QFETCH(StoredCall, quiet);
    dlgCallAnalysis dialog(records());
    auto *table = child<QTableWidget>(dialog, "table");
    waitForAnalysis(dialog);
    for (const Cell &cell : unmarked)
        table->item(cell.first, cell.second)->setCheckState(Qt::Unchecked);
    apply(dialog);
    QCOMPARE(readBack(m_paths[Burst]), burst);
    QCOMPARE(readBack(m_paths[Digits]), digits);
    QCOMPARE(readBack(m_paths[Quiet]), quiet);
}

// Only the old values of fields that change are added. Burst's existing note is kept with a
// newline before the addition; Digits' empty note gets no leading newline.
void tst_CallAnalysis::oldValuesAppendedToNotes()
{
    dlgCallAnalysis dialog(records());
    waitForAnalysis(dialog);
    child<QCheckBox>(dialog, "chkBackupOldValues")->setChecked(true);
    apply(dialog);
    QCOMPARE(readBack(m_paths[Burst]).notes,
             std::string("Kept note\nOld values before call analysis: Dir \"OUT\", Caller ID \"\", "
                         "Caller Name \"Old Name\""));
    QCOMPARE(readBack(m_paths[Digits]).notes,
             std::string("Old values before call analysis: Dir \"\", DTMF \"123\""));
}

void tst_CallAnalysis::findingsAreComparedWithTheFile()
{
    // The table listed the findings already; since then something else
    // changed the files back (no rescan), and the quiet call lost its digits.
    const StoredCall listedBurst{incoming, "2125550199", "DOE JANE", "", "Kept note"};
    const StoredCall listedDigits{outgoing, "", "", "5551234", ""};
    const StoredCall listedQuiet{incoming, "", "", "", ""};
    writeRecording(m_paths[Quiet].toStdString(), callAudio([](demo::Samples &) {}), listedQuiet);
    dlgCallAnalysis dialog({recordOf(m_paths[Burst], listedBurst), recordOf(m_paths[Digits], listedDigits),
                            recordOf(m_paths[Quiet], {incoming, "", "", "99", ""})});
    auto *table = child<QTableWidget>(dialog, "table");
    waitForAnalysis(dialog);
    const auto texts = [table](int row) {
        return QStringList{table->item(row, dlgCallAnalysis::ColDirection)->text(),
                           table->item(row, dlgCallAnalysis::ColDtmf)->text(),
                           table->item(row, dlgCallAnalysis::ColCallerId)->text(),
                           table->item(row, dlgCallAnalysis::ColCallerName)->text()};
    };
    QCOMPARE(texts(Burst), (QStringList{"OUT => IN", "", " => 2125550199", "Old Name => DOE JANE"}));
    QCOMPARE(texts(Digits), (QStringList{" => OUT", "123 => 5551234", "", ""}));
    QCOMPARE(texts(Quiet), (QStringList{"IN", "", "", ""}));
    apply(dialog);
    QCOMPARE(readBack(m_paths[Burst]), listedBurst);
    QCOMPARE(readBack(m_paths[Digits]), listedDigits);
    QCOMPARE(readBack(m_paths[Quiet]), listedQuiet);
}

void tst_CallAnalysis::resultsAfterApplyLeaveTheTable()
{
    dlgCallAnalysis dialog(records());
    auto *table = child<QTableWidget>(dialog, "table");
    waitForAnalysis(dialog);
    // This is the text shown when Apply was pressed.
    const QString shown = table->item(Digits, dlgCallAnalysis::ColDtmf)->text();
    child<QPushButton>(dialog, "btnApply")->click();

    // A result still on its way when Apply was pressed.
    RecordingAnalysisResult late;
    late.recording = recordOf(m_paths[Digits], m_stored[Digits]);
    late.newDirection = std::optional<direction_t>(incoming);
    late.newDtmf = "42";
    dialog.updateRecordingEntry(late);
    // After Apply, a late result changes neither the text nor the mark. The file gets the value
    // shown when Apply was pressed.
    QCOMPARE(table->item(Digits, dlgCallAnalysis::ColDtmf)->text(), shown);
    QCOMPARE(table->item(Digits, dlgCallAnalysis::ColDtmf)->checkState(), Qt::Checked);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.result(), int(QDialog::Accepted), 20000);
    QCOMPARE(readBack(m_paths[Digits]).dtmf, std::string("5551234"));
}

void tst_CallAnalysis::closeStopsTheAnalysisAndWritesNothing()
{
    // Enough recordings that the analysis is still running when Close is pressed.
    std::vector<RecordingInfoPtr> list;
    // Forty copies of the burst recording keep the analysis busy until Close is pressed.
    for (int copy = 0; copy < 40; ++copy) {
        const QString path = QString::fromStdString((*m_dir / ("copy" + std::to_string(copy) + ".au")).string());
        QFile::copy(m_paths[Burst], path);
        list.push_back(recordOf(path, m_stored[Burst]));
    }
    list.push_back(recordOf(m_paths[Digits], m_stored[Digits]));
    dlgCallAnalysis dialog(list);
    dialog.show();
    auto *task = dialog.findChild<AnalysisTask *>();
    QVERIFY(task);
    // Close stops the analysis task before it returns, rejects the dialog and hides it. The short
    // wait then shows that no file was written.
    QTest::mouseClick(child<QPushButton>(dialog, "btnClose"), Qt::LeftButton);
    QVERIFY(!task->isRunning());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.isHidden());
    QTest::qWait(50);
    QCOMPARE(readBack(list.front()->path), m_stored[Burst]);
    QCOMPARE(readBack(m_paths[Digits]), m_stored[Digits]);
}

void tst_CallAnalysis::malformedSettingsStopBeforeTheFirstRecording()
{
    const auto ini = cidConfigFilePath();
    // A non-numeric length in the caller-ID settings file makes the analysis stop before it reads
    // any recording.
    std::ofstream(ini) << "[system]\nCIDLength=twelve\n";
    QStringList boxes;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            boxes << box->windowTitle();
            box->close();
        }
    });
    dlgCallAnalysis dialog(records());
    waitForAnalysis(dialog);
    // The reason is shown, and no row offers a change.
    QCOMPARE(boxes, QStringList{"Error"});
    QVERIFY(cells(dialog, Qt::Unchecked).isEmpty() && cells(dialog, Qt::Checked).isEmpty());
    QCOMPARE(child<QTableWidget>(dialog, "table")->item(Digits, dlgCallAnalysis::ColDtmf)->text(), QString("123"));
}

int main(int argc, char *argv[])
{
    // The metatypes, including the analysis result, are registered before the application and any
    // dialog exist. The application class is built here in place of QTEST_MAIN.
    registerTessmarMetaTypes(registerRecordingAnalysisResult);
    TessmarApplication app(argc, argv);
    tst_CallAnalysis test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CallAnalysis.moc"
