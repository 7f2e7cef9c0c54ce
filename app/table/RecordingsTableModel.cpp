/*
 * Serves the recordings table. Each record gets an id (reused after removal) and an Entry with its
 * sort keys computed in advance. m_all holds every id in sort order, m_rows the ids the quick
 * search lets through in that same order, and m_rowOfId maps an id back to its row or -1. Sorting
 * compares 64-bit keys and reads whole texts only where inexact keys tie. An updated record moves
 * to its place by binary search instead of a full sort. The path index turns a path into an id.
 */
#include "RecordingsTableModel.h"

#include "RecordingTextFormats.h"

#include <QBrush>
#include <QColor>

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

namespace {

const QColor kRed(255, 0, 0);
// XOR with this bit maps signed order onto unsigned: -1 becomes 0x7FFF…F and 0 becomes 0x8000…0,
// so negative values still sort before positive ones.
constexpr quint64 kSignBit = quint64(1) << 63;

QString directionText(const std::optional<direction_t> &direction)
{
    if (!direction)
        return {};
    return *direction == incoming ? QStringLiteral("IN") : QStringLiteral("OUT");
}

// A function-local static, so sortText can return a view into it that stays valid after the call.
const QString &inProgressText()
{
    static const QString text = QStringLiteral("IN PROGRESS");
    return text;
}

/// The record's own text behind a column (a number before its grouping),
/// or null for the columns made from other values.
const QString *storedText(const RecordingInfo &record, int column)
{
    using M = RecordingsTableColumns;
    switch (column) {
    case M::ColLine:
        return &record.lineName;
    case M::ColNumber:
        return &record.number;
    case M::ColDtmf:
        return &record.dtmf;
    case M::ColCid:
        return &record.cid;
    case M::ColCidName:
        return &record.cidName;
    case M::ColNotes:
        return &record.notes;
    default:
        return nullptr;
    }
}

bool isPhoneNumber(int column)
{
    using M = RecordingsTableColumns;
    return column == M::ColNumber || column == M::ColDtmf || column == M::ColCid;
}

/// A row in progress shows its line, "IN PROGRESS" and nothing else.
bool hiddenWhileInProgress(const RecordingInfo &record, int column)
{
    // The direction column is not blank here: cellText and sortText show "IN PROGRESS" in it.
    return record.inProgress && column != RecordingsTableColumns::ColLine && column != RecordingsTableColumns::ColDateTime;
}

QString cellText(const RecordingInfo &record, int column, bool hours12)
{
    using M = RecordingsTableColumns;
    if (hiddenWhileInProgress(record, column))
        return column == M::ColDirection ? inProgressText() : QString();
    if (column == M::ColDateTime)
        return formatDateTime(record.start, !hours12);
    if (column == M::ColDirection)
        return directionText(record.direction);
    // A negative length stands for no known duration and shows as an empty cell.
    if (column == M::ColDuration)
        return record.length < 0 ? QString() : formatDuration(record.length, false);
    const QString *text = storedText(record, column);
    if (!text)
        return {};
    // Phone-number columns are shown grouped, while sortText hands out the stored digits, so
    // grouping never changes the order.
    return isPhoneNumber(column) ? formatPhoneNumber(*text) : *text;
}

/// What a text column sorts by: the shown text, except that numbers sort by
/// their digits rather than by their grouping.
QStringView sortText(const RecordingInfo &record, int column)
{
    using M = RecordingsTableColumns;
    // Statics for the same reason as inProgressText: the returned views must outlive this call.
    static const QString in = QStringLiteral("IN");
    static const QString out = QStringLiteral("OUT");
    if (hiddenWhileInProgress(record, column))
        return column == M::ColDirection ? QStringView(inProgressText()) : QStringView();
    if (column == M::ColDirection)
        return record.direction ? QStringView(*record.direction == incoming ? in : out) : QStringView();
    const QString *text = storedText(record, column);
    return text ? QStringView(*text) : QStringView();
}

/// A text's sort key: its start, case-folded, in big-endian order so that
/// comparing keys as integers compares the starts. Texts take eight
/// characters as bytes, the phone-number columns sixteen digits as four-bit
/// codes. A character that does not fit ends the key, which is then inexact:
/// equal keys leave the order to the whole texts.
struct TextKey {
    quint64 key = 0;
    bool inexact = false;
};

TextKey textKey(QStringView text)
{
    constexpr qsizetype kChars = 8;
    TextKey result;
    // Example: "Ab" folds to 'a' (0x61) and 'b' (0x62) in the top two bytes, with zeros after. A
    // shorter text therefore compares below any longer text it begins, and "ab" < "abc" as
    // integers.
    for (qsizetype i = 0; i < std::min(text.size(), kChars); ++i) {
        const char16_t folded = QChar::toCaseFolded(text[i].unicode());
        // A zero would read as the text's end, 0xFF stands for itself and everything above.
        const bool fits = folded != 0 && folded < 0xFF;
        result.key |= quint64(fits ? folded : 0xFF) << (56 - 8 * i);
        if (!fits) {
            result.inexact = true;
            return result;
        }
    }
    // A key is exact only when the whole text was encoded: a nine-character text of plain
    // characters is inexact, one of eight is not.
    result.inexact = text.size() > kChars;
    return result;
}

TextKey digitsKey(QStringView text)
{
    constexpr qsizetype kDigits = 16;
    constexpr quint64 kBelowDigits = 1;
    constexpr quint64 kAboveDigits = 12;
    TextKey result;
    for (qsizetype i = 0; i < std::min(text.size(), kDigits); ++i) {
        const char16_t folded = QChar::toCaseFolded(text[i].unicode());
        // Digits 0–9 become codes 2–11, any character below '0' becomes 1 and any above '9'
        // becomes 12, leaving 0 for the text's end. Example: "0171" gives 0x2393000000000000 and
        // is exact; "+49" stops at '+' with code 1 and is inexact.
        const quint64 code = folded < u'0' ? kBelowDigits : folded > u'9' ? kAboveDigits : quint64(folded - u'0') + 2;
        result.key |= code << (60 - 4 * i);
        if (code == kBelowDigits || code == kAboveDigits) {
            result.inexact = true;
            return result;
        }
    }
    result.inexact = text.size() > kDigits;
    return result;
}

/// The direction column's texts in their sorted order: "", "IN", "IN PROGRESS", "OUT".
quint8 directionKey(const RecordingInfo &record)
{
    // The ranks follow the shown texts' alphabetical order, so this one byte sorts the column
    // without reading a string.
    if (record.inProgress)
        return 2;
    if (!record.direction)
        return 0;
    return *record.direction == incoming ? 1 : 3;
}

int compareWholeTexts(const RecordingInfo &a, const RecordingInfo &b, int column)
{
    // Case-insensitive, to agree with the case-folded keys it breaks ties for.
    return sortText(a, column).compare(sortText(b, column), Qt::CaseInsensitive);
}

} // namespace

