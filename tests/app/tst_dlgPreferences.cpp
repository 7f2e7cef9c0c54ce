// The preferences dialog against real "Settings.ini" and "DTMF.ini" files in
// a temporary home: the page it opens on, every page's load and apply, the
// DTMF imports and exports with their failures, the command list, the colour
// defaults, the row limit's range, the main window's player and table
// re-reading after Apply, and the size on a small screen.
#include "CatalogMetaTypes.h"
#include "DetectorConfigFiles.h"
#include "FilterBandSettings.h"
#include "FilterSettingsWidget.h"
#include "MainWindow.h"
#include "ModalDriver.h"
#include "ProgramSettings.h"
#include "TempDir.h"
#include "TessmarApplication.h"
#include "WaveColors.h"
#include "WaveWidget.h"
#include "dlgPreferences.h"
#include "RecordingsTableWidgetManager.h"
#include "WidgetLookup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <fstream>
#include <memory>
#include <sstream>

namespace {

// Clicks the push button found under the given object name with the left mouse button.
void click(QWidget &window, const char *button) { QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton); }

// Reads the current value of the named double spin box.
double field(QWidget &window, const char *name) { return child<QDoubleSpinBox>(window, name)->value(); }

void writeText(const std::filesystem::path &path, const std::string &text)
{
    // Binary mode keeps the given line ends, such as "\r\n", exactly as written.
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const std::filesystem::path &path)
{
    // Reads the whole file byte for byte, with no line-end translation.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

QString qpath(const std::filesystem::path &path) { return QString::fromStdString(path.string()); }

/// Answers the file choosers with `file` and closes message boxes, keeping
/// their texts.
class Chooser {
public:
    // The driver hands each modal window to this lambda. File dialogs get `file` selected and
    // accepted, message boxes are recorded as "title|text" and closed, and anything else is left
    // open.
    Chooser()
        : m_driver([this](QWidget *modal) {
            if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
                selectFile(*dialog, file);
                // accept is invoked through the meta-object system rather than through a direct
                // call.
                QMetaObject::invokeMethod(dialog, "accept");
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                // This "title|text" form is what kWriteFailure and kReadFailure are compared
                // against.
                messages.append(box->windowTitle() + QLatin1Char('|') + box->text());
                box->close();
            }
        })
    {
    }
    QString file;
    QStringList messages;

private:
    // Declared after file and messages, so it is built after them and destroyed before them, while
    // the lambda can still reach both.
    ModalDriver m_driver;
};

// The texts the dialog shows when it cannot write or read a DTMF file, in the "title|text" form.
const QString kWriteFailure = QStringLiteral("Error|Can't write to the file!\nPlease check if you have sufficient permissions.");
const QString kReadFailure = QStringLiteral("Error|Can't read from the file!\nPlease check if you have sufficient permissions.");

} // namespace

// Each slot opens dialogs against the settings files under the temporary home set up in main.
class tst_dlgPreferences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void loadShowsStoredValuesAndApplyStoresEdits();
    void opensOnAChangeablePageThenOnTheLastUsed();
    void lineNameRule_data();
    void lineNameRule();
    void commandListKeepsTheAppliedCommandFirst_data();
    void commandListKeepsTheAppliedCommandFirst();
    void revertTranscribeCommandStoresOnlyOnApply();
    void dtmfImportAndExport();
    void dtmfFailuresKeepTheFields();
    void dtmfLoggerIni();
    void colorDefaultsThenCancelStoreNothing();
    void mainWindowPlayerRereadsAfterApply();
    void rowLimitIsShownWithinItsRange_data();
    void rowLimitIsShownWithinItsRange();
    void mainWindowTakesTheRowLimitAtApply();
    void fitsA1024x600Screen();

private:
    // One folder shared by all test functions, so files in it survive from one test to the next.
    testsupport::TempDir m_dir;
};

