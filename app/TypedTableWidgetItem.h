#pragma once

#include <QDateTime>
#include <QString>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVariant>

#include <utility>

/// Item type ids of the typed cells: two cells compare by value only when
/// their ids match.
template <typename T>
inline constexpr int kTypedTableWidgetItemType = -1;
template <>
inline constexpr int kTypedTableWidgetItemType<QDateTime> = QTableWidgetItem::UserType + 1;
template <>
inline constexpr int kTypedTableWidgetItemType<QString> = QTableWidgetItem::UserType + 2;

/// A table cell that sorts by a value of type T and shows it as text (a text
/// cell's value is its text). In `kPathRole` it answers the recording's path,
/// which the row's first cell holds. Value and text live in members rather
/// than in the item's role list: the table holds over a million cells.
template <typename T>
class TypedTableWidgetItem : public QTableWidgetItem {
    static_assert(kTypedTableWidgetItemType<T> > 0, "no item type id for this value type");

public:
    static constexpr int kPathRole = Qt::UserRole;
    static constexpr int kType = kTypedTableWidgetItemType<T>;

    explicit TypedTableWidgetItem(T value) : QTableWidgetItem(kType), m_value(std::move(value)) {}

    const T &value() const { return m_value; }
    /// Replaces the value without telling the table; returns whether it changed.
    bool setValue(T value)
    {
        if (m_value == value)
            return false;
        m_value = std::move(value);
        return true;
    }

    virtual QString displayText() const
    {
        if constexpr (std::is_same_v<T, QString>)
            return m_value;
        else
            return QVariant::fromValue(m_value).toString();
    }

    virtual QString path() const
    {
        const QTableWidget *table = tableWidget();
        const QTableWidgetItem *first = table ? table->item(row(), 0) : nullptr;
        return first && first != this ? first->data(kPathRole).toString() : QString();
    }

    QVariant data(int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return displayText();
        if (role == kPathRole) {
            const QString text = path();
            return text.isEmpty() ? QVariant() : QVariant(text);
        }
        return QTableWidgetItem::data(role);
    }

    void setData(int role, const QVariant &value) override
    {
        if constexpr (std::is_same_v<T, QString>) {
            if (role == Qt::DisplayRole || role == Qt::EditRole) {
                if (setValue(value.toString()))
                    notifyChanged();
                return;
            }
        }
        QTableWidgetItem::setData(role, value);
    }

    bool operator<(const QTableWidgetItem &other) const override
    {
        if (other.type() == kType)
            return m_value < static_cast<const TypedTableWidgetItem &>(other).m_value;
        return QTableWidgetItem::operator<(other);
    }

    QTableWidgetItem *clone() const override { return new TypedTableWidgetItem(*this); }

protected:
    /// Makes the table repaint (and, when sorted, re-place) this cell.
    void notifyChanged() { setFlags(flags()); }

private:
    T m_value;
};
