#pragma once

#include "RecordingInfo.h"
#include "RecordingsTableModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <utility>
#include <vector>

class QLineEdit;
class QTableView;

/// The recordings table: owns the model and drives the view the window's
/// form made. One row per recording, keyed by path, at most `maxRows`
/// recordings. Sorting is held off while rows arrive and done once by a
/// timer. The view belongs to the caller and must outlive the manager.
/// User-interface thread only.
class RecordingsTableWidgetManager : public QObject, public RecordingsTableColumns {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxRows = 1000000;
    /// Every cell answers its recording's path in this role.
    static constexpr int kPathRole = RecordingsTableModel::kPathRole;

    explicit RecordingsTableWidgetManager(QTableView *table, QObject *parent = nullptr);
    ~RecordingsTableWidgetManager() override;

    /// The header texts by logical column.
    static QStringList columnTitles();
    /// How long sorting stays off after rows were added to a table of `rows` rows, in ms.
    static int sortingDelayFor(int rows);

    QTableView *table() const { return m_table; }
    RecordingsTableModel *model() const { return m_model; }

    /// The most recordings the table takes; rows already there stay.
    void setMaxRows(int rows);
    int maxRows() const { return m_maxRows; }

    /// Adds a row, or refreshes the row of the same path (then false).
    /// False when the table is full.
    bool addRecording(const RecordingInfoPtr &record);
    /// `addRecording` for many records with one table insertion; a later
    /// record of a path in the same batch wins. Returns the number of rows added.
    int addRecordings(const std::vector<RecordingInfoPtr> &batch);
    /// Refreshes the row of the record's path; false when there is none.
    bool updateRecording(const RecordingInfoPtr &record);
    /// Drops the row of `path`; false when there is none.
    bool removeRecording(const QString &path);
    void clear();

    /// Whether the table holds `maxRows` recordings.
    bool isFull() const;
    /// The listed rows (the quick search may hide recordings).
    int rowCount() const;
    /// Every recording the table holds, listed or not.
    int recordCount() const;
    RecordingInfoPtr recordAt(int row) const;
    RecordingInfoPtr currentRecord() const;
    /// The records of the selected rows, in selection order.
    std::vector<RecordingInfoPtr> selectedRecords() const;
    /// A record with its start in milliseconds since the epoch.
    using StartAndRecord = std::pair<qint64, RecordingInfoPtr>;
    /// The records of the selected rows, earliest start first.
    std::vector<StartAndRecord> selectedRecordsByStart() const;
    /// The selected row numbers, ascending.
    QList<int> selectedRows() const;
    bool isRowSelected(int row) const;
    /// The listed records whose check box is checked, top to bottom.
    std::vector<RecordingInfoPtr> checkedRecords() const;
    /// Every listed record, top to bottom.
    std::vector<RecordingInfoPtr> allRecords() const;
    bool hasSelection() const;
    /// The row showing `path`, or -1.
    int rowOf(const QString &path) const;

    void setTimeFormat24(bool on);
    bool timeFormat24() const { return !m_hours12; }

    /// Marks `row` as the playing row (white on red, playing icon); off
    /// removes the mark wherever it is.
    void highlightRow(int row, bool on);
    /// The row that now holds the mark, or -1.
    int highlightedRow() const;
    bool isRowHighlighted(int row) const;
    /// The mark follows its record through sorts: nothing left to move.
    void reapplyPlayingIcon() {}

    void autosizeColumns();
    /// Shows and hides columns by logical index; a list that would hide every
    /// column is refused.
    void setColumnVisibility(const QList<bool> &visible);
    /// Every column visible, in its original place and default width.
    void resetColumns();

    /// The interval the sorting timer was last started with, in ms.
    int sortingTimerInterval() const { return m_sortingTimer.interval(); }
    bool isSortingHeld() const { return m_sortingTimer.isActive(); }

    /// The box whose text filters the listed rows as it is typed; Escape empties it.
    void setSearchBox(QLineEdit *box);
    void setSearchText(const QString &text);
    QString searchText() const { return m_model->searchText(); }
    /// For the status bar: the number of recordings, or how many of them the search lists.
    QString countText() const;

Q_SIGNALS:
    void currentRecordingChanged(QString path);
    void selectionChanged();
    /// A row was double-clicked or activated by the keyboard; rows in
    /// progress, which cannot be selected, too.
    void rowActivated(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupColumns();
    void applyDefaultWidths();
    void holdSorting(int rowsBefore);
    void onSortingTimer();
    int sortIndicatorAllowance() const;
    /// Selects the rows of records by `RecordingsTableModel::recordIdAt`.
    void selectRecordIds(const std::vector<int> &ids);

    QTableView *const m_table;
    RecordingsTableModel *const m_model;
    QPointer<QLineEdit> m_searchBox;
    QTimer m_sortingTimer;
    int m_maxRows = kDefaultMaxRows;
    bool m_hours12 = false;
    int m_rowHeight = 0;
};