RecordingsTableModel::RecordingsTableModel(QObject *parent)
    : QAbstractTableModel(parent),
      m_playingIcon(QStringLiteral(":/icons/audio/side_playing.png")),
      m_emptyIcon(QStringLiteral(":/icons/audio/side_empty.png"))
{
    m_boldFont.setBold(true);
}

RecordingsTableModel::~RecordingsTableModel() = default;

// headerData picks a title by its section, so this list's order is the column order.
QStringList RecordingsTableModel::columnTitles()
{
    return {QStringLiteral("Date/Time"), QStringLiteral("Line"), QStringLiteral("Dir"), QStringLiteral("Duration"),
        QStringLiteral("Number"), QStringLiteral("DTMF"), QStringLiteral("CID"), QStringLiteral("CID Name"),
        QStringLiteral("Notes")};
}

int RecordingsTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordingsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ColumnCount);
}

QVariant RecordingsTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int id = idAt(index.row());
    const Entry &entry = m_entries[size_t(id)];
    const RecordingInfo &record = *entry.record;
    // The marked row is painted white on red, and an in-progress row is drawn in red and bold.
    const bool marked = id == m_markedId;
    switch (role) {
    case Qt::DisplayRole:
        return cellText(record, index.column(), m_hours12);
    case kPathRole:
        return record.path.isEmpty() ? QVariant() : QVariant(record.path);
    case Qt::CheckStateRole:
        // The check box appears only on the date cell of a finished record, which matches what
        // flags() makes user-checkable.
        if (index.column() != ColDateTime || record.inProgress)
            return {};
        return int(entry.checked ? Qt::Checked : Qt::Unchecked);
    case Qt::ForegroundRole:
        if (marked)
            return QBrush(Qt::white);
        return record.inProgress ? QVariant(QBrush(kRed)) : QVariant();
    case Qt::BackgroundRole:
        return marked ? QVariant(QBrush(kRed)) : QVariant();
    case Qt::FontRole:
        return record.inProgress ? QVariant(m_boldFont) : QVariant();
    default:
        return {};
    }
}

