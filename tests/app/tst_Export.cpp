// The export dialog over a table of records: all or the selected rows, the
// chosen columns, the kept choices, and the written file read back by
// Python's csv module (the quoting spreadsheets expect).
#include "ModalDriver.h"
#include "ProgramSettings.h"
#include "RecordingsTableWidgetManager.h"
#include "TempDir.h"
#include "dlgExport.h"
#include "WidgetLookup.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QUrl>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using Rows = QList<QStringList>;

// Every record shares the folder, line, number and a length of 59, shown as "00:59". Only the
// name, start, direction, CID name and notes vary.
RecordingInfoPtr record(const QString &name, const QDateTime &start, std::optional<direction_t> direction,
    const QString &cidName, const QString &notes)
{
    auto r = std::make_shared<RecordingInfo>();
    r->path = "/rec/Line 1/20240131/" + name;
    r->lineName = "Line 1";
    r->start = start;
    r->length = 59;
    r->direction = direction;
    r->number = "5551234";
    r->cidName = cidName;
    r->notes = notes;
    return r;
}

/// Reads a CSV file with Python's csv module: one list of values per line.
Rows readWithPython(const QString &path)
{
    // strict=True makes Python's csv reader raise on malformed quoting, which fails the run here.
    // newline='' lets newlines inside quoted fields stay part of the field. The rows come back as
    // JSON.
    QProcess python;
    python.start("python3", {"-c",
                                "import csv, json, sys\n"
                                "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                "    print(json.dumps(list(csv.reader(f, strict=True))))\n",
                                path});
    // A timeout of 30 s or a non-zero exit stops the whole run and prints Python's error output.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        qFatal("python3 failed: %s", python.readAllStandardError().constData());
    Rows rows;
    for (const QJsonValue &line : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList values;
        for (const QJsonValue &value : line.toArray())
            values << value.toString();
        rows << values;
    }
    return rows;
}

} // namespace

class tst_Export : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void exportsAllRowsAndColumns();
    void exportsSelectedRowsAndColumns();
    void noCheckedColumnGivesEmptyHeaderAndFullRows();
    void choicesAreKept();
    void failedWriteIsReported();
    void formulaCellsAreProtectedUnlessTurnedOff();

private:
    /// Presses "Export CSV", chooses `path` in the file chooser and returns the message shown.
    /// `afterChoosing` runs once the chooser has taken the name.
    QString exportTo(dlgExport &dialog, const QString &path, const std::function<void()> &afterChoosing = {});
    void checkColumns(dlgExport &dialog, const QStringList &names);

    std::unique_ptr<testsupport::TempDir> m_dir;
    QString m_folder;
    // The table and its manager are built once and shared by every test; only the selection is
    // reset between tests.
    QTableView m_table;
    std::unique_ptr<RecordingsTableWidgetManager> m_manager;
};

void tst_Export::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<testsupport::TempDir>();
    m_folder = QString::fromStdString(m_dir->path().string());
    // The chooser opens where it was last used: here, not in a folder of an earlier run.
    QSettings chooserState(QSettings::UserScope, "QtProject");
    chooserState.setValue("FileDialog/lastVisited", QUrl::fromLocalFile(m_folder));
    chooserState.sync();
    // The three records are added once, for all tests.
    m_manager = std::make_unique<RecordingsTableWidgetManager>(&m_table);
    const QDate day(2024, 1, 31);
    // Added out of order: the export sorts by start.
    m_manager->addRecordings({
        record("150000ub.au", QDateTime(day, QTime(15, 0)), outgoing, "", ""),
        record("090000ua.au", QDateTime(day, QTime(9, 0)), incoming, "ACME \"East\", Inc.",
            "Call back\nsoon, \"urgent\""),
        record("120000uc.au", QDateTime(day, QTime(12, 0)), std::nullopt, "Bob", "plain"),
    });
}

// Removing the settings file keeps the choices saved by one test from reaching the next, and the
// selection is cleared as well.
void tst_Export::init()
{
    QFile::remove(Settings::settingsFilePath());
    m_table.clearSelection();
}

// The driver gets each modal widget. For the chooser, it checks the title, selects the path and
// accepts, then runs afterChoosing while still inside the chooser, before the dialog can write.
// For a message box, it records "title|text" and closes the box. The result is empty if no box
// appeared.
QString tst_Export::exportTo(dlgExport &dialog, const QString &path, const std::function<void()> &afterChoosing)
{
    QString message;
    ModalDriver driver([&](QWidget *modal) {
        if (auto *chooser = qobject_cast<QFileDialog *>(modal)) {
            QCOMPARE(chooser->windowTitle(), QString("Export to CSV file"));
            selectFile(*chooser, path);
            // accept is virtual, so the call through QDialog still reaches the chooser's own
            // accept.
            static_cast<QDialog *>(chooser)->accept();
            if (afterChoosing)
                afterChoosing();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            message = box->windowTitle() + "|" + box->text();
            box->close();
        }
    });
    QTest::mouseClick(child<QPushButton>(dialog, "btnExportCSV"), Qt::LeftButton);
    return message;
}

