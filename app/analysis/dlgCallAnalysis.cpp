/*
 * The constructor builds one row per recording and starts AnalysisTask. Its queued results update
 * cells in place and are kept in m_results by path. Apply stops the analysis, copies the check
 * states into m_results and hands a copy of them to a new ApplyTask. Its completion sets
 * m_applied, and the dialog is accepted once no error box is open.
 */
#include "dlgCallAnalysis.h"

#include "ui_dlgCallAnalysis.h"

#include "ApplyFindings.h"

#include <QHeaderView>
#include <QMessageBox>

namespace {

// Every cell is read-only. Only a cell that offers a change adds ItemIsUserCheckable to these
// flags.
constexpr Qt::ItemFlags kCellFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;

struct ColumnSpec {
    const char *title;
    int widthInDigits;
};

// Widths are counted in widths of the digit '0' in the table font, so the columns scale with the
// font.
constexpr ColumnSpec kColumns[dlgCallAnalysis::ColumnCount] = {
    {"Recording", 29}, {"Dir", 15}, {"DTMF", 30}, {"Caller ID", 30}, {"Caller Name", 50}, {"Path", 80}};

QString directionText(std::optional<direction_t> direction)
{
    if (!direction)
        return {};
    return *direction == incoming ? QStringLiteral("IN") : QStringLiteral("OUT");
}

bool offersChange(const QTableWidgetItem *cell)
{
    // The checkable flag is the sole sign that a cell offers a change. setMarks relies on it to
    // leave other cells alone.
    return cell->flags().testFlag(Qt::ItemIsUserCheckable);
}

/// The stored value, or the stored and the found one when the finding is a
/// change: then the cell becomes checkable and checked.
void showFinding(QTableWidgetItem *cell, const QString &oldText, const std::optional<QString> &newText, bool changed)
{
    // A change with no found value is shown as unchanged, since there is nothing to put after
    // "=>".
    changed = changed && newText;
    cell->setText(changed ? oldText + QStringLiteral(" => ") + *newText : oldText);
    if (changed) {
        cell->setFlags(kCellFlags | Qt::ItemIsUserCheckable);
        cell->setCheckState(Qt::Checked);
    } else {
        cell->setFlags(kCellFlags);
        // Clearing the check-state data removes a checkbox left over from an earlier result for
        // the same row.
        cell->setData(Qt::CheckStateRole, QVariant());
    }
}

} // namespace

dlgCallAnalysis::dlgCallAnalysis(std::vector<RecordingInfoPtr> recordings, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::dlgCallAnalysis>())
    , m_analysisTask(this)
    , m_recordings(std::move(recordings))
{
    ui->setupUi(this);
    // The buttons keep their place and size when the bar is hidden.
    QSizePolicy barPolicy = ui->prbProgress->sizePolicy();
    barPolicy.setRetainSizeWhenHidden(true);
    ui->prbProgress->setSizePolicy(barPolicy);
    // buildTable fills m_rowByPath, which updateRecordingEntry needs, so it runs before the task
    // is started.
    buildTable();

    // Queued, so results are handled on this thread, in arrival order.
    connect(&m_analysisTask, &AnalysisTask::recordingProcessed, this, &dlgCallAnalysis::updateRecordingEntry,
            Qt::QueuedConnection);
    connect(&m_analysisTask, &Task::done, this, &dlgCallAnalysis::on_analysis_task_done, Qt::QueuedConnection);
    connect(&m_analysisTask, &Task::progress, this, &dlgCallAnalysis::on_analysis_task_progress, Qt::QueuedConnection);
    connect(&m_analysisTask, &Task::error, this, &dlgCallAnalysis::on_analysis_task_error, Qt::QueuedConnection);
    m_analysisTask.setRecordings(m_recordings);
    m_analysisTask.start();
}

dlgCallAnalysis::~dlgCallAnalysis()
{
    // The tasks end before the table they report to goes.
    m_analysisTask.terminate();
    // Destroying the ApplyTask runs its destructor, which calls terminate() before its members go.
    m_applyTask.reset();
}

