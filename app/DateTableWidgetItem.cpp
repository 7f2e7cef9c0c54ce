/*
 * Implements the date cell. The start time is the sortable value, and the display text is
 * formatted on demand with the cell's own 12/24-hour flag. The check state is kept in a member
 * instead of the item's stored data.
 */
#include "DateTableWidgetItem.h"

#include "RecordingTextFormats.h"

DateTableWidgetItem::DateTableWidgetItem(const QDateTime &start, bool timeFormat24, QString path)
    : TypedTableWidgetItem<QDateTime>(start), m_path(std::move(path)), m_hours12(!timeFormat24)
{
}

bool DateTableWidgetItem::setTimeFormat24(bool on)
{
    // When the cell is already in the requested format, it reports no change, so callers send no
    // change notice.
    if (m_hours12 == !on)
        return false;
    m_hours12 = !on;
    return true;
}

QString DateTableWidgetItem::displayText() const
{
    // Rendered when asked: only the visible rows are ever drawn.
    return formatDateTime(value(), !m_hours12);
}

QVariant DateTableWidgetItem::data(int role) const
{
    // A cell that is not user-checkable reports no check state at all, so the view draws no box
    // for it.
    if (role == Qt::CheckStateRole)
        return (flags() & Qt::ItemIsUserCheckable) ? QVariant(int(m_checkState)) : QVariant();
    return TypedTableWidgetItem<QDateTime>::data(role);
}

void DateTableWidgetItem::setData(int role, const QVariant &value)
{
    if (role != Qt::CheckStateRole) {
        TypedTableWidgetItem<QDateTime>::setData(role, value);
        return;
    }
    const auto state = Qt::CheckState(value.toInt());
    // Setting the state it already has sends no change notice.
    if (state == m_checkState)
        return;
    m_checkState = state;
    notifyChanged();
}