void tst_dlgPreferences::init()
{
    // Runs before each test: the app-local data folder is removed and created again empty, so
    // every dialog starts from default settings.
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).removeRecursively();
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

// Values are stored before the dialog is built, because the dialog reads them when it is
// constructed.
void tst_dlgPreferences::loadShowsStoredValuesAndApplyStoresEdits()
{
    Settings::Preferences::saveSoundEditor("/usr/bin/editor");
    Settings::Preferences::saveStockAudio("/stock");
    Settings::Preferences::saveOrganizationFile("/org.au");
    Settings::Transcription::saveDumpSTDERR(true);
    Settings::Email::saveMessageSubject("Calls");
    Settings::Email::saveMessageBody("Line one\nLine two");
    WaveColors colors;
    colors[WaveColors::Axis] = QColor(1, 2, 3);
    saveWaveColors(colors);
    FilterBands bands;
    bands[3] = {true, 400, 500};
    saveFilterBands(bands);
    DtmfSettings dtmf;
    dtmf.step = 300;
    dtmf.threshold = 0.75f;
    writeDtmfSettings(dtmfConfigFilePath(), dtmf);

    dlgPreferences dialog;
    QCOMPARE(dialog.windowTitle(), QString("Tessmar preferences"));
    // The dialing page is shown but cannot be used.
    QVERIFY(!child<QWidget>(dialog, "tabDialing")->isEnabled());
    QCOMPARE(child<QLineEdit>(dialog, "linAuEditor")->text(), QString("/usr/bin/editor"));
    QCOMPARE(child<QLineEdit>(dialog, "linStockAudio")->text(), QString("/stock"));
    QCOMPARE(child<QLineEdit>(dialog, "linOrganizationFile")->text(), QString("/org.au"));
    QVERIFY(child<QCheckBox>(dialog, "chkDumpSTDERR")->isChecked());
    QVERIFY2(child<QCheckBox>(dialog, "chkWatchAfterScan")->isChecked(), "on by default");
    // Nothing was stored for this field, so it shows the default of 1000000.
    QCOMPARE(child<QSpinBox>(dialog, "spnMaxTableRows")->value(), 1000000);
    QCOMPARE(child<QLineEdit>(dialog, "linSubject")->text(), QString("Calls"));
    QCOMPARE(child<QPlainTextEdit>(dialog, "txtBody")->toPlainText(), QString("Line one\nLine two"));
    QCOMPARE(child<QPushButton>(dialog, "fraWaveColor_Axis")->palette().color(QPalette::Button), QColor(1, 2, 3));
    const QList<FilterSettingsWidget *> editors = dialog.findChildren<FilterSettingsWidget *>();
    QCOMPARE(editors.size(), kFilterBandCount);
    QCOMPARE(editors[3]->band(), (FilterBand {true, 400, 500}));
    QCOMPARE(field(dialog, "spnDTMFStep"), 300.0);
    QCOMPARE(field(dialog, "spnDTMFThreshold"), 0.75);

    child<QLineEdit>(dialog, "linAuEditor")->setText("/opt/other");
    child<QLineEdit>(dialog, "linStockAudio")->setText("");
    child<QCheckBox>(dialog, "chkDumpSTDERR")->setChecked(false);
    child<QCheckBox>(dialog, "chkWatchAfterScan")->setChecked(false);
    child<QSpinBox>(dialog, "spnMaxTableRows")->setValue(250000);
    child<QLineEdit>(dialog, "linSubject")->setText("New subject");
    child<QPlainTextEdit>(dialog, "txtBody")->setPlainText("Body");
    QPalette palette = child<QPushButton>(dialog, "fraWaveColor_Ticks")->palette();
    palette.setColor(QPalette::Button, QColor(9, 8, 7));
    child<QPushButton>(dialog, "fraWaveColor_Ticks")->setPalette(palette);
    editors[0]->setBand({true, 1000, 1200});
    // The chunk size is stored as an integer, so 123.9 becomes 123.
    child<QDoubleSpinBox>(dialog, "spnDTMFChunkSize")->setValue(123.9); // truncated
    child<QDoubleSpinBox>(dialog, "spnDTMFInterdigitDelay")->setValue(2.5);

    QSignalSpy changed(&dialog, &dlgPreferences::settingsChanged);
    click(dialog, "btnApply");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(Settings::Preferences::readSoundEditor(), QString("/opt/other"));
    QCOMPARE(Settings::Preferences::readStockAudio(), QString(""));
    QVERIFY(!Settings::Transcription::readDumpSTDERR());
    QVERIFY(!Settings::Preferences::readWatchAfterScan());
    QCOMPARE(Settings::Preferences::readMaxTableRows(), 250000);
    QCOMPARE(Settings::Email::readMessageSubject(), QString("New subject"));
    QCOMPARE(Settings::Email::readMessageBody(), QString("Body"));
    colors[WaveColors::Ticks] = QColor(9, 8, 7);
    QCOMPARE(readWaveColors(), colors);
    bands[0] = {true, 1000, 1200};
    QCOMPARE(readFilterBands(), bands);
    dtmf.chunkSize = 123;
    dtmf.interdigitDelay = 2.5f;
    const DtmfSettings stored = readDtmfSettings(dtmfConfigFilePath());
    QCOMPARE(stored.chunkSize, 123);
    QCOMPARE(stored.step, 300);
    QCOMPARE(stored.interdigitDelay, 2.5f);
    // Fields nobody touched keep their default values in DTMF.ini.
    QCOMPARE(stored.rowFrequencies, DtmfSettings().rowFrequencies);

    // Apply leaves the dialog open and emits settingsChanged on every click.
    click(dialog, "btnApply"); // any number of times
    QCOMPARE(changed.size(), 2);
}

