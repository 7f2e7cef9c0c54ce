/*
 * Keeps a QTableWidget of recordings in step with records keyed by path. Rows are added in
 * batches, refreshed in place, removed, and looked up through a cached path-to-row index that is
 * rebuilt once sorting has moved rows. Sorting is switched off while batches arrive and switched
 * back on by a single-shot timer. Cell items are created only where needed and styled for
 * in-progress and playing rows. Date cells are reformatted for 12/24 hours only while visible. A
 * persistent index tracks the playing row, which also gets a header icon.
 */
#include "RecordingsTableWidgetManager.h"

#include "ContextMenuHeaderView.h"
#include "DateTableWidgetItem.h"
#include "RecordingTextFormats.h"

#include <QDebug>
#include <QFontMetrics>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>

#include <algorithm>
#include <array>

namespace {

using TextItem = TypedTableWidgetItem<QString>;

// This is only the initial interval; holdSorting restarts the timer with a delay scaled to the
// table size.
constexpr int kSortingTimerMs = 500;
// Extra pixels counted for the box of a checkable cell when autosizing columns.
constexpr int kCheckBoxAllowance = 20;
const QColor kRed(255, 0, 0);

/// Default column widths in widths of the digit 0. The date column fits
/// "08/08/2020 02:20:20 AM" plus room for the check box.
constexpr std::array<int, RecordingsTableWidgetManager::ColumnCount> kDefaultWidths = {29, 30, 6, 8, 20, 20, 20, 25, 50};

QString directionText(const std::optional<direction_t> &direction)
{
    // When no direction is known, the cell stays empty.
    if (!direction)
        return {};
    return *direction == incoming ? QStringLiteral("IN") : QStringLiteral("OUT");
}

QString cellText(const RecordingInfo &record, int column)
{
    using M = RecordingsTableWidgetManager;
    // A row still being recorded shows only its line and an in-progress note; every other column
    // stays empty.
    if (record.inProgress) {
        if (column == M::ColLine)
            return record.lineName;
        return column == M::ColDirection ? QStringLiteral("IN PROGRESS") : QString();
    }
    switch (column) {
    case M::ColLine:
        return record.lineName;
    case M::ColDirection:
        return directionText(record.direction);
    case M::ColDuration:
        // A negative length leaves the duration cell empty.
        return record.length < 0 ? QString() : formatDuration(record.length, false);
    case M::ColNumber:
        return formatPhoneNumber(record.number);
    case M::ColDtmf:
        return formatPhoneNumber(record.dtmf);
    case M::ColCid:
        return formatPhoneNumber(record.cid);
    case M::ColCidName:
        return record.cidName;
    case M::ColNotes:
        return record.notes;
    default:
        return {};
    }
}

/// Sets a role, but leaves a role that was never set unset: most cells never
/// carry colours or fonts, and each stored role costs memory in every cell.
void setRole(QTableWidgetItem *cell, int role, const QVariant &value)
{
    if (!value.isValid() && !cell->data(role).isValid())
        return;
    cell->setData(role, value);
}

/// Text widths from cached character widths: measuring every text of a
/// full table takes seconds, adding up its characters' widths milliseconds.
/// Kerning makes a difference of a pixel or so, which the column margin covers.
class TextWidths {
public:
    // A width of -1 marks a slot of the first 256 code points that has not been measured yet.
    explicit TextWidths(const QFont &font) : m_metrics(font) { m_latin1.fill(-1); }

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
        // Codes below 256 use the flat array and others use the hash; for example, 'A' (65) is
        // measured once and then read from slot 65.
        if (code < m_latin1.size()) {
            int &cached = m_latin1[code];
            if (cached < 0)
                cached = m_metrics.horizontalAdvance(character);
            return cached;
        }
        const auto known = m_others.constFind(code);
        if (known != m_others.cend())
            return *known;
        // insert returns an iterator to the new entry, so the measured width is stored and
        // returned in one step.
        return *m_others.insert(code, m_metrics.horizontalAdvance(character));
    }

    QFontMetrics m_metrics;
    std::array<int, 256> m_latin1;
    QHash<char16_t, int> m_others;
};

} // namespace

