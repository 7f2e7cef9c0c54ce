/*
 * Ties a QTableView to a RecordingsTableModel that this object owns. It sets up the header, the
 * column widths and a fixed row height, and passes selection, current-row and activation changes
 * on as its own signals. Batches of recordings go to the model with sorting paused. A single-shot
 * timer turns the view's sorting back on after a delay that grows with the row count, and the view
 * then sorts once by the header's indicator. Quick-search text from an optional line edit goes to
 * the model, and the selection is carried across by record id rather than by row.
 */
#include "RecordingsTableWidgetManager.h"

#include "ContextMenuHeaderView.h"

#include <QDebug>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <array>

namespace {

// Interval used until the first `holdSorting`, which restarts the timer with `sortingDelayFor`
// instead.
constexpr int kSortingTimerMs = 500;
// Pixels added in the date column for rows that are not in progress, in `autosizeColumns`.
constexpr int kCheckBoxAllowance = 20;
// Padding added to the widest estimated text of a column.
constexpr int kCellMargin = 20;
constexpr int kMinimumAutoWidth = 60;

/// Default column widths in widths of the digit 0. The date column fits
/// "08/08/2020 02:20:20 AM" plus room for the check box.
constexpr std::array<int, RecordingsTableColumns::ColumnCount> kDefaultWidths = {29, 30, 6, 8, 20, 20, 20, 25, 50};

/// Text widths from cached character widths: measuring every text of a
/// full table takes seconds, adding up its characters' widths milliseconds.
/// Kerning makes a difference of a pixel or so, which the column margin covers.
class TextWidths {
public:
    // A width of -1 marks a Latin-1 character not yet measured, because 0 can be a real advance.
    explicit TextWidths(const QFont &font) : m_metrics(font) { m_latin1.fill(-1); }

    // Sums the cached advances: "12" costs the width of '1' plus the width of '2', each measured
    // at most once per TextWidths.
    int estimate(const QString &text)
    {
        int width = 0;
        for (const QChar character : text)
            width += characterWidth(character);
        return width;
    }

private:
    int characterWidth(QChar character)
    {
        const char16_t code = character.unicode();
        // Codes below 256 index the array directly; all others go to the hash.
        if (code < m_latin1.size()) {
            int &cached = m_latin1[code];
            if (cached < 0)
                cached = m_metrics.horizontalAdvance(character);
            return cached;
        }
        const auto known = m_others.constFind(code);
        if (known != m_others.cend())
            return *known;
        // `insert` returns an iterator to the stored width, so a new character is measured and
        // cached in one step.
        return *m_others.insert(code, m_metrics.horizontalAdvance(character));
    }

    QFontMetrics m_metrics;
    std::array<int, 256> m_latin1;
    QHash<char16_t, int> m_others;
};

} // namespace

// The header is replaced before `setModel` so that the model reaches the new header.
// `setupColumns` comes after `setModel` because column widths need the model's columns.
RecordingsTableWidgetManager::RecordingsTableWidgetManager(QTableView *table, QObject *parent)
    : QObject(parent), m_table(table), m_model(new RecordingsTableModel(this))
{
    m_table->setHorizontalHeader(new ContextMenuHeaderView(m_table));
    m_table->setModel(m_model);
    setupColumns();

    m_sortingTimer.setSingleShot(true);
    m_sortingTimer.setInterval(kSortingTimerMs);
    connect(&m_sortingTimer, &QTimer::timeout, this, &RecordingsTableWidgetManager::onSortingTimer);
    // The selection model exists only once a model is set, so these connections must follow
    // `setModel`.
    QItemSelectionModel *selection = m_table->selectionModel();
    connect(selection, &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        // Emits only when the new current row yields a record.
        if (const RecordingInfoPtr record = recordAt(current.row()))
            Q_EMIT currentRecordingChanged(record->path);
    });
    connect(selection, &QItemSelectionModel::selectionChanged, this, &RecordingsTableWidgetManager::selectionChanged);
    // A layout change (a sort, a search) keeps the selected records but says nothing.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &RecordingsTableWidgetManager::selectionChanged);
    // Sends the row in display order, not a record: it is only valid until the next sort or
    // search.
    connect(m_table, &QAbstractItemView::activated, this, [this](const QModelIndex &index) {
        if (index.isValid())
            Q_EMIT rowActivated(index.row());
    });
    // The main window shows its own menu.
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
}