// Every item is set: checked if its text is in names, unchecked otherwise. An empty list unchecks
// all of them.
void tst_Export::checkColumns(dlgExport &dialog, const QStringList &names)
{
    auto *list = child<QListWidget>(dialog, "lstColumns");
    for (int row = 0; row < list->count(); ++row)
        list->item(row)->setCheckState(names.contains(list->item(row)->text()) ? Qt::Checked : Qt::Unchecked);
}

void tst_Export::exportsAllRowsAndColumns()
{
    dlgExport dialog(nullptr, *m_manager);
    // With no stored settings, "all recordings" is the default.
    QVERIFY(child<QRadioButton>(dialog, "radAllRecordings")->isChecked());
    const QString path = m_folder + "/all.csv";
    QCOMPARE(exportTo(dialog, path), "Export|Export complete.\nOutput file: " + path);
    const Rows rows = readWithPython(path);
    // The file holds a header plus three rows sorted by start time: 09:00, 12:00, then 15:00.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0],
        (QStringList{"Date", "Time", "Line", "Dir", "Duration", "Number", "DTMF", "CID", "CIDName", "Notes", "Path"}));
    // The notes' newline is written as a literal backslash-n. Quotes and the comma inside a field
    // survive through CSV quoting.
    QCOMPARE(rows[1],
        (QStringList{"01/31/2024", "09:00:00", "Line 1", "IN", "00:59", "5551234", "", "", "ACME \"East\", Inc.",
            "Call back\\nsoon, \"urgent\"", "/rec/Line 1/20240131/090000ua.au"}));
    // A record with no direction gives an empty Dir cell.
    QCOMPARE(rows[2][3], QString()); // no direction
    QCOMPARE(rows[2][1], QString("12:00:00"));
    QCOMPARE(rows[3][3], QString("OUT"));
}

