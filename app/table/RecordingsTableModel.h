#pragma once

#include "QuickSearchTexts.h"
#include "RecordingInfo.h"
#include "RecordingPathIndex.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

/// The recordings table's columns by logical index.
struct RecordingsTableColumns {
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
};

/// The recordings as a table: one row per shared record, no per-cell
/// objects. Texts are made when asked for; what sorting and searching need
/// is computed once per record. The rows are the records that match the
/// quick search, in the current sort order; records keep a fixed id, so a
/// path finds its row in constant time however the rows move.
/// User-interface thread only.
class RecordingsTableModel : public QAbstractTableModel, public RecordingsTableColumns {
    Q_OBJECT
public:
    /// Every cell answers its recording's path in this role.
    static constexpr int kPathRole = Qt::UserRole;

    explicit RecordingsTableModel(QObject *parent = nullptr);
    ~RecordingsTableModel() override;

    static QStringList columnTitles();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    /// Sorts every record now and keeps the order for later updates.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    /// Appends records whose paths have no row yet; the order is restored by
    /// the next `sort`. Returns how many were added.
    int appendRecords(const std::vector<RecordingInfoPtr> &fresh);
    /// Replaces the record of the same path; false when there is none. In a
    /// sorted table the row moves to its place at once.
    bool updateRecord(const RecordingInfoPtr &record);
    bool removeRecord(const QString &path);
    void clear();
    /// Until the next `sort`, rows are appended at the bottom.
    void suspendSorting() { m_sorted = false; }
    bool isSorted() const { return m_sorted; }

    bool contains(const QString &path) const { return idOf(path) >= 0; }
    /// Every record, whether the quick search shows it or not.
    int recordCount() const { return int(m_paths.size()); }
    RecordingInfoPtr recordAt(int row) const;
    /// The row showing `path`, or -1.
    int rowOf(const QString &path) const;
    /// A number that stays with the row's record through sorts and searches
    /// while the record is in the table.
    int recordIdAt(int row) const { return row >= 0 && row < rowCount() ? idAt(row) : -1; }
    /// The row showing the record of `recordIdAt`, or -1.
    int rowOfRecordId(int id) const;
    /// A number that orders the records by their local start, computed once.
    qint64 startKeyAt(int row) const;
    bool isChecked(int row) const;
    /// Whether the row can be selected: false while its recording is in progress.
    bool isSelectable(int row) const;
    /// The records of the listed rows, top to bottom (all of them, or the checked ones).
    std::vector<RecordingInfoPtr> listedRecords(bool checkedOnly) const;

    void setHours12(bool on);
    /// The playing row, or -1 for none.
    void setMarkedRow(int row);
    int markedRow() const;

    /// Lists only the records whose number, caller-ID name, DTMF, notes or
    /// line contain `text`, ignoring case; an empty text lists them all.
    void setSearchText(const QString &text);
    QString searchText() const { return m_searchText; }

private:
    /// The text columns whose sort keys are kept with each record.
    static constexpr std::array<int, 6> kKeyedColumns
        = {ColLine, ColNumber, ColDtmf, ColCid, ColCidName, ColNotes};
    struct Entry {
        RecordingInfoPtr record;
        qint64 startKey = 0;
        /// By `kKeyedColumns`: the start of each text, case-folded, made when
        /// the record arrives so that a sort does not read the records.
        std::array<quint64, kKeyedColumns.size()> textKeys{};
        quint8 inexactKeys = 0; ///< bit per keyed column: equal keys leave the order to the texts
        quint8 directionKey = 0;
        bool checked = false;
        bool inProgress = false; ///< a copy: asking the record costs a memory access per row
    };
    struct SortItem {
        quint64 key;
        int id;
        bool inexact; ///< an equal key leaves the order to the whole text
    };

    int idAt(int row) const { return m_rows[size_t(row)]; }
    /// The id of the record of `path`, or -1.
    int idOf(const QString &path) const;
    /// Reads a record's path for the path index.
    auto pathOfId() const
    {
        return [this](int id) -> const QString & { return m_entries[size_t(id)].record->path; };
    }
    static void storeSortKeys(Entry &entry);
    /// The column's key of the entry: equal keys with `inexact` set compare their whole texts.
    SortItem sortItem(int id, int column) const;
    /// Replaces the keys of a run of equal keys by the rank of each whole text.
    void rankByWholeText(std::vector<SortItem>::iterator run, std::vector<SortItem>::iterator end, int column) const;
    bool lessThan(int left, int right) const;
    /// Rows the record lies before in `order`, by the current sort.
    size_t placeOf(const std::vector<int> &order, int id) const;
    /// Shows `rows` in place of the current rows, keeping selections and
    /// other persistent indexes on their records.
    void relayout(std::vector<int> rows, QAbstractItemModel::LayoutChangeHint hint);
    void renumber(size_t from, size_t to);
    /// The ids of `order` the quick search lists.
    std::vector<int> listed(const std::vector<int> &order) const;
    void moveRow(int id);
    void insertListedRow(int id);
    void removeListedRow(int id);

    std::vector<Entry> m_entries;
    std::vector<int> m_freeIds;
    RecordingPathIndex m_paths;
    std::vector<int> m_all; ///< every id, in display order
    std::vector<int> m_rows; ///< the listed ids, in display order
    std::vector<int> m_rowOfId; ///< -1 for a record not listed
    QuickSearchTexts m_search;
    QString m_searchText;

    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_sorted = false;
    int m_markedId = -1;
    bool m_hours12 = false;
    QFont m_boldFont;
    const QIcon m_playingIcon;
    const QIcon m_emptyIcon;
};