// Checks that the dialog never opens on the dialing page and otherwise opens on the page the user
// last chose.
void tst_dlgPreferences::opensOnAChangeablePageThenOnTheLastUsed()
{
    const auto currentPage = [](dlgPreferences &dialog) {
        return child<QTabWidget>(dialog, "tabWidget")->currentWidget()->objectName();
    };
    {
        // A page without anything to change is never opened on, even when
        // it was the last one looked at.
        dlgPreferences last;
        // This dialog is destroyed at the end of the block with the dialing page current.
        child<QTabWidget>(last, "tabWidget")->setCurrentWidget(child<QWidget>(last, "tabDialing"));
    }
    dlgPreferences first;
    QCOMPARE(child<QTabWidget>(first, "tabWidget")->widget(0)->objectName(), QString("tabDialing"));
    // The dialing page comes first, yet the dialog opens on the paths page.
    QCOMPARE(currentPage(first), QString("tabPaths"));

    child<QTabWidget>(first, "tabWidget")->setCurrentWidget(child<QWidget>(first, "tabEmail"));
    // `first` is still alive here, so the page choice is stored as soon as the tab changes, not
    // when the dialog closes.
    dlgPreferences next;
    QCOMPARE(currentPage(next), QString("tabEmail"));
}

void tst_dlgPreferences::lineNameRule_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("choose");
    QTest::addColumn<int>("applied");
    // Columns: the stored rule, the radio button that must be checked, the button to choose (empty
    // leaves the choice unchanged) and the value stored by Save. An unknown 7 is shown as Never
    // and stored back as 0.
    QTest::newRow("unknown shows Never") << 7 << "radFolderLine_Never" << "" << 0;
    QTest::newRow("only if empty") << 1 << "radFolderLine_OnlyIfEmpty" << "radFolderLine_Always" << 2;
    QTest::newRow("always") << 2 << "radFolderLine_Always" << "radFolderLine_OnlyIfEmpty" << 1;
}