RecordingsTableWidgetManager::RecordingsTableWidgetManager(QTableWidget *table, QObject *parent)
    : QObject(parent),
      m_table(table),
      m_playingIcon(QStringLiteral(":/icons/audio/side_playing.png")),
      m_inProgressText(kRed),
      m_highlightText(Qt::white),
      m_highlightBackground(kRed)
{
    // Starts from an empty table, whatever it held before.
    m_table->clear();
    m_table->setRowCount(0);
    reserveIndexes();
    m_table->setHorizontalHeader(new ContextMenuHeaderView(m_table));
    setupColumns();

    // Single-shot: each hold restarts it, so sorting returns only after no batch has arrived for
    // the whole delay.
    m_sortingTimer.setSingleShot(true);
    m_sortingTimer.setInterval(kSortingTimerMs);
    connect(&m_sortingTimer, &QTimer::timeout, this, &RecordingsTableWidgetManager::onSortingTimer);
    connect(m_table, &QTableWidget::currentCellChanged, this, &RecordingsTableWidgetManager::onCurrentCellChanged);
    // Scrolling and header clicks can bring date cells into view that still use the old time
    // format.
    connect(m_table->verticalScrollBar(), &QScrollBar::valueChanged, this,
        &RecordingsTableWidgetManager::refreshVisibleDateCells);
    connect(m_table->horizontalScrollBar(), &QScrollBar::valueChanged, this,
        &RecordingsTableWidgetManager::refreshVisibleDateCells);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionClicked, this,
        &RecordingsTableWidgetManager::refreshVisibleDateCells);
    // The main window shows its own menu.
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
}

RecordingsTableWidgetManager::~RecordingsTableWidgetManager() = default;

QStringList RecordingsTableWidgetManager::columnTitles()
{
    return {QStringLiteral("Date/Time"), QStringLiteral("Line"), QStringLiteral("Dir"), QStringLiteral("Duration"),
        QStringLiteral("Number"), QStringLiteral("DTMF"), QStringLiteral("CID"), QStringLiteral("CID Name"),
        QStringLiteral("Notes")};
}

// One millisecond per ten rows, kept between 250 and 5000. For example, 12000 rows give 1200 ms,
// 500 rows give 250 ms and 80000 rows give 5000 ms.
int RecordingsTableWidgetManager::sortingDelayFor(int rows)
{
    return std::min(5000, std::max(250, rows / 10));
}

void RecordingsTableWidgetManager::setupColumns()
{
    m_table->setColumnCount(ColumnCount);
    m_table->setHorizontalHeaderLabels(columnTitles());
    QHeaderView *header = m_table->horizontalHeader();
    // Only the header uses bold; the cells keep the table's font.
    QFont headerFont = header->font();
    headerFont.setBold(true);
    header->setFont(headerFont);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    applyDefaultWidths();

    m_boldFont = m_table->font();
    m_boldFont.setBold(true);
    // One height for every row, set once: per-row heights cost time at this table size.
    m_rowHeight = m_table->fontMetrics().height() + 4;
    QHeaderView *rows = m_table->verticalHeader();
    rows->setMinimumSectionSize(m_rowHeight);
    rows->setDefaultSectionSize(m_rowHeight);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Room for the highest row number and the playing icon, which only one row carries.
    const int iconSize = m_table->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_table);
    rows->setMinimumWidth(m_table->fontMetrics().horizontalAdvance(QString::number(kMaxRows)) + iconSize + 16);
    m_table->setWordWrap(false);
    // Clicks select whole rows, and several rows can be selected at once.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells are never edited in place.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void RecordingsTableWidgetManager::applyDefaultWidths()
{
    // Widths scale with the font's digit width; for example, an 8-pixel '0' makes the date column
    // 29 × 8 = 232 pixels wide.
    const int digitWidth = m_table->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    for (int column = 0; column < ColumnCount; ++column)
        m_table->setColumnWidth(column, kDefaultWidths[size_t(column)] * digitWidth);
}