void tst_Export::exportsSelectedRowsAndColumns()
{
    // Rows are found by path with rowOf, since the table order need not match the order records
    // were added. Select | Rows selects whole rows.
    QItemSelectionModel *selection = m_table.selectionModel();
    for (const char *name : {"150000ub.au", "090000ua.au"}) {
        const int row = m_manager->rowOf(QString("/rec/Line 1/20240131/") + name);
        selection->select(m_table.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    dlgExport dialog(nullptr, *m_manager);
    child<QRadioButton>(dialog, "radSelectedRecordings")->setChecked(true);
    child<QCheckBox>(dialog, "chkOnlySelectedColumns")->setChecked(true);
    checkColumns(dialog, {"Date", "Path"});
    const QString path = m_folder + "/selected.csv";
    exportTo(dialog, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first raw line shows that every field is quoted, header included.
    QCOMPARE(file.readLine(), QByteArray("\"Date\",\"Path\"\n"));
    // Selected rows come out by start time, 09:00 before 15:00, though 15:00 was selected first.
    QCOMPARE(readWithPython(path),
        (Rows{{"Date", "Path"}, {"01/31/2024", "/rec/Line 1/20240131/090000ua.au"},
            {"01/31/2024", "/rec/Line 1/20240131/150000ub.au"}}));
}

void tst_Export::noCheckedColumnGivesEmptyHeaderAndFullRows()
{
    dlgExport dialog(nullptr, *m_manager);
    child<QCheckBox>(dialog, "chkOnlySelectedColumns")->setChecked(true);
    checkColumns(dialog, {});
    // A name typed without an extension gets ".csv".
    const QString path = m_folder + "/none.csv";
    QCOMPARE(exportTo(dialog, m_folder + "/none"), "Export|Export complete.\nOutput file: " + path);
    const Rows rows = readWithPython(path);
    QCOMPARE(rows.size(), 4);
    // The header row is empty, yet each data row still holds all 11 values.
    QVERIFY(rows[0].isEmpty());
    QCOMPARE(rows[1].size(), 11);
}

void tst_Export::choicesAreKept()
{
    auto checkedNames = [](dlgExport &dialog) {
        QStringList names;
        auto *list = child<QListWidget>(dialog, "lstColumns");
        for (int row = 0; row < list->count(); ++row)
            if (list->item(row)->checkState() == Qt::Checked)
                names << list->item(row)->text();
        return names;
    };
    {
        dlgExport dialog(nullptr, *m_manager);
        // Nothing stored yet: no column comes back checked.
        QVERIFY(checkedNames(dialog).isEmpty());
        // The column list stays disabled until "only selected columns" is checked. QTRY allows the
        // list to be enabled by a later event.
        QVERIFY(!child<QWidget>(dialog, "lstColumns")->isEnabled());
        child<QCheckBox>(dialog, "chkOnlySelectedColumns")->setChecked(true);
        QTRY_VERIFY(child<QWidget>(dialog, "lstColumns")->isEnabled());
        child<QRadioButton>(dialog, "radSelectedRecordings")->setChecked(true);
        checkColumns(dialog, {"Time", "CID"});
        // Exporting stores the choices, and the next dialog reads them back.
        exportTo(dialog, m_folder + "/first.csv");
    }
    {
        dlgExport dialog(nullptr, *m_manager);
        QCOMPARE(checkedNames(dialog), (QStringList{"Time", "CID"}));
        QVERIFY(child<QCheckBox>(dialog, "chkOnlySelectedColumns")->isChecked());
        QVERIFY(child<QRadioButton>(dialog, "radSelectedRecordings")->isChecked());
        child<QCheckBox>(dialog, "chkOnlySelectedColumns")->setChecked(false);
        child<QRadioButton>(dialog, "radAllRecordings")->setChecked(true);
        exportTo(dialog, m_folder + "/second.csv");
    }
    dlgExport dialog(nullptr, *m_manager);
    // After an export with "only selected columns" off, all 11 columns come back checked.
    QCOMPARE(checkedNames(dialog).size(), 11);
    QVERIFY(!child<QCheckBox>(dialog, "chkOnlySelectedColumns")->isChecked());
    QVERIFY(child<QRadioButton>(dialog, "radAllRecordings")->isChecked());
}

void tst_Export::failedWriteIsReported()
{
    // The chosen folder disappears before the file is written.
    const QString folder = m_folder + "/gone";
    QVERIFY(QDir().mkpath(folder));
    dlgExport dialog(nullptr, *m_manager);
    // afterChoosing removes the folder once the name is chosen and before the file is written.
    QCOMPARE(exportTo(dialog, folder + "/out.csv", [folder] { QDir(folder).removeRecursively(); }),
        QString("Export|An error occured during the export."));
}

void tst_Export::formulaCellsAreProtectedUnlessTurnedOff()
{
    // A table and manager of its own make this single record the first data row and leave the
    // shared table untouched.
    QTableView table;
    RecordingsTableWidgetManager manager(&table);
    auto r = record("090000ua.au", QDateTime(QDate(2024, 1, 31), QTime(9, 0)), incoming,
        "=HYPERLINK(\"http://x\",\"call\")", "@SUM(A1)|cmd");
    // The number starts with "+" yet is expected without a prefix in both modes. The CID name
    // starting with "=" and the notes starting with "@" get a leading apostrophe only when
    // protection is on.
    std::const_pointer_cast<RecordingInfo>(r)->number = "+1 (555) 123-4567";
    manager.addRecordings({ r });
    // Given nullopt, the lambda only returns the box's state. Otherwise it sets the box, exports,
    // and tells whether Number (cell 5), CIDName (cell 8) and Notes (cell 9) match. For example,
    // with protect true, cell 8 must be "'=HYPERLINK(...)".
    const auto exportWith = [&](std::optional<bool> protect) {
        dlgExport dialog(nullptr, manager);
        auto *box = child<QCheckBox>(dialog, "chkProtectAgainstFormulas");
        if (!protect)
            return box->isChecked();
        box->setChecked(*protect);
        // A new name each time: the chooser would ask before replacing a file.
        const QString path = m_folder + (*protect ? "/protected.csv" : "/raw.csv");
        exportTo(dialog, path);
        const Rows rows = readWithPython(path);
        QStringList cells = rows.value(1);
        return cells.value(5) == "+1 (555) 123-4567" && cells.value(8) == (*protect ? "'" : "") + r->cidName
            && cells.value(9) == (*protect ? "'" : "") + r->notes;
    };
    // The order matters: the default is on, then true, then false, and that last choice is what
    // the next dialog shows.
    QVERIFY(exportWith(std::nullopt)); // on by default
    QVERIFY(exportWith(true));
    QVERIFY(exportWith(false));
    QVERIFY(!exportWith(std::nullopt)); // the choice is kept
    dlgExport dialog(nullptr, manager);
    QCOMPARE(child<QCheckBox>(dialog, "chkProtectAgainstFormulas")->text(),
        QString("Protect against spreadsheet formulas"));
}

QTEST_MAIN(tst_Export)
#include "tst_Export.moc"