void tst_dlgPreferences::lineNameRule()
{
    QFETCH(int, stored);
    QFETCH(QString, shown);
    QFETCH(QString, choose);
    QFETCH(int, applied);
    Settings::Preferences::saveLineNameAdjustment(stored);
    dlgPreferences dialog;
    QVERIFY(child<QRadioButton>(dialog, shown.toLatin1().constData())->isChecked());
    if (!choose.isEmpty())
        child<QRadioButton>(dialog, choose.toLatin1().constData())->setChecked(true);
    // Save stores the settings and accepts the dialog.
    click(dialog, "btnSave");
    QCOMPARE(Settings::Preferences::readLineNameAdjustment(), applied);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_dlgPreferences::commandListKeepsTheAppliedCommandFirst_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("expected");
    // An applied command that is already in the list moves to the front and the rest keep their
    // order; a new command is added in front of all the others.
    QTest::newRow("third entry moves up") << "c" << QStringList {"c", "a", "b", "d"};
    QTest::newRow("new command in front") << "e" << QStringList {"e", "a", "b", "c", "d"};
}

void tst_dlgPreferences::commandListKeepsTheAppliedCommandFirst()
{
    QFETCH(QString, command);
    QFETCH(QStringList, expected);
    Settings::Transcription::saveTranscribeUtilitiesList({"a", "b", "c", "d"});
    // b is current when the dialog opens, yet after Apply it keeps its old place: only the applied
    // command moves to the front.
    Settings::Transcription::saveTranscribeUtility("b");
    dlgPreferences dialog;
    auto *combo = child<QComboBox>(dialog, "cmbTranscribeUtility");
    QCOMPARE(combo->currentText(), QString("b"));
    combo->setEditText(command);
    click(dialog, "btnApply");
    QCOMPARE(Settings::Transcription::readTranscribeUtilitiesList(), expected);
    QCOMPARE(Settings::Transcription::readTranscribeUtility(), command);
}

void tst_dlgPreferences::revertTranscribeCommandStoresOnlyOnApply()
{
    Settings::Transcription::saveTranscribeUtilitiesList({"mine $AUFILE"});
    Settings::Transcription::saveTranscribeUtility("mine $AUFILE");
    Settings::Transcription::saveDumpSTDERR(true);
    dlgPreferences dialog;
    // The revert button fills the combo with two default commands and unchecks the stderr option,
    // but stores nothing yet.
    click(dialog, "btnRevertTranscribeUtilityToDefault");
    auto *combo = child<QComboBox>(dialog, "cmbTranscribeUtility");
    const QString aws = "\"$APPDIR/transcribe-aws/transcribe-aws\" --profile default $AUFILE";
    const QString kaldi = "\"$APPDIR/transcribe-au-kaldi/transcribe-au-kaldi\" $AUFILE";
    QCOMPARE(combo->currentText(), aws);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->itemText(1), kaldi);
    QVERIFY(!child<QCheckBox>(dialog, "chkDumpSTDERR")->isChecked());
    // Until Apply, the stored command is still the user's own.
    QCOMPARE(Settings::Transcription::readTranscribeUtility(), QString("mine $AUFILE"));

    click(dialog, "btnApply");
    QCOMPARE(Settings::Transcription::readTranscribeUtility(), aws);
    // Apply stores the default command as current and both defaults as the list.
    QCOMPARE(Settings::Transcription::readTranscribeUtilitiesList(), (QStringList {aws, kaldi}));
    QVERIFY(!Settings::Transcription::readDumpSTDERR());
}