bool RecordingsTableWidgetManager::addRecording(const RecordingInfoPtr &record)
{
    // True only when the record was new and fitted in. A known path is refreshed instead and
    // counts as 0.
    return addRecordings({record}) == 1;
}

int RecordingsTableWidgetManager::addRecordings(const std::vector<RecordingInfoPtr> &batch)
{
    const int rowsBefore = rowCount();
    std::vector<RecordingInfoPtr> fresh;
    fresh.reserve(batch.size());
    QHash<QString, size_t> freshIndex;
    // Skips null records and refreshes known paths in place. Within the batch, a later duplicate
    // replaces the earlier one. New paths are dropped once the table would reach kMaxRows.
    for (const RecordingInfoPtr &record : batch) {
        if (!record)
            continue;
        // A full table still refreshes its rows: a recording that was in
        // progress must not stay red once the logger has finished it.
        if (m_records.contains(record->path)) {
            updateRecording(record);
            continue;
        }
        if (const auto seen = freshIndex.constFind(record->path); seen != freshIndex.cend()) {
            fresh[*seen] = record;
            continue;
        }
        // Counts the rows already shown plus the new ones accepted so far, so acceptance stops
        // exactly at the limit.
        if (rowsBefore + int(fresh.size()) >= kMaxRows)
            continue;
        freshIndex.insert(record->path, fresh.size());
        fresh.push_back(record);
    }
    if (fresh.empty())
        return 0;

    // Sorting must be off while rows are appended; otherwise filling a cell of the sort column
    // could move the row away from the row number being filled.
    holdSorting(rowsBefore);
    const bool updates = m_table->updatesEnabled();
    m_table->setUpdatesEnabled(false);
    // All new rows are created at once at the end of the table.
    m_table->setRowCount(rowsBefore + int(fresh.size()));
    QAbstractItemModel *model = m_table->model();
    {
        // One change notice for the new rows instead of one per cell.
        const QSignalBlocker quiet(model);
        int row = rowsBefore;
        for (const RecordingInfoPtr &record : fresh) {
            m_records.insert(record->path, record);
            m_rowIndex.insert(record->path, row);
            fillTableRow(row++, record);
        }
    }
    // The blocker swallowed the per-cell notices, so one dataChanged now covers every new row and
    // column.
    Q_EMIT model->dataChanged(model->index(rowsBefore, 0), model->index(rowCount() - 1, ColumnCount - 1));
    // Restores whatever update state the caller had, rather than forcing updates on.
    m_table->setUpdatesEnabled(updates);
    return int(fresh.size());
}

void RecordingsTableWidgetManager::holdSorting(int rowsBefore)
{
    // A batch that arrives during the hold finds sorting already off and only restarts the timer.
    if (m_table->isSortingEnabled()) {
        m_table->setSortingEnabled(false);
        // Keep showing which order the table will return to.
        m_table->horizontalHeader()->setSortIndicatorShown(true);
    }
    m_sortingTimer.start(sortingDelayFor(rowsBefore));
}

void RecordingsTableWidgetManager::onSortingTimer()
{
    // Turning sorting back on re-sorts the whole table by the indicated column.
    m_table->setSortingEnabled(true);
    refreshVisibleDateCells();
}

bool RecordingsTableWidgetManager::updateRecording(const RecordingInfoPtr &record)
{
    if (!record)
        return false;
    const auto stored = m_records.find(record->path);
    if (stored == m_records.end())
        return false;
    // For the same pointer or equal contents, the stored pointer is still replaced but no cells
    // are rewritten.
    const bool unchanged = *stored == record || **stored == *record;
    *stored = record;
    if (!unchanged)
        fillTableRow(rowOf(record->path), record);
    return true;
}

void RecordingsTableWidgetManager::fillTableRow(int row, const RecordingInfoPtr &record)
{
    // An out-of-range row is logged and nothing is written.
    if (row < 0 || row >= m_table->rowCount()) {
        qDebug().noquote() << "INVALID ROW NUMBER:" << row;
        return;
    }
    // While the table is sorted, a changed cell of the sort column moves its
    // row at once: it is filled last.
    const bool highlighted = m_marked.isValid() && m_marked.row() == row;
    const int sortColumn = m_table->isSortingEnabled() ? m_table->horizontalHeader()->sortIndicatorSection() : -1;
    for (int column = 0; column < ColumnCount; ++column) {
        if (column != sortColumn)
            setCell(row, column, *record, highlighted);
    }
    if (sortColumn >= 0 && sortColumn < ColumnCount)
        setCell(row, sortColumn, *record, highlighted);
}

