#pragma once

#include "RecordingInfo.h"

#include <QBrush>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <vector>

class DateTableWidgetItem;
class QTableWidget;
class QTableWidgetItem;

/// The logic behind the recordings table: one row per recording, keyed by
/// path, at most `kMaxRows` rows. Sorting is held off while rows arrive and
/// switched on again by a timer. The table widget belongs to the caller and
/// must outlive the manager. User-interface thread only.
class RecordingsTableWidgetManager : public QObject {
    Q_OBJECT
public:
    enum Column : int {
        ColDateTime = 0,
        ColLine,
        ColDirection,
        ColDuration,
        ColNumber,
        ColDtmf,
        ColCid,
        ColCidName,
        ColNotes,
        ColumnCount
    };
    static constexpr int kMaxRows = 150000;
    /// Every cell answers its recording's path in this role.
    static constexpr int kPathRole = Qt::UserRole;

    explicit RecordingsTableWidgetManager(QTableWidget *table, QObject *parent = nullptr);
    ~RecordingsTableWidgetManager() override;

    /// The header texts by logical column.
    static QStringList columnTitles();
    /// How long sorting stays off after rows were added to a table of `rows` rows, in ms.
    static int sortingDelayFor(int rows);

    QTableWidget *table() const { return m_table; }

    /// Adds a row, or refreshes the row of the same path (then false).
    /// False when the table is full.
    bool addRecording(const RecordingInfoPtr &record);
    /// `addRecording` for many records with one table insertion; a later
    /// record of a path in the same batch wins. Returns the number of rows added.
    int addRecordings(const std::vector<RecordingInfoPtr> &batch);
    /// Refreshes the row of the record's path; false when there is none.
    bool updateRecording(const RecordingInfoPtr &record);
    /// Removes the row of `path`; false when there is none.
    bool removeRecording(const QString &path);
    void clear();

    bool isFull() const;
    int rowCount() const;
    RecordingInfoPtr recordAt(int row) const;
    RecordingInfoPtr currentRecord() const;
    /// The records of the selected rows, in selection order.
    std::vector<RecordingInfoPtr> selectedRecords() const;
    /// The selected row numbers, ascending.
    QList<int> selectedRows() const;
    /// The records whose check box is checked, top to bottom.
    std::vector<RecordingInfoPtr> checkedRecords() const;
    /// Every record, top to bottom.
    std::vector<RecordingInfoPtr> allRecords() const;
    bool hasSelection() const;
    /// The row showing `path`, or -1.
    int rowOf(const QString &path);

    void setTimeFormat24(bool on);
    bool timeFormat24() const { return !m_hours12; }

    /// Marks `row` as the playing row (white on red, playing icon) or removes the mark.
    void highlightRow(int row, bool on);
    /// The row that now holds the marked cell, or -1.
    int highlightedRow() const;
    bool isRowHighlighted(int row) const;
    /// Moves the playing icon to the row that now holds the mark (rows move when sorting).
    void reapplyPlayingIcon();

    void autosizeColumns();
    /// Shows and hides columns by logical index; a list that would hide every
    /// column is refused.
    void setColumnVisibility(const QList<bool> &visible);
    /// Every column visible, in its original place and default width.
    void resetColumns();

    /// The interval the sorting timer was last started with, in ms.
    int sortingTimerInterval() const { return m_sortingTimer.interval(); }
    bool isSortingHeld() const { return m_sortingTimer.isActive(); }

Q_SIGNALS:
    void currentRecordingChanged(QString path);

private Q_SLOTS:
    void onCurrentCellChanged(int row, int column, int previousRow, int previousColumn);
    void onSortingTimer();
    void refreshVisibleDateCells();

private:
    void setupColumns();
    void applyDefaultWidths();
    void holdSorting(int rowsBefore);
    void fillTableRow(int row, const RecordingInfoPtr &record);
    void setCell(int row, int column, const RecordingInfo &record, bool highlighted);
    void styleCell(QTableWidgetItem *cell, int column, bool inProgress, bool highlighted) const;
    void cellChanged(int row, int column);
    void showPlayingIcon(int row);
    DateTableWidgetItem *dateItem(int row) const;
    QString pathAt(int row) const;
    void rebuildRowIndex();
    void reserveIndexes();

    QTableWidget *const m_table;
    QHash<QString, RecordingInfoPtr> m_records;
    QHash<QString, int> m_rowIndex;
    QTimer m_sortingTimer;
    QPersistentModelIndex m_marked;
    int m_playingIconRow = -1;
    bool m_hours12 = false;
    int m_rowHeight = 0;
    const QIcon m_playingIcon;
    QFont m_boldFont;
    const QBrush m_inProgressText;
    const QBrush m_highlightText;
    const QBrush m_highlightBackground;
};
