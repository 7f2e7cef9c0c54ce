#include "SelectionHelper.h"

#include "RecordingsTableWidgetManager.h"


SelectionHelper::SelectionHelper(const RecordingsTableWidgetManager &table) : m_table(table) {}

void SelectionHelper::rebuild()
{
    m_records = m_table.selectedRecordsByStart();
    m_indexByPath.clear();
    m_indexByPath.reserve(qsizetype(m_records.size()));
    for (qsizetype i = 0; i < qsizetype(m_records.size()); ++i)
        m_indexByPath.insert(m_records[size_t(i)]->path, i);
}

RecordingInfoPtr SelectionHelper::first() const
{
    return at(0);
}

RecordingInfoPtr SelectionHelper::previous(const RecordingInfoPtr &record) const
{
    const qsizetype index = indexOf(record);
    return index < 0 ? nullptr : at(index - 1);
}

RecordingInfoPtr SelectionHelper::next(const RecordingInfoPtr &record) const
{
    const qsizetype index = indexOf(record);
    return index < 0 ? nullptr : at(index + 1);
}

RecordingInfoPtr SelectionHelper::last() const
{
    return at(qsizetype(m_records.size()) - 1);
}

qsizetype SelectionHelper::indexOf(const RecordingInfoPtr &record) const
{
    return record ? m_indexByPath.value(record->path, -1) : -1;
}

RecordingInfoPtr SelectionHelper::at(qsizetype index) const
{
    if (index < 0 || index >= qsizetype(m_records.size()))
        return nullptr;
    return m_records[size_t(index)];
}