void dlgCallAnalysis::buildTable()
{
    QTableWidget *table = ui->table;
    table->setColumnCount(ColumnCount);
    // Example: with a 7-pixel '0', the Recording column is 29 * 7 = 203 pixels wide.
    const int digit = table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    QStringList titles;
    for (const ColumnSpec &column : kColumns)
        titles << tr(column.title);
    table->setHorizontalHeaderLabels(titles);
    for (int column = 0; column < ColumnCount; ++column)
        table->setColumnWidth(column, kColumns[column].widthInDigits * digit);

    // On the header items: the table's style sheet would override a font set on the header view.
    QFont bold = table->horizontalHeader()->font();
    bold.setBold(true);
    for (int column = 0; column < ColumnCount; ++column)
        table->horizontalHeaderItem(column)->setFont(bold);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    // Adds 4 pixels to the font's line spacing. Using the same value as minimum and default keeps
    // every row this tall.
    const int rowHeight = table->fontMetrics().lineSpacing() + 4;
    table->verticalHeader()->setMinimumSectionSize(rowHeight);
    table->verticalHeader()->setDefaultSectionSize(rowHeight);

    table->setRowCount(static_cast<int>(m_recordings.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < ColumnCount; ++column) {
            auto *cell = new QTableWidgetItem;
            cell->setFlags(kCellFlags);
            table->setItem(row, column, cell);
        }
        // Row i always shows m_recordings[i]. Apply later reads the path back from the Path cell.
        const RecordingInfo &record = *m_recordings[static_cast<std::size_t>(row)];
        fillRow(row, record);
        // With duplicate paths, QHash::insert keeps the last row, so results update only that row.
        m_rowByPath.insert(record.path, row);
    }
}

void dlgCallAnalysis::fillRow(int row, const RecordingInfo &record)
{
    QTableWidget *table = ui->table;
    table->item(row, ColRecording)->setText(record.start.toString(QStringLiteral("MM/dd/yyyy HH:mm:ss")));
    table->item(row, ColDirection)->setText(directionText(record.direction));
    table->item(row, ColDtmf)->setText(record.dtmf);
    table->item(row, ColCallerId)->setText(record.cid);
    table->item(row, ColCallerName)->setText(record.cidName);
    table->item(row, ColPath)->setText(record.path);
}

void dlgCallAnalysis::updateRecordingEntry(RecordingAnalysisResult res)
{
    // Once Apply was pressed the table shows what is being written.
    if (!res.recording || m_applyTask || m_applied)
        return;
    const QString &path = res.recording->path;
    const auto found = m_rowByPath.constFind(path);
    // A result for a path not in the table is dropped, not stored.
    if (found == m_rowByPath.cend())
        return;
    const int row = *found;
    // The file as its analysis read it: the table's record may be older.
    const HeaderValues old = res.header.value_or(HeaderValues::of(*res.recording));
    // changedFindings decides for each field whether the found value counts as a change against
    // `old`. showFinding only displays that decision.
    const FindingChanges changes = changedFindings(res, old);
    QTableWidget *table = ui->table;
    std::optional<QString> newDirection;
    if (res.newDirection)
        newDirection = directionText(*res.newDirection);
    showFinding(table->item(row, ColDirection), directionText(old.direction), newDirection, changes.direction);
    showFinding(table->item(row, ColDtmf), old.dtmf, res.newDtmf, changes.dtmf);
    showFinding(table->item(row, ColCallerId), old.callerId, res.newCallerId, changes.callerId);
    showFinding(table->item(row, ColCallerName), old.callerName, res.newCallerName, changes.callerName);
    table->item(row, ColPath)->setText(path);
    // The result is stored even when nothing changed. A later result for the same path replaces
    // it.
    m_results.insert(path, res);
}

QList<QTableWidgetItem *> dlgCallAnalysis::allCells() const
{
    QList<QTableWidgetItem *> cells;
    for (int row = 0; row < ui->table->rowCount(); ++row)
        for (int column = 0; column < ColumnCount; ++column)
            cells << ui->table->item(row, column);
    return cells;
}

void dlgCallAnalysis::setMarks(const QList<QTableWidgetItem *> &cells, bool marked)
{
    // Cells without a change are skipped, so selecting whole rows marks only the offered findings.
    for (QTableWidgetItem *cell : cells)
        if (offersChange(cell))
            cell->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
}

void dlgCallAnalysis::on_btnMarkAll_clicked() { setMarks(allCells(), true); }
void dlgCallAnalysis::on_btnUnmarkAll_clicked() { setMarks(allCells(), false); }
void dlgCallAnalysis::on_btnMarkSelected_clicked() { setMarks(ui->table->selectedItems(), true); }
void dlgCallAnalysis::on_btnUnmarkSelected_clicked() { setMarks(ui->table->selectedItems(), false); }