RecordingsTableWidgetManager::~RecordingsTableWidgetManager()
{
    // The guarded pointer is null if the box is already gone, so only a live box is touched.
    if (m_searchBox)
        m_searchBox->removeEventFilter(this);
}

QStringList RecordingsTableWidgetManager::columnTitles()
{
    return RecordingsTableModel::columnTitles();
}

// Gives rows/10 ms, clamped to 250..5000. For example, 1000 rows give 100, raised to 250 ms; 20000
// rows give 2000 ms; 100000 rows are capped at 5000 ms.
int RecordingsTableWidgetManager::sortingDelayFor(int rows)
{
    return std::min(5000, std::max(250, rows / 10));
}

void RecordingsTableWidgetManager::setupColumns()
{
    QHeaderView *header = m_table->horizontalHeader();
    QFont headerFont = header->font();
    headerFont.setBold(true);
    header->setFont(headerFont);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Rows are selected, never columns; a highlighted column header would ask
    // for every row of every column at each paint.
    header->setHighlightSections(false);
    // Widths scale with the font's digit width, so a larger font widens every column.
    applyDefaultWidths();

    // One height for every row, set once: per-row heights cost time at this table size.
    m_rowHeight = m_table->fontMetrics().height() + 4;
    QHeaderView *rows = m_table->verticalHeader();
    rows->setMinimumSectionSize(m_rowHeight);
    rows->setDefaultSectionSize(m_rowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Reapplies the current limit so the row header is sized with the fonts just set.
    setMaxRows(m_maxRows);
    m_table->setWordWrap(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void RecordingsTableWidgetManager::setMaxRows(int rows)
{
    // Limits below 1 become 1. With 5000 the header fits the text "5000", a small icon and 16
    // pixels.
    m_maxRows = std::max(1, rows);
    // Room for the highest row number and the playing icon.
    const int iconSize = m_table->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_table);
    m_table->verticalHeader()->setMinimumWidth(
        m_table->fontMetrics().horizontalAdvance(QString::number(m_maxRows)) + iconSize + 16);
    // The view sizes its row header only when laid out: a new limit shows at once.
    m_table->doItemsLayout();
}

void RecordingsTableWidgetManager::applyDefaultWidths()
{
    const int digitWidth = m_table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int column = 0; column < ColumnCount; ++column)
        m_table->setColumnWidth(column, kDefaultWidths[size_t(column)] * digitWidth);
}

bool RecordingsTableWidgetManager::addRecording(const RecordingInfoPtr &record)
{
    // True only when the record became a new row; an update of an existing path, or a full table,
    // gives false.
    return addRecordings({record}) == 1;
}

int RecordingsTableWidgetManager::addRecordings(const std::vector<RecordingInfoPtr> &batch)
{
    // The count before the batch bounds how many new records fit and sets the sorting delay.
    const int recordsBefore = recordCount();
    std::vector<RecordingInfoPtr> fresh;
    fresh.reserve(batch.size());
    QHash<QString, size_t> freshIndex;
    for (const RecordingInfoPtr &record : batch) {
        if (!record)
            continue;
        // A full table still refreshes its rows: a recording that was in
        // progress must not stay red once the logger has finished it.
        if (m_model->contains(record->path)) {
            updateRecording(record);
            continue;
        }
        // A path repeated in the batch keeps its first slot but takes the later record, so the
        // last one wins and it counts once against the limit.
        if (const auto seen = freshIndex.constFind(record->path); seen != freshIndex.cend()) {
            fresh[*seen] = record;
            continue;
        }
        // With a limit of 100 and 98 records, the first two new paths are kept and the rest are
        // dropped; updates above still reach records already in the table.
        if (recordsBefore + int(fresh.size()) >= m_maxRows)
            continue;
        freshIndex.insert(record->path, fresh.size());
        fresh.push_back(record);
    }
    // With nothing new, sorting is not paused, and the updates have already moved their rows.
    if (fresh.empty())
        return 0;
    // Sorting is paused before the append, so each batch restarts the timer and a burst of batches
    // sorts once, after it goes quiet.
    holdSorting(recordsBefore);
    return m_model->appendRecords(fresh);
}

void RecordingsTableWidgetManager::holdSorting(int rowsBefore)
{
    if (m_table->isSortingEnabled()) {
        m_table->setSortingEnabled(false);
        // Keep showing which order the table will return to.
        m_table->horizontalHeader()->setSortIndicatorShown(true);
    }
    m_model->suspendSorting();
    m_sortingTimer.start(sortingDelayFor(rowsBefore));
}

void RecordingsTableWidgetManager::onSortingTimer()
{
    // Sorts once, by the header's indicator, and sorts again on header clicks.
    m_table->setSortingEnabled(true);
}

bool RecordingsTableWidgetManager::updateRecording(const RecordingInfoPtr &record)
{
    return m_model->updateRecord(record);
}

bool RecordingsTableWidgetManager::removeRecording(const QString &path)
{
    return m_model->removeRecord(path);
}

void RecordingsTableWidgetManager::clear()
{
    m_model->clear();
}

bool RecordingsTableWidgetManager::isFull() const
{
    // Counts records the search hides too, matching the limit in `addRecordings`.
    return recordCount() >= m_maxRows;
}

int RecordingsTableWidgetManager::rowCount() const
{
    return m_model->rowCount();
}

int RecordingsTableWidgetManager::recordCount() const
{
    return m_model->recordCount();
}

RecordingInfoPtr RecordingsTableWidgetManager::recordAt(int row) const
{
    return m_model->recordAt(row);
}

RecordingInfoPtr RecordingsTableWidgetManager::currentRecord() const
{
    // With no current index the row is -1.
    return recordAt(m_table->currentIndex().row());
}

std::vector<RecordingInfoPtr> RecordingsTableWidgetManager::selectedRecords() const
{
    std::vector<RecordingInfoPtr> records;
    std::vector<bool> seen(size_t(rowCount()), false);
    const QItemSelection selection = m_table->selectionModel()->selection();
    size_t rows = 0;
    for (const QItemSelectionRange &range : selection)
        rows += size_t(range.height());
    // Overlapping ranges can add up to more than the row count, so the reserve is capped there.
    records.reserve(std::min(rows, seen.size()));
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (seen[size_t(row)])
                continue;
            seen[size_t(row)] = true;
            // Rows in progress cannot be selected, even inside a selected range.
            if (m_model->isSelectable(row))
                records.push_back(recordAt(row));
        }
    }
    return records;
}