void RecordingsTableWidgetManager::setCell(int row, int column, const RecordingInfo &record, bool highlighted)
{
    QTableWidgetItem *existing = m_table->item(row, column);
    // An existing date cell is reused. Its value and format are updated, and a change notice is
    // sent only if either of them changed.
    if (column == ColDateTime) {
        if (auto *cell = dateItem(row)) {
            bool changed = cell->setValue(record.start);
            // setTimeFormat24 is called before the ||, so the format is applied even when the
            // value already changed.
            changed = cell->setTimeFormat24(!m_hours12) || changed;
            styleCell(cell, column, record.inProgress, highlighted);
            if (changed)
                cellChanged(row, column);
            return;
        }
        // A new date cell carries the path, which pathAt later reads back for lookups.
        auto *cell = new DateTableWidgetItem(record.start, !m_hours12, record.path);
        styleCell(cell, column, record.inProgress, highlighted);
        m_table->setItem(row, column, cell);
        return;
    }
    QString text = cellText(record, column);
    // Only an existing text item is updated in place; the view is told only when its text changed.
    if (existing && existing->type() == TextItem::kType) {
        auto *cell = static_cast<TextItem *>(existing);
        const bool changed = cell->setValue(std::move(text));
        styleCell(cell, column, record.inProgress, highlighted);
        if (changed)
            cellChanged(row, column);
        return;
    }
    // Most rows leave several columns empty; a plain row needs no item there.
    if (text.isEmpty() && !record.inProgress && !highlighted)
        return;
    // setItem takes ownership and replaces any item already in the cell.
    auto *cell = new TextItem(std::move(text));
    styleCell(cell, column, record.inProgress, highlighted);
    m_table->setItem(row, column, cell);
}

void RecordingsTableWidgetManager::cellChanged(int row, int column)
{
    // Told through the model with the row at hand: an item finds its own row
    // by a search through every cell once sorting has moved it.
    const QModelIndex index = m_table->model()->index(row, column);
    Q_EMIT m_table->model()->dataChanged(index, index);
}

void RecordingsTableWidgetManager::styleCell(QTableWidgetItem *cell, int column, bool inProgress, bool highlighted) const
{
    // The highlight wins over in-progress: a playing row that is still recording gets white text,
    // not red. The bold font depends on in-progress alone.
    const QVariant text = highlighted ? QVariant(m_highlightText) : inProgress ? QVariant(m_inProgressText) : QVariant();
    setRole(cell, Qt::ForegroundRole, text);
    setRole(cell, Qt::BackgroundRole, highlighted ? QVariant(m_highlightBackground) : QVariant());
    setRole(cell, Qt::FontRole, inProgress ? QVariant(m_boldFont) : QVariant());

    // The date cell shows its check box exactly while it is user-checkable.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // In-progress rows are neither selectable nor checkable, so selectedRecords and selectedRows
    // leave them out.
    if (!inProgress)
        flags |= Qt::ItemIsSelectable;
    if (column == ColDateTime && !inProgress)
        flags |= Qt::ItemIsUserCheckable;
    // Unchanged flags are not set again, since setFlags sends a change notice of its own.
    if (cell->flags() != flags)
        cell->setFlags(flags);
}

void RecordingsTableWidgetManager::clear()
{
    // The mark and icon row are reset before the rows go, so no stale row number survives the
    // clear.
    m_marked = QPersistentModelIndex();
    m_playingIconRow = -1;
    m_records.clear();
    m_rowIndex.clear();
    // QHash::clear frees the buckets, so the reservation is made again.
    reserveIndexes();
    m_table->setRowCount(0);
}

