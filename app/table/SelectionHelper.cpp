/*
 * Answers the player's first, last, previous and next over the table's selected, selectable rows,
 * ordered by start key and then by row. answersFor makes one pass over the selection model's
 * ranges and caches the four records under the anchor path they were found for. Model changes
 * clear the cache through rebuild. Selection changes must be reported by calling rebuild, because
 * no selection signal is connected here.
 */
#include "SelectionHelper.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <limits>

SelectionHelper::SelectionHelper(const RecordingsTableWidgetManager &table) : m_table(table)
{
    // Rows that change, go or move make the kept answers stale.
    const RecordingsTableModel *model = m_table.model();
    // Each connection only marks the cache stale, and the next question recomputes it.
    const auto forget = [this] { rebuild(); };
    m_connections = {QObject::connect(model, &QAbstractItemModel::dataChanged, forget),
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, forget),
        QObject::connect(model, &QAbstractItemModel::layoutChanged, forget),
        QObject::connect(model, &QAbstractItemModel::modelReset, forget)};
}

SelectionHelper::~SelectionHelper()
{
    // The lambdas capture this, so they are cut here; otherwise a model that outlives the helper
    // would call into a destroyed object.
    for (const QMetaObject::Connection &connection : m_connections)
        QObject::disconnect(connection);
}

void SelectionHelper::rebuild()
{
    m_answers = Answers();
}

RecordingInfoPtr SelectionHelper::first() const
{
    // First and last do not depend on the anchor, so any valid cache answers them; only a stale
    // cache costs a pass, and that pass is made with no anchor.
    return m_answers.valid ? m_answers.first : answersFor(nullptr).first;
}

RecordingInfoPtr SelectionHelper::previous(const RecordingInfoPtr &record) const
{
    return record ? answersFor(record).previous : nullptr;
}

RecordingInfoPtr SelectionHelper::next(const RecordingInfoPtr &record) const
{
    return record ? answersFor(record).next : nullptr;
}

RecordingInfoPtr SelectionHelper::last() const
{
    return m_answers.valid ? m_answers.last : answersFor(nullptr).last;
}

const SelectionHelper::Answers &SelectionHelper::answersFor(const RecordingInfoPtr &record) const
{
    const QString anchorPath = record ? record->path : QString();
    if (m_answers.valid && m_answers.anchor == anchorPath)
        return m_answers;

    const RecordingsTableModel *model = m_table.model();
    // The record is found by its path: the player may hold an older state of it.
    const int anchorRow = record ? m_table.rowOf(anchorPath) : -1;
    // A record whose row is missing, in progress or not selected is not anchored: first and last
    // are still found, and previous and next stay null.
    const bool anchored = anchorRow >= 0 && model->isSelectable(anchorRow) && m_table.isRowSelected(anchorRow);
    const Place anchor{anchored ? model->startKeyAt(anchorRow) : 0, anchorRow};

    constexpr Place kHighest{std::numeric_limits<qint64>::max(), std::numeric_limits<int>::max()};
    constexpr Place kLowest{std::numeric_limits<qint64>::min(), std::numeric_limits<int>::min()};
    // Each starts at the sentinel that any real place beats. Example: selected rows 2 (start 100),
    // 5 (start 50) and 7 (start 100) with anchor row 2 give first (50,5), last (100,7), previous
    // (50,5) and next (100,7); the row breaks the tie at start 100.
    Place first = kHighest, last = kLowest, previous = kLowest, next = kHighest;
    // Overlapping ranges visit a row twice, which changes no minimum or maximum.
    const QItemSelection selection = m_table.table()->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            // Rows in progress cannot be selected, even inside a selected range.
            if (!model->isSelectable(row))
                continue;
            const Place place{model->startKeyAt(row), row};
            first = std::min(first, place);
            last = std::max(last, place);
            if (!anchored)
                continue;
            if (place < anchor)
                previous = std::max(previous, place);
            else if (anchor < place)
                next = std::min(next, place);
        }
    }
    // A place still equal to its sentinel means no row qualified, and it becomes a null record.
    const auto recordOf = [model](Place place, Place unset) {
        return place != unset ? model->recordAt(place.second) : RecordingInfoPtr();
    };
    m_answers.valid = true;
    m_answers.anchor = anchorPath;
    m_answers.first = recordOf(first, kHighest);
    m_answers.last = recordOf(last, kLowest);
    m_answers.previous = recordOf(previous, kLowest);
    m_answers.next = recordOf(next, kHighest);
    return m_answers;
}
