#pragma once

#include "TypedTableWidgetItem.h"

/// The first cell of a row: sorts by the start time, renders it with its own
/// copy of the 12/24-hour choice (so that a format switch can be carried out
/// on the visible rows only), holds the row's path and its check mark.
class DateTableWidgetItem final : public TypedTableWidgetItem<QDateTime> {
public:
    DateTableWidgetItem(const QDateTime &start, bool timeFormat24, QString path);

    bool timeFormat24() const { return !m_hours12; }
    /// Switches the rendering without telling the table; returns whether it changed.
    bool setTimeFormat24(bool on);

    QString displayText() const override;
    QString path() const override { return m_path; }

    /// The check mark shows while the cell is user-checkable.
    QVariant data(int role) const override;
    void setData(int role, const QVariant &value) override;

    QTableWidgetItem *clone() const override { return new DateTableWidgetItem(*this); }

private:
    QString m_path;
    Qt::CheckState m_checkState = Qt::Unchecked;
    bool m_hours12;
};