bool RecordingsTableWidgetManager::removeRecording(const QString &path)
{
    const int row = rowOf(path);
    if (row < 0)
        return false;
    // The mark is taken off first, which also removes the playing icon from the row before the row
    // disappears.
    if (row == highlightedRow())
        highlightRow(row, false);
    m_records.remove(path);
    m_rowIndex.remove(path);
    m_table->removeRow(row);
    // Rows below moved up one: their cached numbers are stale.
    for (auto it = m_rowIndex.begin(); it != m_rowIndex.end(); ++it) {
        if (*it > row)
            --*it;
    }
    // For example, removing row 3 while the icon is on row 7 moves the icon's number to 6.
    if (m_playingIconRow == row)
        m_playingIconRow = -1;
    else if (m_playingIconRow > row)
        --m_playingIconRow;
    return true;
}

void RecordingsTableWidgetManager::reserveIndexes()
{
    // Growing a hash past a power of two rehashes every entry within one
    // batch; the buckets for a full table cost well under a megabyte.
    m_records.reserve(kMaxRows);
    m_rowIndex.reserve(kMaxRows);
}

bool RecordingsTableWidgetManager::isFull() const
{
    return rowCount() >= kMaxRows;
}

int RecordingsTableWidgetManager::rowCount() const
{
    return m_table->rowCount();
}

DateTableWidgetItem *RecordingsTableWidgetManager::dateItem(int row) const
{
    QTableWidgetItem *cell = m_table->item(row, ColDateTime);
    // Null for an empty cell or for an item of another type.
    return cell && cell->type() == DateTableWidgetItem::kType ? static_cast<DateTableWidgetItem *>(cell) : nullptr;
}

QString RecordingsTableWidgetManager::pathAt(int row) const
{
    const DateTableWidgetItem *cell = dateItem(row);
    return cell ? cell->path() : QString();
}

RecordingInfoPtr RecordingsTableWidgetManager::recordAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    // A row whose date cell holds no known path yields null.
    return m_records.value(pathAt(row));
}

RecordingInfoPtr RecordingsTableWidgetManager::currentRecord() const
{
    return recordAt(m_table->currentRow());
}

std::vector<RecordingInfoPtr> RecordingsTableWidgetManager::selectedRecords() const
{
    std::vector<RecordingInfoPtr> records;
    // Overlapping ranges could list a row twice; the flags keep each record once.
    std::vector<bool> seen(size_t(rowCount()), false);
    const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
    for (const QTableWidgetSelectionRange &range : ranges) {
        // A range that does not cover the date column contributes nothing.
        if (range.leftColumn() > ColDateTime || range.rightColumn() < ColDateTime)
            continue;
        for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
            const QTableWidgetItem *cell = m_table->item(row, ColDateTime);
            if (!cell || !(cell->flags() & Qt::ItemIsSelectable) || seen[size_t(row)])
                continue;
            seen[size_t(row)] = true;
            // Records come in range order, which need not be row order.
            if (RecordingInfoPtr record = recordAt(row))
                records.push_back(std::move(record));
        }
    }
    return records;
}

QList<int> RecordingsTableWidgetManager::selectedRows() const
{
    // Flags per row make the result ascending and free of duplicates, whatever the order of the
    // ranges.
    std::vector<bool> selected(size_t(rowCount()), false);
    const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
    for (const QTableWidgetSelectionRange &range : ranges) {
        for (int row = range.topRow(); row <= range.bottomRow(); ++row) {
            // The first cell always exists and tells whether the row can be selected.
            const QTableWidgetItem *cell = dateItem(row);
            if (cell && (cell->flags() & Qt::ItemIsSelectable))
                selected[size_t(row)] = true;
        }
    }
    QList<int> rows;
    for (int row = 0; row < int(selected.size()); ++row) {
        if (selected[size_t(row)])
            rows.append(row);
    }
    return rows;
}

std::vector<RecordingInfoPtr> RecordingsTableWidgetManager::checkedRecords() const
{
    std::vector<RecordingInfoPtr> records;
    // Walks every row in table order. Cells that are not checkable report no check state, so
    // in-progress rows are left out.
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem *cell = m_table->item(row, ColDateTime);
        if (cell && cell->checkState() == Qt::Checked) {
            if (RecordingInfoPtr record = recordAt(row))
                records.push_back(std::move(record));
        }
    }
    return records;
}

