#pragma once

#include "RecordingsSet.h"

#include "RecordingsTableWidgetManager.h"

#include <QMetaObject>
#include <QString>

#include <array>

/// The table's selected recordings in order of their start (equal starts in
/// row order), as the player's navigation set. Nothing is copied or sorted
/// when the selection changes: each question is answered by one pass over the
/// selected rows, and the answers are kept until the selection or the rows
/// change. `rebuild` says the selection changed. User-interface thread only.
class SelectionHelper final : public RecordingsSet {
public:
    explicit SelectionHelper(const RecordingsTableWidgetManager &table);
    ~SelectionHelper() override;
    SelectionHelper(const SelectionHelper &) = delete;
    SelectionHelper &operator=(const SelectionHelper &) = delete;

    void rebuild();

    RecordingInfoPtr first() const override;
    RecordingInfoPtr previous(const RecordingInfoPtr &record) const override;
    RecordingInfoPtr next(const RecordingInfoPtr &record) const override;
    RecordingInfoPtr last() const override;

private:
    /// A selected row's place in the start order: its start, then its row.
    using Place = std::pair<qint64, int>;
    /// The selection's first and last records, and those around `anchor`.
    struct Answers {
        bool valid = false;
        QString anchor; ///< the path the neighbours were found for
        RecordingInfoPtr first;
        RecordingInfoPtr last;
        RecordingInfoPtr previous;
        RecordingInfoPtr next;
    };

    /// The answers for `record` (may be null), computed at most once per change.
    const Answers &answersFor(const RecordingInfoPtr &record) const;

    const RecordingsTableWidgetManager &m_table;
    std::array<QMetaObject::Connection, 4> m_connections;
    mutable Answers m_answers;
};