std::vector<RecordingsTableWidgetManager::StartAndRecord> RecordingsTableWidgetManager::selectedRecordsByStart() const
{
    std::vector<StartAndRecord> records;
    // `selectedRows` is ascending, so the stable sort keeps equal starts top to bottom.
    for (const int row : selectedRows())
        records.emplace_back(m_model->startKeyAt(row), recordAt(row));
    std::stable_sort(records.begin(), records.end(),
        [](const StartAndRecord &a, const StartAndRecord &b) { return a.first < b.first; });
    return records;
}

QList<int> RecordingsTableWidgetManager::selectedRows() const
{
    // One flag per row merges overlapping ranges, and the scan returns the rows in ascending
    // order.
    std::vector<bool> selected(size_t(rowCount()), false);
    const QItemSelection selection = m_table->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            selected[size_t(row)] = true;
    }
    QList<int> rows;
    for (int row = 0; row < int(selected.size()); ++row) {
        if (selected[size_t(row)] && m_model->isSelectable(row))
            rows.append(row);
    }
    return rows;
}

bool RecordingsTableWidgetManager::isRowSelected(int row) const
{
    // Whole rows are selected, so column 0 stands for the row.
    return row >= 0 && row < rowCount() && m_table->selectionModel()->isSelected(m_model->index(row, ColDateTime));
}