void tst_dlgPreferences::dtmfImportAndExport()
{
    const auto source = m_dir / "import.ini";
    // An import file that names only DTMFStep.
    writeText(source, "[system]\r\nDTMFStep=300\r\n");
    dlgPreferences dialog;
    Chooser chooser;
    chooser.file = qpath(source);
    click(dialog, "btnDTMFImportFromFile");
    QCOMPARE(field(dialog, "spnDTMFStep"), 300.0);
    // The chunk size comes out as 200 even though the file does not name it.
    QCOMPARE(field(dialog, "spnDTMFChunkSize"), 200.0);

    // The buttons touch the fields and the chosen file only.
    const std::string dtmfIni = readText(dtmfConfigFilePath());
    const auto target = m_dir / "export.ini";
    // m_dir is shared by all tests, so any export file left by an earlier run is removed first.
    std::filesystem::remove(target);
    chooser.file = qpath(target);
    click(dialog, "btnDTMFExportToFile");
    QCOMPARE(readDtmfSettings(target).step, 300);

    // Defaults resets the fields only; the file check below shows nothing was written.
    click(dialog, "btnDTMFDefaults");
    QCOMPARE(field(dialog, "spnDTMFStep"), 200.0);
    QCOMPARE(field(dialog, "spnDTMFInterdigitDelay"), 5.0);
    QCOMPARE(field(dialog, "spnDTMFAnalysisInterval"), 30.0);
    QCOMPARE(readText(dtmfConfigFilePath()), dtmfIni);
    QVERIFY(chooser.messages.isEmpty());
}

void tst_dlgPreferences::dtmfFailuresKeepTheFields()
{
    dlgPreferences dialog;
    child<QDoubleSpinBox>(dialog, "spnDTMFStep")->setValue(321);
    Chooser chooser;

    // Root may write anywhere: a folder that does not exist refuses even root.
    chooser.file = qpath(m_dir / "no such folder" / "out.ini");
    click(dialog, "btnDTMFExportToFile");
    // QTRY waits until the message box has been shown and recorded by the chooser.
    QTRY_COMPARE(chooser.messages, QStringList {kWriteFailure});
    QVERIFY(!std::filesystem::exists(m_dir / "no such folder"));

    const auto malformed = m_dir / "malformed.ini";
    // A line with no '=' makes the whole file unreadable, and the fields keep 321.
    writeText(malformed, "[system]\nDTMFStep 300\n");
    chooser.file = qpath(malformed);
    click(dialog, "btnDTMFImportFromFile");
    QTRY_COMPARE(chooser.messages.size(), 2);
    QCOMPARE(chooser.messages.last(), kReadFailure);
    QCOMPARE(field(dialog, "spnDTMFStep"), 321.0);

    // A value the fields could not hold is refused by name and range.
    const auto outOfRange = m_dir / "range.ini";
    // DTMFStep is valid, but DTMFMinToneLength is far above 9999, so nothing is imported.
    writeText(outOfRange, "[system]\nDTMFStep=300\nDTMFMinToneLength=100000000\n");
    chooser.file = qpath(outOfRange);
    click(dialog, "btnDTMFImportFromFile");
    QTRY_COMPARE(chooser.messages.size(), 3);
    QCOMPARE(chooser.messages.last(),
             QString("Error|Can't read from the file!\nDTMFMinToneLength=100000000 is out of range: allowed 0 to 9999"));
    QCOMPARE(field(dialog, "spnDTMFStep"), 321.0);
    // Drops the range message so that the count is 3 again after Apply.
    chooser.messages.removeLast();
    // Nor do the fields offer what reading would refuse.
    QCOMPARE(child<QDoubleSpinBox>(dialog, "spnDTMFStep")->minimum(), 4.0);
    QCOMPARE(child<QDoubleSpinBox>(dialog, "spnDTMFMinToneLength")->maximum(), 9999.0);

    // A refused "DTMF.ini" is reported by Apply, which stores the rest.
    std::filesystem::remove(dtmfConfigFilePath());
    // A folder in place of DTMF.ini makes writing it fail.
    std::filesystem::create_directory(dtmfConfigFilePath());
    child<QLineEdit>(dialog, "linSubject")->setText("still stored");
    QSignalSpy changed(&dialog, &dlgPreferences::settingsChanged);
    click(dialog, "btnApply");
    QTRY_COMPARE(chooser.messages.size(), 3);
    QCOMPARE(chooser.messages.last(), kWriteFailure);
    QCOMPARE(Settings::Email::readMessageSubject(), QString("still stored"));
    // Apply reports the failure yet still stores the other settings and emits settingsChanged
    // once.
    QCOMPARE(changed.size(), 1);
}

