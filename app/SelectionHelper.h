#pragma once

#include "RecordingsSet.h"

#include "RecordingsTableWidgetManager.h"

#include <vector>

/// The table's selected recordings in order of their start, as the player's
/// navigation set. `rebuild` takes a fresh copy of the selection; call it
/// whenever the selection changes. User-interface thread only.
class SelectionHelper final : public RecordingsSet {
public:
    explicit SelectionHelper(const RecordingsTableWidgetManager &table);

    void rebuild();

    RecordingInfoPtr first() const override;
    RecordingInfoPtr previous(const RecordingInfoPtr &record) const override;
    RecordingInfoPtr next(const RecordingInfoPtr &record) const override;
    RecordingInfoPtr last() const override;

private:
    /// The position of `record` in the ordered selection, or -1.
    qsizetype indexOf(const RecordingInfoPtr &record) const;
    RecordingInfoPtr at(qsizetype index) const;

    const RecordingsTableWidgetManager &m_table;
    /// Ordered by start; a record is found by its start, then its path.
    std::vector<RecordingsTableWidgetManager::StartAndRecord> m_records;
};