bool RecordingsTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only the date column's check state can be edited; every other edit is refused with false.
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != ColDateTime || index.row() >= rowCount())
        return false;
    Entry &entry = m_entries[size_t(idAt(index.row()))];
    // An in-progress row cannot be checked, even when a view sends the request.
    if (entry.record->inProgress)
        return false;
    const bool checked = Qt::CheckState(value.toInt()) == Qt::Checked;
    // The signal is only emitted for a real change, but an unchanged value still returns true.
    if (entry.checked != checked) {
        entry.checked = checked;
        Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
    }
    return true;
}

QVariant RecordingsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
            return columnTitles().at(section);
        return {};
    }
    // The vertical header shows 1-based row numbers and, beside the marked row, the playing icon;
    // every other row gets the empty icon.
    if (role == Qt::DisplayRole)
        return section + 1;
    if (role == Qt::DecorationRole)
        return section == markedRow() ? m_playingIcon : m_emptyIcon;
    return {};
}

Qt::ItemFlags RecordingsTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return Qt::NoItemFlags;
    // Asked for every cell of a selected column: no record is read.
    const bool inProgress = m_entries[size_t(idAt(index.row()))].inProgress;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (!inProgress)
        flags |= Qt::ItemIsSelectable;
    // The date cell shows its check box exactly while it is user-checkable.
    if (index.column() == ColDateTime && !inProgress)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

RecordingsTableModel::SortItem RecordingsTableModel::sortItem(int id, int column) const
{
    // Every key is paired with the id, which breaks ties. Date, duration and direction keys are
    // exact, so they never reach the whole-text comparison.
    const Entry &entry = m_entries[size_t(id)];
    // Flipping the sign bit orders signed numbers as unsigned ones.
    if (column == ColDateTime)
        return {quint64(entry.startKey) ^ kSignBit, id, false};
    if (column == ColDuration)
        return {quint64(entry.inProgress ? qint64(-1) : entry.record->length) ^ kSignBit, id, false};
    if (column == ColDirection)
        return {entry.directionKey, id, false};
    // A text column's key sits at the same index in textKeys as the column does in kKeyedColumns,
    // and bit `slot` of inexactKeys marks that key as inexact.
    const auto slot
        = size_t(std::find(kKeyedColumns.begin(), kKeyedColumns.end(), column) - kKeyedColumns.begin());
    return {entry.textKeys[slot], id, ((entry.inexactKeys >> slot) & 1) != 0};
}

void RecordingsTableModel::storeSortKeys(Entry &entry)
{
    const RecordingInfo &record = *entry.record;
    // The bits are rebuilt from zero, so an updated record keeps no inexact mark from its previous
    // text.
    entry.inexactKeys = 0;
    for (size_t slot = 0; slot < kKeyedColumns.size(); ++slot) {
        const int column = kKeyedColumns[slot];
        const QStringView text = sortText(record, column);
        const TextKey key = isPhoneNumber(column) ? digitsKey(text) : textKey(text);
        entry.textKeys[slot] = key.key;
        if (key.inexact)
            entry.inexactKeys = quint8(entry.inexactKeys | (1u << slot));
    }
    entry.directionKey = directionKey(record);
}

