/*
 * Keeps a copy of the table's selection ordered by start and answers the player's first, last,
 * previous and next questions from positions in that copy. Each question locates the given record
 * first, by a binary search on its start and then a check of paths, falling back to a scan by
 * path. Positions outside the copy answer null, so both ends of the selection and an empty
 * selection give no record.
 */
#include "SelectionHelper.h"

#include <algorithm>

SelectionHelper::SelectionHelper(const RecordingsTableWidgetManager &table) : m_table(table) {}

void SelectionHelper::rebuild()
{
    m_records = m_table.selectedRecordsByStart();
}

RecordingInfoPtr SelectionHelper::first() const
{
    return at(0);
}

RecordingInfoPtr SelectionHelper::previous(const RecordingInfoPtr &record) const
{
    const qsizetype index = indexOf(record);
    // At the first record this asks for at(-1), which gives null. With a selection of three, next
    // of the third asks for at(3), also null.
    return index < 0 ? nullptr : at(index - 1);
}

RecordingInfoPtr SelectionHelper::next(const RecordingInfoPtr &record) const
{
    const qsizetype index = indexOf(record);
    return index < 0 ? nullptr : at(index + 1);
}

RecordingInfoPtr SelectionHelper::last() const
{
    // An empty selection asks for at(-1) and so gives null.
    return at(qsizetype(m_records.size()) - 1);
}

qsizetype SelectionHelper::indexOf(const RecordingInfoPtr &record) const
{
    if (!record)
        return -1;
    // One date conversion per question instead of a path index over the whole selection.
    const qint64 start = record->start.toMSecsSinceEpoch();
    // The binary search needs m_records ascending by start. It lands on the first entry not
    // earlier than the record's start. The loop then walks every entry with that same start, since
    // several recordings may share one, and matches on path.
    auto at = std::lower_bound(m_records.begin(), m_records.end(), start,
        [](const RecordingsTableWidgetManager::StartAndRecord &entry, qint64 key) { return entry.first < key; });
    for (; at != m_records.end() && at->first == start; ++at) {
        if (at->second->path == record->path)
            return qsizetype(at - m_records.begin());
    }
    // A record read again since may start elsewhere: its path still tells.
    const auto byPath = std::find_if(m_records.begin(), m_records.end(),
        [&record](const RecordingsTableWidgetManager::StartAndRecord &entry) { return entry.second->path == record->path; });
    return byPath == m_records.end() ? -1 : qsizetype(byPath - m_records.begin());
}

RecordingInfoPtr SelectionHelper::at(qsizetype index) const
{
    // This range check is what turns both ends of the selection, and the empty case, into null for
    // every navigation method.
    if (index < 0 || index >= qsizetype(m_records.size()))
        return nullptr;
    return m_records[size_t(index)].second;
}