std::vector<RecordingInfoPtr> RecordingsTableWidgetManager::allRecords() const
{
    std::vector<RecordingInfoPtr> records;
    records.reserve(size_t(rowCount()));
    for (int row = 0; row < rowCount(); ++row) {
        // The records come in the table's current display order.
        if (RecordingInfoPtr record = recordAt(row))
            records.push_back(std::move(record));
    }
    return records;
}

bool RecordingsTableWidgetManager::hasSelection() const
{
    // A table without a selection model counts as having no selection.
    return m_table->selectionModel() && m_table->selectionModel()->hasSelection();
}

int RecordingsTableWidgetManager::rowOf(const QString &path)
{
    // A path that has no row would otherwise cost a rebuild on every call.
    if (!m_records.contains(path))
        return -1;
    // The cached row is trusted only if that row's date cell still holds the path, because sorting
    // moves rows without updating the cache.
    if (const auto cached = m_rowIndex.constFind(path); cached != m_rowIndex.cend() && pathAt(*cached) == path)
        return *cached;
    // One stale entry rebuilds the whole index, so later lookups after the same sort hit the cache
    // again.
    rebuildRowIndex();
    return m_rowIndex.value(path, -1);
}

void RecordingsTableWidgetManager::rebuildRowIndex()
{
    m_rowIndex.clear();
    // Each row is keyed by the path in its date cell, in the current display order.
    m_rowIndex.reserve(kMaxRows);
    for (int row = 0; row < rowCount(); ++row)
        m_rowIndex.insert(pathAt(row), row);
}

void RecordingsTableWidgetManager::setTimeFormat24(bool on)
{
    // When nothing changes, the visible cells are left alone.
    if (m_hours12 == !on)
        return;
    m_hours12 = !on;
    // Only rows in view are reformatted. The others catch up when scrolling, a header click or the
    // sorting timer brings them into view.
    refreshVisibleDateCells();
}

void RecordingsTableWidgetManager::refreshVisibleDateCells()
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    // rowAt(0) gives the row at the top of the viewport, or -1, which is clamped to 0.
    const int first = std::max(0, m_table->rowAt(0));
    // The last row is estimated from the fixed row height. For example, a 400-pixel viewport with
    // 20-pixel rows covers first to first + 20, one row more than fits, for a partly shown row.
    const int last = std::min(rows - 1, first + m_table->viewport()->height() / m_rowHeight);
    for (int row = first; row <= last; ++row) {
        if (DateTableWidgetItem *cell = dateItem(row); cell && cell->setTimeFormat24(!m_hours12))
            cellChanged(row, ColDateTime);
    }
}

void RecordingsTableWidgetManager::highlightRow(int row, bool on)
{
    const int previous = highlightedRow();
    // Restyles every cell of a row; taking the mark off keeps the row's in-progress styling.
    const auto paintRow = [this](int target, bool highlighted) {
        const RecordingInfoPtr record = recordAt(target);
        const bool inProgress = record && record->inProgress;
        for (int column = 0; column < ColumnCount; ++column) {
            QTableWidgetItem *cell = m_table->item(target, column);
            if (!cell && highlighted) {
                // The mark colours every cell of the row, the empty ones too.
                cell = new TextItem(QString());
                m_table->setItem(target, column, cell);
            }
            if (cell)
                styleCell(cell, column, inProgress, highlighted);
        }
    };
    // One playing row at a time; switching the mark off anywhere also clears it where it is.
    if (previous >= 0 && (on || previous != row)) {
        paintRow(previous, false);
        m_marked = QPersistentModelIndex();
    }
    // For example, highlightRow(5, true) with row 2 marked unpaints 2, paints 5 and points the
    // mark at 5. highlightRow(5, false) with row 2 marked clears 2 and leaves 5 plain.
    if (row >= 0 && row < rowCount()) {
        paintRow(row, on);
        // A persistent index follows the row when sorting moves it, so highlightedRow stays
        // correct.
        m_marked = on ? QPersistentModelIndex(m_table->model()->index(row, ColDateTime)) : QPersistentModelIndex();
    }
    showPlayingIcon(highlightedRow());
    qDebug() << "Playing row:" << highlightedRow() << "previously:" << previous;
}