bool RecordingsTableModel::lessThan(int left, int right) const
{
    // Swapping both the records and the id tiebreak gives exactly the reversed ascending order
    // that sort() produces. This keeps placeOf and lower_bound consistent with a descending sort.
    if (m_sortOrder == Qt::DescendingOrder)
        std::swap(left, right);
    const SortItem a = sortItem(left, m_sortColumn);
    const SortItem b = sortItem(right, m_sortColumn);
    if (a.key != b.key)
        return a.key < b.key;
    // Inexact keys that are equal may still stand for different texts. When the whole texts also
    // compare equal ignoring case, the ids decide.
    if (a.inexact || b.inexact) {
        const int order = compareWholeTexts(
            *m_entries[size_t(left)].record, *m_entries[size_t(right)].record, m_sortColumn);
        if (order != 0)
            return order < 0;
    }
    // Equal keys keep a fixed order, so that a sort is repeatable.
    return left < right;
}

void RecordingsTableModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    // m_sorted lets updateRecord and insertListedRow place rows by binary search. appendRecords
    // clears it, because appended rows go to the end.
    m_sorted = true;
    std::vector<SortItem> items;
    items.reserve(m_all.size());
    // Without any inexact key, the run pass below is skipped entirely.
    bool anyInexact = false;
    for (const int id : m_all) {
        items.push_back(sortItem(id, column));
        anyInexact = anyInexact || items.back().inexact;
    }
    // First by the keys alone, without reading a record; then, where equal
    // keys stand for longer texts, those runs by their whole texts.
    const auto byKey
        = [](const SortItem &a, const SortItem &b) { return a.key != b.key ? a.key < b.key : a.id < b.id; };
    // Ids are unique, so this is a strict total order and the same records always sort the same
    // way.
    std::sort(items.begin(), items.end(), byKey);
    for (auto run = items.begin(); anyInexact && run != items.end();) {
        auto end = run + 1;
        bool runInexact = run->inexact;
        // A run is a stretch of equal keys. Only runs of more than one item with an inexact member
        // need their whole texts read.
        while (end != items.end() && end->key == run->key) {
            runInexact = runInexact || end->inexact;
            ++end;
        }
        if (runInexact && end - run > 1) {
            // The run's keys are replaced by ranks of their whole texts and the run is sorted
            // again by rank and id. Items outside the run are not touched.
            rankByWholeText(run, end, column);
            std::sort(run, end, byKey);
        }
        run = end;
    }
    // The descending order is the ascending one read backwards, equal keys included.
    if (order == Qt::DescendingOrder)
        std::reverse(items.begin(), items.end());
    // m_all takes the new order. The listed rows are filtered from it, so m_rows stays a
    // subsequence in the same order.
    for (size_t i = 0; i < items.size(); ++i)
        m_all[i] = items[i].id;
    relayout(listed(m_all), QAbstractItemModel::VerticalSortHint);
}

void RecordingsTableModel::rankByWholeText(
    std::vector<SortItem>::iterator run, std::vector<SortItem>::iterator end, int column) const
{
    // Long texts repeat (notes made from a template, a caller's name): each
    // distinct text is compared once, not once per comparison of its rows.
    QHash<QStringView, int> slotOfText;
    std::vector<QStringView> texts;
    for (auto item = run; item != end; ++item) {
        const QStringView text = sortText(*m_entries[size_t(item->id)].record, column);
        auto slot = slotOfText.constFind(text);
        if (slot == slotOfText.cend()) {
            slot = slotOfText.insert(text, int(texts.size()));
            texts.push_back(text);
        }
        // The key temporarily holds the index of the item's distinct text; the loop at the end
        // turns it into that text's rank.
        item->key = quint64(*slot);
    }
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
        [&texts](int a, int b) { return texts[size_t(a)].compare(texts[size_t(b)], Qt::CaseInsensitive) < 0; });
    // Texts equal but for case share a rank, so that their rows keep their fixed order.
    std::vector<quint64> rankOfSlot(texts.size());
    // Example: texts "abc", "ABC" and "abd" get slots 0, 1 and 2 and ranks 0, 0 and 1. The first
    // two rows tie and fall back to their ids.
    quint64 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && texts[size_t(order[i - 1])].compare(texts[size_t(order[i])], Qt::CaseInsensitive) != 0)
            ++rank;
        rankOfSlot[size_t(order[i])] = rank;
    }
    for (auto item = run; item != end; ++item)
        item->key = rankOfSlot[size_t(item->key)];
}