void tst_dlgPreferences::dtmfLoggerIni()
{
    const auto logger = m_dir / "logger.ini";
    std::filesystem::remove(logger);
    dlgPreferences dialog;
    // Points the dialog at a logger file that does not exist yet.
    dialog.setLoggerIniPath(logger);
    Chooser chooser;

    // The logger's file is never created by reading or writing it.
    click(dialog, "btnDTMFImportFromLoggerINI");
    QTRY_COMPARE(chooser.messages, QStringList {kReadFailure});
    child<QDoubleSpinBox>(dialog, "spnDTMFStep")->setValue(250);
    click(dialog, "btnDTMFExportToLoggerINI");
    QTRY_COMPARE(chooser.messages.size(), 2);
    QCOMPARE(chooser.messages.last(), kWriteFailure);
    QVERIFY(!std::filesystem::exists(logger));

    // An existing logger file with a section of its own besides [system].
    writeText(logger, "[Lines]\r\nCount=4\r\n[system]\r\nDTMFStep=111\r\n");
    click(dialog, "btnDTMFExportToLoggerINI");
    // Export first copies the logger's old DTMF values, with a step of 111, to the backup file,
    // then writes the fields' 250.
    QCOMPARE(readDtmfSettings(dtmfBackupFilePath()).step, 111);
    QCOMPARE(readDtmfSettings(logger).step, 250);
    // Other sections of the logger file survive the export.
    QVERIFY(readText(logger).find("Count=4") != std::string::npos);

    child<QDoubleSpinBox>(dialog, "spnDTMFStep")->setValue(1);
    click(dialog, "btnDTMFImportFromLoggerINI");
    QCOMPARE(field(dialog, "spnDTMFStep"), 250.0);
    // Importing back gives 250 with no new messages.
    QCOMPARE(chooser.messages.size(), 2);
}