std::vector<RecordingInfoPtr> RecordingsTableWidgetManager::checkedRecords() const
{
    // Only the rows the quick search lists, like `allRecords`.
    return m_model->listedRecords(true);
}

std::vector<RecordingInfoPtr> RecordingsTableWidgetManager::allRecords() const
{
    return m_model->listedRecords(false);
}

bool RecordingsTableWidgetManager::hasSelection() const
{
    // The view has no selection model before a model is set.
    return m_table->selectionModel() && m_table->selectionModel()->hasSelection();
}

int RecordingsTableWidgetManager::rowOf(const QString &path) const
{
    return m_model->rowOf(path);
}

void RecordingsTableWidgetManager::setTimeFormat24(bool on)
{
    // The model takes the opposite sense: 24-hour on means 12-hour off.
    m_hours12 = !on;
    m_model->setHours12(m_hours12);
}

void RecordingsTableWidgetManager::highlightRow(int row, bool on)
{
    const int previous = highlightedRow();
    // Turning off clears whichever row is marked, not only `row`.
    m_model->setMarkedRow(on ? row : -1);
    qDebug() << "Playing row:" << highlightedRow() << "previously:" << previous;
}

int RecordingsTableWidgetManager::highlightedRow() const
{
    return m_model->markedRow();
}

bool RecordingsTableWidgetManager::isRowHighlighted(int row) const
{
    // -1, meaning no playing row, never counts as highlighted.
    return row >= 0 && row == highlightedRow();
}

int RecordingsTableWidgetManager::sortIndicatorAllowance() const
{
    const QHeaderView *header = m_table->horizontalHeader();
    QStyle *style = header->style();
    // Room for the sort arrow plus three header margins.
    return style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header)
        + 3 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
}

// Measures only the listed rows, in bold for rows in progress and in the normal font otherwise.
// Hidden columns, and columns whose listed cells are all empty, keep their width.
void RecordingsTableWidgetManager::autosizeColumns()
{
    QFont boldFont = m_table->font();
    boldFont.setBold(true);
    TextWidths normal(m_table->font());
    TextWidths bold(boldFont);
    const QHeaderView *header = m_table->horizontalHeader();
    const QFontMetrics headerMetrics(header->font());
    for (int column = 0; column < ColumnCount; ++column) {
        if (m_table->isColumnHidden(column))
            continue;
        int widest = 0;
        for (int row = 0; row < rowCount(); ++row) {
            const QModelIndex cell = m_model->index(row, column);
            const QString text = cell.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const bool inProgress = recordAt(row)->inProgress;
            // The check-box room is added only to date cells of rows that are not in progress.
            const int allowance = column == ColDateTime && !inProgress ? kCheckBoxAllowance : 0;
            widest = std::max(widest, (inProgress ? bold : normal).estimate(text) + allowance);
        }
        qDebug() << "Column" << column << "width:" << widest;
        if (widest == 0)
            continue;
        // The header's text and its sort arrow must fit too.
        const int title = std::max(header->sectionSizeHint(column),
            headerMetrics.horizontalAdvance(columnTitles().at(column)) + sortIndicatorAllowance());
        // For example, a widest text of 180 with a title of 90 gives max(200, 90, 60) = 200.
        m_table->setColumnWidth(column, std::max({widest + kCellMargin, title, kMinimumAutoWidth}));
    }
}

void RecordingsTableWidgetManager::setColumnVisibility(const QList<bool> &visible)
{
    // Columns past the end of `visible` keep their current state.
    const int count = std::min(int(visible.size()), int(ColumnCount));
    int shown = 0;
    for (int column = 0; column < ColumnCount; ++column)
        shown += (column < count ? visible[column] : !m_table->isColumnHidden(column)) ? 1 : 0;
    if (shown == 0) {
        qWarning() << "Refused to hide every column of the recordings table";
        return;
    }
    for (int column = 0; column < count; ++column)
        m_table->setColumnHidden(column, !visible[column]);
}

