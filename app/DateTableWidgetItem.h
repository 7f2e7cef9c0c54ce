#pragma once

#include "TypedTableWidgetItem.h"

/// The date cell of a row: sorts by the start time and renders its text with
/// its own copy of the 12/24-hour choice, so that a format switch can be
/// carried out on the visible rows only.
class DateTableWidgetItem final : public TypedTableWidgetItem<QDateTime> {
public:
    DateTableWidgetItem(const QDateTime &start, bool timeFormat24, QString path);

    bool timeFormat24() const { return !m_hours12; }
    /// Re-renders the text when the choice differs; returns whether it did.
    bool setTimeFormat24(bool on);
    /// Sets the start time and renders it; returns whether anything changed.
    bool setStart(const QDateTime &start);

    QTableWidgetItem *clone() const override { return new DateTableWidgetItem(*this); }

private:
    QString render(const QDateTime &start) const;

    bool m_hours12;
};