void tst_dlgPreferences::colorDefaultsThenCancelStoreNothing()
{
    WaveColors colors;
    colors[WaveColors::Background] = QColor(10, 20, 30);
    saveWaveColors(colors);
    // The raw bytes of the settings file before the dialog opens, or an empty array if it cannot
    // be opened.
    const QByteArray before = [] {
        QFile file(Settings::settingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    dlgPreferences dialog;
    click(dialog, "btnWaveColor_Defaults");
    QCOMPARE(child<QPushButton>(dialog, "fraWaveColor_Background")->palette().color(QPalette::Button), QColor(Qt::black));
    // The defaults are a black background and C0C0C0 ticks; they show on the buttons only.
    QCOMPARE(child<QPushButton>(dialog, "fraWaveColor_Ticks")->palette().color(QPalette::Button), QColor(0xc0, 0xc0, 0xc0));
    click(dialog, "btnCancel");
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(readWaveColors(), colors);
    QFile file(Settings::settingsFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Cancel leaves both the stored colours and the settings file unchanged, byte for byte.
    QCOMPARE(file.readAll(), before);
}

void tst_dlgPreferences::mainWindowPlayerRereadsAfterApply()
{
    MainWindow window;
    auto *action = window.findChild<QAction *>("actPreferences");
    QVERIFY(action && action->isEnabled());
    // The action opens a non-modal dialog as a child of the window, and a second trigger reuses it
    // rather than creating another.
    action->trigger();
    QList<dlgPreferences *> dialogs = window.findChildren<dlgPreferences *>();
    QCOMPARE(dialogs.size(), 1);
    dlgPreferences *dialog = dialogs.first();
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    action->trigger();
    QCOMPARE(window.findChildren<dlgPreferences *>(), dialogs);

    auto *marker = child<QPushButton>(*dialog, "fraWaveColor_PositionMarker");
    QPalette palette = marker->palette();
    palette.setColor(QPalette::Button, QColor(0, 0, 200));
    marker->setPalette(palette);
    auto *wave = window.findChild<WaveWidget *>();
    QVERIFY(wave);
    click(*dialog, "btnSave");
    // Save reaches the player through a queued step, so the old red is still shown right after the
    // click.
    QCOMPARE(wave->colors()[WaveColors::PositionMarker], QColor(Qt::red)); // queued
    QTRY_COMPARE(wave->colors()[WaveColors::PositionMarker], QColor(0, 0, 200));

    // A closed dialog is replaced by one built from the stored settings.
    action->trigger();
    // The closed dialog goes away through the event loop; then exactly one new, visible dialog is
    // left.
    QTRY_COMPARE(window.findChildren<dlgPreferences *>().size(), 1);
    QVERIFY(window.findChildren<dlgPreferences *>().first()->isVisible());
}

void tst_dlgPreferences::rowLimitIsShownWithinItsRange_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("shown");
    // Stored values are clamped into 1000 to 10000000 when shown, and Apply stores the clamped
    // value.
    QTest::newRow("inside") << 2500000 << 2500000;
    QTest::newRow("too few to be of use") << 5 << 1000;
    QTest::newRow("negative") << -1 << 1000;
    QTest::newRow("more than memory allows") << 50000000 << 10000000;
}

void tst_dlgPreferences::rowLimitIsShownWithinItsRange()
{
    QFETCH(int, stored);
    QFETCH(int, shown);
    Settings::Preferences::saveMaxTableRows(stored);
    dlgPreferences dialog;
    QCOMPARE(child<QSpinBox>(dialog, "spnMaxTableRows")->value(), shown);
    click(dialog, "btnApply");
    QCOMPARE(Settings::Preferences::readMaxTableRows(), shown);
}

void tst_dlgPreferences::mainWindowTakesTheRowLimitAtApply()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The table starts with the default limit of 1000000.
    QCOMPARE(window.table().maxRows(), 1000000);
    child<QAction>(window, "actPreferences")->trigger();
    dlgPreferences *dialog = window.findChild<dlgPreferences *>();
    QVERIFY(dialog);
    const QHeaderView *rowNumbers = window.table().table()->verticalHeader();
    const int width = rowNumbers->width();
    child<QSpinBox>(*dialog, "spnMaxTableRows")->setValue(3000);
    click(*dialog, "btnApply");
    QTRY_COMPARE(window.table().maxRows(), 3000);
    // The row numbers get the room the new highest one needs.
    QVERIFY(rowNumbers->width() < width);
}

void tst_dlgPreferences::fitsA1024x600Screen()
{
    dlgPreferences dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *tabs = child<QTabWidget>(dialog, "tabWidget");
    const QSize screen(1024, 600);
    // Each page in turn must keep both size hints within 1024 by 600, and the failure message
    // names the tab.
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        QVERIFY2(dialog.minimumSizeHint().boundedTo(screen) == dialog.minimumSizeHint(), qPrintable(tabs->tabText(i)));
        QVERIFY2(dialog.sizeHint().boundedTo(screen) == dialog.sizeHint(), qPrintable(tabs->tabText(i)));
    }
    // The shown window, frame included, also fits the screen.
    QVERIFY(dialog.frameGeometry().size().boundedTo(screen) == dialog.frameGeometry().size());
}

int main(int argc, char *argv[])
{
    // Everything the program stores goes under a temporary home.
    testsupport::TempDir home;
    // HOME is set before the application exists, so everything the program stores goes under home,
    // which lives until main returns.
    qputenv("HOME", QByteArray::fromStdString(home.path().string()));
    // Test mode sends QStandardPaths locations to test folders, which init empties before each
    // test.
    QStandardPaths::setTestModeEnabled(true);
    // The meta types are registered before the application and the tests run.
    registerTessmarMetaTypes();
    TessmarApplication app(argc, argv);
    tst_dlgPreferences test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dlgPreferences.moc"