// The result is the index `id` should hold once it is taken out and put back. Example, ordering by
// value: [2,4,9,6,8] with id 9. Its successor 6 is smaller, so lower_bound over [6,8] gives 5,
// minus 1 gives 4, which yields [2,4,6,8,9].
size_t RecordingsTableModel::placeOf(const std::vector<int> &order, int id) const
{
    // `order` is sorted except for `id` itself: its place among the others.
    const auto at = std::find(order.begin(), order.end(), id);
    const auto less = [this](int a, int b) { return lessThan(a, b); };
    if (at != order.begin() && lessThan(id, *(at - 1)))
        return size_t(std::lower_bound(order.begin(), at, id, less) - order.begin());
    // The minus one accounts for `id` leaving its old place, which lies before the target.
    if (at != order.end() && at + 1 != order.end() && lessThan(*(at + 1), id))
        return size_t(std::lower_bound(at + 1, order.end(), id, less) - order.begin()) - 1;
    return size_t(at - order.begin());
}

void RecordingsTableModel::moveRow(int id)
{
    // The rotation moves the element at `from` to `to` and shifts those between them by one place
    // toward the gap.
    const auto moveWithin = [](std::vector<int> &order, size_t from, size_t to) {
        if (from < to)
            std::rotate(order.begin() + std::ptrdiff_t(from), order.begin() + std::ptrdiff_t(from) + 1,
                order.begin() + std::ptrdiff_t(to) + 1);
        else if (to < from)
            std::rotate(order.begin() + std::ptrdiff_t(to), order.begin() + std::ptrdiff_t(from),
                order.begin() + std::ptrdiff_t(from) + 1);
    };
    const size_t allFrom = size_t(std::find(m_all.begin(), m_all.end(), id) - m_all.begin());
    moveWithin(m_all, allFrom, placeOf(m_all, id));

    // m_rows is a filtered subsequence of m_all in the same order, so it too is sorted except for
    // `id`, and placeOf works on it the same way.
    const int row = m_rowOfId[size_t(id)];
    if (row < 0)
        return;
    const size_t to = placeOf(m_rows, id);
    if (to == size_t(row))
        return;
    // Qt counts the destination before the row leaves.
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), int(to > size_t(row) ? to + 1 : to));
    moveWithin(m_rows, size_t(row), to);
    // Only rows between the old and new places change their numbers.
    renumber(std::min(size_t(row), to), std::max(size_t(row), to) + 1);
    endMoveRows();
}

void RecordingsTableModel::renumber(size_t from, size_t to)
{
    for (size_t row = from; row < to; ++row)
        m_rowOfId[size_t(m_rows[row])] = int(row);
}