int RecordingsTableWidgetManager::highlightedRow() const
{
    return m_marked.isValid() ? m_marked.row() : -1;
}

bool RecordingsTableWidgetManager::isRowHighlighted(int row) const
{
    // The state is read from the direction cell's background: the red fill is what styleCell
    // applies to a highlighted row.
    const QTableWidgetItem *cell = m_table->item(row, ColDirection);
    if (!cell)
        return false;
    const QBrush background = cell->background();
    return background.style() != Qt::NoBrush && background.color() == kRed;
}

void RecordingsTableWidgetManager::reapplyPlayingIcon()
{
    // The mark's persistent index follows moved rows, but the stored icon row number does not.
    // When the two differ, the icon is moved to the marked row.
    if (highlightedRow() != m_playingIconRow)
        showPlayingIcon(highlightedRow());
}

void RecordingsTableWidgetManager::showPlayingIcon(int row)
{
    // Only the playing row has a header item of its own; the others show the
    // header's default row numbers, which equal the numbers they were created with.
    if (m_playingIconRow >= 0 && m_playingIconRow < rowCount() && m_playingIconRow != row) {
        delete m_table->takeVerticalHeaderItem(m_playingIconRow);
        // Taking the item tells the header nothing: it would keep painting the icon.
        m_table->verticalHeader()->headerDataChanged(Qt::Vertical, m_playingIconRow, m_playingIconRow);
    }
    m_playingIconRow = row;
    // The icon item's text is row + 1, the same number the header shows by default.
    if (row >= 0 && row < rowCount() && !m_table->verticalHeaderItem(row))
        m_table->setVerticalHeaderItem(row, new QTableWidgetItem(m_playingIcon, QString::number(row + 1)));
}

void RecordingsTableWidgetManager::onCurrentCellChanged(int row, int, int, int)
{
    // Signals the path of the new current row; no current row (-1) signals nothing.
    if (row >= 0 && row < rowCount())
        Q_EMIT currentRecordingChanged(pathAt(row));
}

void RecordingsTableWidgetManager::autosizeColumns()
{
    // Two caches are used because in-progress rows are drawn bold.
    TextWidths normal(m_table->font());
    TextWidths bold(m_boldFont);
    for (int column = 0; column < ColumnCount; ++column) {
        if (m_table->isColumnHidden(column))
            continue;
        int widest = 0;
        for (int row = 0; row < rowCount(); ++row) {
            const QTableWidgetItem *cell = m_table->item(row, column);
            if (!cell)
                continue;
            const QString text = cell->text();
            if (text.isEmpty())
                continue;
            // Checkable date cells get extra room for their box.
            const int allowance = (cell->flags() & Qt::ItemIsUserCheckable) ? kCheckBoxAllowance : 0;
            // A cell counts as bold only when it has a font role of its own, which styleCell sets
            // for in-progress rows.
            TextWidths &widths = cell->data(Qt::FontRole).isValid() && cell->font().bold() ? bold : normal;
            widest = std::max(widest, widths.estimate(text) + allowance);
        }
        qDebug() << "Column" << column << "width:" << widest;
        // Columns with no text keep their width. Others get a 20-pixel margin and at least 60
        // pixels; for example, a widest text of 30 pixels gives 60, and one of 100 gives 120.
        if (widest > 0)
            m_table->setColumnWidth(column, std::max(widest + 20, 60));
    }
}

void RecordingsTableWidgetManager::setColumnVisibility(const QList<bool> &visible)
{
    // List entries beyond the column count are ignored, and columns beyond the list keep their
    // state. The count of shown columns mixes both, so a change that would hide every column is
    // refused.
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
        // Puts each logical column back at its own visual position, working from the left, so
        // columns already placed stay put.
        header->moveSection(header->visualIndex(logical), logical);
    }
    applyDefaultWidths();
}