void dlgCallAnalysis::on_btnApply_clicked()
{
    // Findings that arrive from now on could not be marked any more.
    m_analysisTask.terminate();

    QTableWidget *table = ui->table;
    // A cell that never got check-state data reads as Unchecked, so findings that were never
    // offered are never marked.
    const auto marked = [table](int row, int column) { return table->item(row, column)->checkState() == Qt::Checked; };
    for (int row = 0; row < table->rowCount(); ++row) {
        // operator[] creates a default result for a row whose analysis has not arrived, and its
        // marks come out false. Rows sharing a path write to the same entry, and the last row
        // wins.
        RecordingAnalysisResult &result = m_results[table->item(row, ColPath)->text()];
        result.directionMark = marked(row, ColDirection);
        result.dtmfMark = marked(row, ColDtmf);
        result.callerIdMark = marked(row, ColCallerId);
        result.callerNameMark = marked(row, ColCallerName);
    }

    // Close is disabled, and reject() returns while m_applyTask is set, so the dialog stays open
    // until the write is done.
    ui->btnApply->setEnabled(false);
    ui->btnClose->setEnabled(false);
    ui->prbProgress->setValue(ui->prbProgress->minimum());
    ui->prbProgress->show();

    // The task receives copies of m_results and m_recordings, so later changes here do not reach
    // the write.
    m_applyTask = std::make_unique<ApplyTask>(m_results, m_recordings, ui->chkBackupOldValues->isChecked());
    connect(m_applyTask.get(), &Task::done, this, &dlgCallAnalysis::on_apply_task_done, Qt::QueuedConnection);
    connect(m_applyTask.get(), &Task::progress, this, &dlgCallAnalysis::on_apply_task_progress, Qt::QueuedConnection);
    connect(m_applyTask.get(), &Task::error, this, &dlgCallAnalysis::on_apply_task_error, Qt::QueuedConnection);
    m_applyTask->start();
}

void dlgCallAnalysis::on_btnClose_clicked() { reject(); }

void dlgCallAnalysis::reject()
{
    if (m_applyTask)
        return;
    m_analysisTask.terminate();
    QDialog::reject();
}

void dlgCallAnalysis::on_analysis_task_done()
{
    // Once Apply was pressed the bar shows the writing.
    if (!m_applyTask && !m_applied)
        ui->prbProgress->hide();
}

void dlgCallAnalysis::on_analysis_task_progress(float value)
{
    // Example: a share of 0.375 sets 37, because the cast truncates.
    if (!m_applyTask && !m_applied)
        ui->prbProgress->setValue(static_cast<int>(value * 100.0f));
}

void dlgCallAnalysis::on_analysis_task_error(const QString &description) { showError(description); }

void dlgCallAnalysis::on_apply_task_progress(float value)
{
    ui->prbProgress->setValue(static_cast<int>(value * 100.0f));
}

void dlgCallAnalysis::on_apply_task_error(const QString &description) { showError(description); }

void dlgCallAnalysis::on_apply_task_done()
{
    disconnect(m_applyTask.get(), nullptr, this, nullptr);
    m_applyTask.reset();
    // m_applied takes over from m_applyTask as the sign that Apply happened. This keeps
    // updateRecordingEntry and the analysis handlers ignoring late input.
    m_applied = true;
    acceptWhenApplied();
}

void dlgCallAnalysis::showError(const QString &description)
{
    // QMessageBox::critical runs its own event loop, so queued errors can call showError again
    // while a box is open. Such calls only append, and this outer loop shows their messages
    // afterwards.
    m_pendingErrors << description;
    if (m_showingErrors)
        return;
    m_showingErrors = true;
    while (!m_pendingErrors.isEmpty())
        QMessageBox::critical(this, tr("Error"), m_pendingErrors.takeFirst());
    m_showingErrors = false;
    // The write may have finished while a box was open, so the dialog is accepted here.
    acceptWhenApplied();
}

void dlgCallAnalysis::acceptWhenApplied()
{
    // An error box of the writing stays readable until the user closes it.
    if (m_applied && !m_showingErrors)
        accept();
}
