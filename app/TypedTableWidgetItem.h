#pragma once

#include <QDateTime>
#include <QString>
#include <QTableWidgetItem>
#include <QVariant>

#include <type_traits>
#include <utility>

/// Item type ids of the typed cells: two cells compare by value only when
/// their ids match.
template <typename T>
inline constexpr int kTypedTableWidgetItemType = -1;
template <>
inline constexpr int kTypedTableWidgetItemType<QDateTime> = QTableWidgetItem::UserType + 1;
template <>
inline constexpr int kTypedTableWidgetItemType<QString> = QTableWidgetItem::UserType + 2;

/// A table cell that sorts by a value of type T and shows a display text (a
/// text cell's value is its text). It also answers the recording's path in
/// `kPathRole`. Text, value and path live in members rather than in the
/// item's role list: the table holds over a million cells.
template <typename T>
class TypedTableWidgetItem : public QTableWidgetItem {
    static_assert(kTypedTableWidgetItemType<T> > 0, "no item type id for this value type");
    static constexpr bool kValueIsText = std::is_same_v<T, QString>;

public:
    static constexpr int kPathRole = Qt::UserRole;
    static constexpr int kType = kTypedTableWidgetItemType<T>;

    TypedTableWidgetItem(T value, QString text, QString path)
        : QTableWidgetItem(kType), m_value(std::move(value)), m_path(std::move(path))
    {
        if constexpr (kValueIsText)
            m_value = std::move(text);
        else
            m_text = std::move(text);
    }

    const T &value() const { return m_value; }
    QString displayText() const
    {
        if constexpr (kValueIsText)
            return m_value;
        else
            return m_text;
    }
    const QString &path() const { return m_path; }

    /// Replaces value and text; returns whether anything changed. The caller
    /// tells the table (`notifyChanged`) once it has changed the whole cell.
    bool assign(T value, QString text)
    {
        if constexpr (kValueIsText) {
            if (m_value == text)
                return false;
            m_value = std::move(text);
        } else {
            if (m_value == value && m_text == text)
                return false;
            m_value = std::move(value);
            m_text = std::move(text);
        }
        return true;
    }

    /// Makes the table repaint (and, when sorted, re-place) this cell.
    void notifyChanged() { setFlags(flags()); }

    QVariant data(int role) const override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return displayText();
        if (role == kPathRole)
            return m_path.isEmpty() ? QVariant() : QVariant(m_path);
        return QTableWidgetItem::data(role);
    }

    void setData(int role, const QVariant &value) override
    {
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            if constexpr (kValueIsText)
                m_value = value.toString();
            else
                m_text = value.toString();
            notifyChanged();
        } else if (role == kPathRole) {
            m_path = value.toString();
            notifyChanged();
        } else {
            QTableWidgetItem::setData(role, value);
        }
    }

    bool operator<(const QTableWidgetItem &other) const override
    {
        if (other.type() == kType)
            return m_value < static_cast<const TypedTableWidgetItem &>(other).m_value;
        return QTableWidgetItem::operator<(other);
    }

    QTableWidgetItem *clone() const override { return new TypedTableWidgetItem(*this); }

private:
    struct NoText {};

    T m_value;
    [[no_unique_address]] std::conditional_t<kValueIsText, NoText, QString> m_text;
    QString m_path;
};