void RecordingsTableWidgetManager::resetColumns()
{
    QHeaderView *header = m_table->horizontalHeader();
    for (int logical = 0; logical < ColumnCount; ++logical) {
        header->setSectionHidden(logical, false);
        // Going up in logical order, each move targets a position at or after the current one, so
        // the columns already placed stay put.
        header->moveSection(header->visualIndex(logical), logical);
    }
    applyDefaultWidths();
}

void RecordingsTableWidgetManager::setSearchBox(QLineEdit *box)
{
    if (m_searchBox)
        m_searchBox->removeEventFilter(this);
    m_searchBox = box;
    // A null box only detaches the old one.
    if (!box)
        return;
    box->setClearButtonEnabled(true);
    connect(box, &QLineEdit::textChanged, this, &RecordingsTableWidgetManager::setSearchText);
    box->installEventFilter(this);
}

void RecordingsTableWidgetManager::setSearchText(const QString &text)
{
    // Across a change of the listed rows the selection model keeps a
    // persistent index per selected row, and hands each to the model to
    // move: seconds for a large selection. The selection goes across by
    // record instead, as runs of rows.
    QItemSelectionModel *selection = m_table->selectionModel();
    std::vector<int> selectedIds;
    // A change of case alone lists the same rows, because the search ignores case, so the
    // selection is left in place. Only selectable rows are carried across.
    if (text.toCaseFolded() != searchText().toCaseFolded() && selection->hasSelection()) {
        const QList<int> rows = selectedRows();
        selectedIds.reserve(size_t(rows.size()));
        for (const int row : rows)
            selectedIds.push_back(m_model->recordIdAt(row));
        // Clearing first leaves no persistent selection indexes for the relisting to move.
        selection->clearSelection();
    }
    // The model relists first so that the ids can be mapped to their new rows.
    m_model->setSearchText(text);
    selectRecordIds(selectedIds);
    // Setting the box's text emits `textChanged`, which calls back here with the same text; this
    // comparison ends that loop.
    if (m_searchBox && m_searchBox->text() != text)
        m_searchBox->setText(text);
}

void RecordingsTableWidgetManager::selectRecordIds(const std::vector<int> &ids)
{
    if (ids.empty())
        return;
    // Ids whose records the new search hides map to -1 and stay unselected.
    std::vector<bool> selected(size_t(rowCount()), false);
    for (const int id : ids) {
        const int row = m_model->rowOfRecordId(id);
        if (row >= 0)
            selected[size_t(row)] = true;
    }
    QItemSelection runs;
    // Joins adjacent rows into ranges spanning every column: rows 2, 3, 4 and 7 become ranges 2–4
    // and 7–7.
    for (int row = 0; row < rowCount();) {
        if (!selected[size_t(row)]) {
            ++row;
            continue;
        }
        const int top = row;
        while (row < rowCount() && selected[size_t(row)])
            ++row;
        runs.append(QItemSelectionRange(m_model->index(top, 0), m_model->index(row - 1, ColumnCount - 1)));
    }
    if (runs.isEmpty())
        return;
    QItemSelectionModel *selection = m_table->selectionModel();
    selection->select(runs, QItemSelectionModel::Select);
    // An empty selection after it settles the runs into the model's ranges:
    // as its current selection they would be copied whole for every row
    // header that is painted.
    selection->select(QItemSelection(), QItemSelectionModel::Select);
}

bool RecordingsTableWidgetManager::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the box gets events while it is being destroyed, when
    // comparing with the guarded pointer would cast a mere QWidget.
    if (event->type() == QEvent::KeyPress && watched == m_searchBox
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_searchBox->text().isEmpty()) {
        m_searchBox->clear();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

QString RecordingsTableWidgetManager::countText() const
{
    // With no search every record is listed, so only the total is shown.
    if (searchText().isEmpty())
        return tr("Total recordings found: %1").arg(recordCount());
    return tr("%1 of %2 recordings").arg(rowCount()).arg(recordCount());
}
