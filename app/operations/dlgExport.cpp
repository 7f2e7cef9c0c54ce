/*
 * Export dialog that writes the table's recordings, all of them or only the selected ones, to a
 * CSV file with the chosen columns. The constructor lists every column checked, then
 * loadSettings() applies the stored choices. A repeating timer keeps the column list enabled only
 * while "only selected columns" is ticked. Pressing Export asks for a file, sorts the recordings
 * by start, writes them, saves the settings and reports the outcome in a box.
 */
#include "dlgExport.h"

#include "ui_dlgExport.h"

#include "ColumnListRecordingAdapter.h"
#include "CsvExport.h"
#include "ProgramSettings.h"
#include "RecordingsTableWidgetManager.h"

#include <QDebug>
#include <QFileDialog>
#include <QMessageBox>

#include <algorithm>

namespace {

constexpr int kTimerIntervalMs = 300;

} // namespace

dlgExport::dlgExport(QWidget *parent, RecordingsTableWidgetManager &table)
    : QDialog(parent)
    , m_uiTimer(new QTimer(this))
    , ui(std::make_unique<Ui::dlgExport>())
    , m_table(table)
{
    m_uiTimer->setObjectName(QStringLiteral("ui_timer"));
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    for (const QString &name : ColumnListRecordingAdapter::allColumns()) {
        auto *item = new QListWidgetItem(name, ui->lstColumns);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    loadSettings();
    m_uiTimer->setInterval(kTimerIntervalMs);
    m_uiTimer->start();
    // Called once right away so the list's enabled state is right before the first tick.
    on_ui_timer_timeout();
}

dlgExport::~dlgExport() = default;

void dlgExport::loadSettings()
{
    const QStringList checked = Settings::Export::readSelectedColumns();
    for (int row = 0; row < ui->lstColumns->count(); ++row) {
        QListWidgetItem *item = ui->lstColumns->item(row);
        // Every row is set here, so the all-checked state from the constructor is always replaced;
        // a column absent from the stored list ends up unchecked.
        item->setCheckState(checked.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
    ui->chkOnlySelectedColumns->setChecked(Settings::Export::readSelectedColumnsOnly());
    ui->chkProtectAgainstFormulas->setChecked(Settings::Export::readProtectAgainstFormulas());
    if (Settings::Export::readSelectedRecordingsOnly())
        ui->radSelectedRecordings->setChecked(true);
    else
        ui->radAllRecordings->setChecked(true);
}

void dlgExport::saveSettings()
{
    Settings::Export::saveSelectedColumns(chosenColumns());
    Settings::Export::saveSelectedColumnsOnly(ui->chkOnlySelectedColumns->isChecked());
    Settings::Export::saveSelectedRecordingsOnly(ui->radSelectedRecordings->isChecked());
    Settings::Export::saveProtectAgainstFormulas(ui->chkProtectAgainstFormulas->isChecked());
}

QStringList dlgExport::chosenColumns() const
{
    const bool onlyChecked = ui->chkOnlySelectedColumns->isChecked();
    QStringList names;
    for (int row = 0; row < ui->lstColumns->count(); ++row) {
        const QListWidgetItem *item = ui->lstColumns->item(row);
        // With the box unticked, every column is returned in list order, checked or not; since
        // saveSettings stores this list, saving then records every column as chosen.
        if (!onlyChecked || item->checkState() == Qt::Checked)
            names << item->text();
    }
    return names;
}

void dlgExport::on_ui_timer_timeout()
{
    ui->lstColumns->setEnabled(ui->chkOnlySelectedColumns->isChecked());
}

void dlgExport::on_btnClose_clicked()
{
    close();
}

void dlgExport::on_btnExportCSV_clicked()
{
    const QString filePath = askForFile();
    if (filePath.isEmpty())
        return;
    bool written = false;
    try {
        written = exportTo(filePath);
        // Runs even when exportTo returned false; only an exception skips saving.
        saveSettings();
    } catch (const std::exception &e) {
        qWarning() << "Export to" << filePath << "failed:" << e.what();
        // The exception's text goes only to the log; the user sees the general error box.
        written = false;
    }
    if (written)
        QMessageBox::information(this, tr("Export"), tr("Export complete.\nOutput file: %1").arg(filePath));
    else
        QMessageBox::critical(this, tr("Export"), tr("An error occured during the export."));
}

QString dlgExport::askForFile()
{
    QFileDialog chooser(this, tr("Export to CSV file"), QString(), tr("CSV files (*.csv);;All files (*.*)"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    // "calls" becomes "calls.csv", which spreadsheets open by double-click.
    chooser.setDefaultSuffix(QStringLiteral("csv"));
    // An empty string means the user cancelled, and the caller then does nothing.
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return {};
    return chooser.selectedFiles().constFirst();
}

bool dlgExport::exportTo(const QString &filePath) const
{
    std::vector<RecordingInfoPtr> recordings
        = ui->radSelectedRecordings->isChecked() ? m_table.selectedRecords() : m_table.allRecords();
    // The sort is stable, so recordings with the same start keep the table's order.
    std::stable_sort(recordings.begin(), recordings.end(),
        [](const RecordingInfoPtr &a, const RecordingInfoPtr &b) { return a->start < b->start; });
    return writeCsv(filePath, recordings, ColumnListRecordingAdapter(chosenColumns()),
        ui->chkProtectAgainstFormulas->isChecked() ? CsvCells::spreadsheetSafe : CsvCells::raw);
}