void RecordingsTableModel::relayout(std::vector<int> rows, QAbstractItemModel::LayoutChangeHint hint)
{
    Q_EMIT layoutAboutToBeChanged({}, hint);
    // Persistent indexes, such as the selection and the current cell, are saved as ids before
    // m_rows changes and mapped to those ids' new rows afterwards. An id that is no longer listed
    // gets an invalid index.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> ids;
    ids.reserve(size_t(before.size()));
    for (const QModelIndex &index : before)
        ids.push_back(index.row() < rowCount() ? idAt(index.row()) : -1);
    // The old rows' numbers are cleared first, so an id filtered out by the new list is left at
    // -1.
    for (const int id : m_rows)
        m_rowOfId[size_t(id)] = -1;
    m_rows = std::move(rows);
    renumber(0, m_rows.size());
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        const int row = ids[size_t(i)] < 0 ? -1 : m_rowOfId[size_t(ids[size_t(i)])];
        after.append(row < 0 ? QModelIndex() : index(row, before[i].column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, hint);
}

int RecordingsTableModel::appendRecords(const std::vector<RecordingInfoPtr> &fresh)
{
    std::vector<int> listed;
    int added = 0;
    for (const RecordingInfoPtr &record : fresh) {
        // Null records and known paths are skipped. This includes a path repeated within `fresh`,
        // because each record enters the path index before the next is checked.
        if (!record || contains(record->path))
            continue;
        int id;
        // Ids freed by removeRecord are reused, so m_entries and m_rowOfId only grow when no id is
        // free.
        if (!m_freeIds.empty()) {
            id = m_freeIds.back();
            m_freeIds.pop_back();
        } else {
            id = int(m_entries.size());
            m_entries.emplace_back();
            m_rowOfId.push_back(-1);
        }
        Entry &entry = m_entries[size_t(id)];
        // A fresh Entry carries no check mark or keys over from an earlier record that had the
        // same id.
        entry = Entry{record, record->start.orderKey()};
        entry.inProgress = record->inProgress;
        storeSortKeys(entry);
        // The search text is stored before matches() is asked, because matches() reads this id's
        // span.
        m_search.store(id, *record);
        m_paths.insert(record->path, id);
        m_all.push_back(id);
        if (m_search.matches(id))
            listed.push_back(id);
        ++added;
    }
    // New rows are appended at the end whatever the sort order. Clearing m_sorted afterwards keeps
    // later updates from binary-searching an order that is no longer sorted.
    if (!listed.empty()) {
        const size_t first = m_rows.size();
        beginInsertRows(QModelIndex(), int(first), int(first + listed.size() - 1));
        m_rows.insert(m_rows.end(), listed.begin(), listed.end());
        renumber(first, m_rows.size());
        endInsertRows();
    }
    if (added > 0)
        m_sorted = false;
    return added;
}

bool RecordingsTableModel::updateRecord(const RecordingInfoPtr &record)
{
    if (!record)
        return false;
    const int id = idOf(record->path);
    if (id < 0)
        return false;
    Entry &entry = m_entries[size_t(id)];
    // The same pointer, or an equal record, needs no work. The path was found, so the result is
    // still true.
    if (entry.record == record || *entry.record == *record)
        return true;
    entry.record = record;
    entry.startKey = record->start.orderKey();
    entry.inProgress = record->inProgress;
    storeSortKeys(entry);
    m_search.store(id, *record);

    // The record either leaves the list, enters it, or stays and moves to its sorted place. An
    // unsorted listed row stays where it is.
    const bool listed = m_rowOfId[size_t(id)] >= 0;
    const bool wanted = m_search.matches(id);
    if (listed && !wanted)
        removeListedRow(id);
    else if (!listed && wanted)
        insertListedRow(id);
    else if (m_sorted)
        moveRow(id);
    // The row is read after any move, so the repaint covers the record's current row.
    const int row = m_rowOfId[size_t(id)];
    if (row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

void RecordingsTableModel::insertListedRow(int id)
{
    if (m_sorted) {
        // m_all is kept sorted too, so a later search change or relayout lists this id in its
        // sorted place.
        const size_t allFrom = size_t(std::find(m_all.begin(), m_all.end(), id) - m_all.begin());
        const size_t allTo = placeOf(m_all, id);
        m_all.erase(m_all.begin() + std::ptrdiff_t(allFrom));
        m_all.insert(m_all.begin() + std::ptrdiff_t(allTo), id);
    }
    const auto less = [this](int a, int b) { return lessThan(a, b); };
    // m_rows does not hold `id` yet, so lower_bound gives its place directly. In an unsorted table
    // the row goes to the end.
    const size_t row = m_sorted ? size_t(std::lower_bound(m_rows.begin(), m_rows.end(), id, less) - m_rows.begin())
                                : m_rows.size();
    beginInsertRows(QModelIndex(), int(row), int(row));
    m_rows.insert(m_rows.begin() + std::ptrdiff_t(row), id);
    renumber(row, m_rows.size());
    endInsertRows();
}

void RecordingsTableModel::removeListedRow(int id)
{
    const int row = m_rowOfId[size_t(id)];
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    m_rowOfId[size_t(id)] = -1;
    // Every row after the removed one moves up by one number.
    renumber(size_t(row), m_rows.size());
    endRemoveRows();
}

bool RecordingsTableModel::removeRecord(const QString &path)
{
    // The path leaves the index first; an unknown path returns false with nothing changed.
    const int id = m_paths.erase(path, pathOfId());
    if (id < 0)
        return false;
    if (m_rowOfId[size_t(id)] >= 0)
        removeListedRow(id);
    m_all.erase(std::find(m_all.begin(), m_all.end(), id));
    if (m_markedId == id)
        m_markedId = -1;
    m_search.drop(id);
    // The reset Entry releases the record, and the id is put aside for the next appendRecords to
    // reuse.
    m_entries[size_t(id)] = Entry{};
    m_freeIds.push_back(id);
    return true;
}

void RecordingsTableModel::clear()
{
    beginResetModel();
    m_entries.clear();
    m_freeIds.clear();
    m_paths.clear();
    m_all.clear();
    m_rows.clear();
    m_rowOfId.clear();
    m_search.clear();
    m_markedId = -1;
    m_sorted = false;
    endResetModel();
}

RecordingInfoPtr RecordingsTableModel::recordAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    return m_entries[size_t(idAt(row))].record;
}

int RecordingsTableModel::rowOf(const QString &path) const
{
    const int id = idOf(path);
    return id < 0 ? -1 : m_rowOfId[size_t(id)];
}

int RecordingsTableModel::idOf(const QString &path) const
{
    return m_paths.find(path, pathOfId());
}

std::vector<int> RecordingsTableModel::listed(const std::vector<int> &order) const
{
    // Without a search every id is listed, in m_all's order.
    return m_search.isSearching() ? m_search.filtered(order) : order;
}

int RecordingsTableModel::rowOfRecordId(int id) const
{
    return id >= 0 && size_t(id) < m_rowOfId.size() ? m_rowOfId[size_t(id)] : -1;
}

qint64 RecordingsTableModel::startKeyAt(int row) const
{
    // Rows outside the table answer 0.
    return row < 0 || row >= rowCount() ? 0 : m_entries[size_t(idAt(row))].startKey;
}

bool RecordingsTableModel::isSelectable(int row) const
{
    return row >= 0 && row < rowCount() && !m_entries[size_t(idAt(row))].inProgress;
}

bool RecordingsTableModel::isChecked(int row) const
{
    return row >= 0 && row < rowCount() && m_entries[size_t(idAt(row))].checked;
}

std::vector<RecordingInfoPtr> RecordingsTableModel::listedRecords(bool checkedOnly) const
{
    std::vector<RecordingInfoPtr> records;
    if (!checkedOnly)
        records.reserve(m_rows.size());
    for (const int id : m_rows) {
        const Entry &entry = m_entries[size_t(id)];
        // With checkedOnly, an in-progress record is left out even when its check flag is set.
        if (!checkedOnly || (entry.checked && !entry.record->inProgress))
            records.push_back(entry.record);
    }
    return records;
}

void RecordingsTableModel::setHours12(bool on)
{
    if (m_hours12 == on)
        return;
    m_hours12 = on;
    // The view asks again for what it shows, which is the visible rows only.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, ColDateTime), index(rowCount() - 1, ColDateTime), {Qt::DisplayRole});
}

void RecordingsTableModel::setMarkedRow(int row)
{
    // The mark is kept as an id, so it follows its record as rows move. Both the old and the new
    // marked rows are repainted, together with their header icons.
    const int previous = markedRow();
    m_markedId = row >= 0 && row < rowCount() ? idAt(row) : -1;
    for (const int changed : {previous, markedRow()}) {
        if (changed < 0)
            continue;
        Q_EMIT dataChanged(index(changed, 0), index(changed, ColumnCount - 1));
        Q_EMIT headerDataChanged(Qt::Vertical, changed, changed);
    }
}

int RecordingsTableModel::markedRow() const
{
    return m_markedId < 0 ? -1 : m_rowOfId[size_t(m_markedId)];
}

void RecordingsTableModel::setSearchText(const QString &text)
{
    m_searchText = text;
    const QuickSearchTexts::Change change = m_search.setSearchText(text);
    // None means the folded text did not change. Narrower filters only the rows listed now, since
    // a longer text cannot bring back a row the shorter one dropped. Any other change filters the
    // whole of m_all again.
    if (change == QuickSearchTexts::Change::None)
        return;
    // Only rows come and go, the columns stay: with this hint a selection is
    // kept as one index per row rather than one per cell.
    relayout(change == QuickSearchTexts::Change::Narrower ? m_search.filtered(m_rows) : listed(m_all),
        QAbstractItemModel::VerticalSortHint);
}
