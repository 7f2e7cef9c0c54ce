#include "DateTableWidgetItem.h"

#include "RecordingTextFormats.h"

DateTableWidgetItem::DateTableWidgetItem(const QDateTime &start, bool timeFormat24, QString path)
    : TypedTableWidgetItem<QDateTime>(start, QString(), std::move(path)), m_hours12(!timeFormat24)
{
    assign(start, render(start));
}

bool DateTableWidgetItem::setTimeFormat24(bool on)
{
    if (m_hours12 == !on)
        return false;
    m_hours12 = !on;
    return assign(value(), render(value()));
}

bool DateTableWidgetItem::setStart(const QDateTime &start)
{
    return assign(start, render(start));
}

QString DateTableWidgetItem::render(const QDateTime &start) const
{
    return start.isValid() ? start.toString(dateTimeDisplayPattern(!m_hours12)) : QString();
}
