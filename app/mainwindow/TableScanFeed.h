#pragma once

#include "DefaultRecordingsFilter.h"
#include "RecordingInfo.h"
#include "ScanSession.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RecordingsTableWidgetManager;

/// Lists the scans of the window's scan session in the recordings table:
/// each batch of records adds rows or refreshes them, and a recording gone
/// from the folder loses its row, except the one the player holds, whose row
/// goes once the player leaves it. Owns the session. User-interface thread only.
class TableScanFeed : public QObject {
    Q_OBJECT
public:
    /// How often the table is fed from the records that arrived meanwhile.
    static constexpr int kIntervalMs = 50;

    /// `playing` answers the recording the player holds, or null.
    TableScanFeed(RecordingsTableWidgetManager &table, std::function<RecordingInfoPtr()> playing,
        QObject *parent = nullptr);
    ~TableScanFeed() override;

    ScanSession &session() const { return *m_session; }

    /// Scans `path` into an emptied table. When refused, the table and any
    /// running scan stay as they are.
    std::optional<ScanSession::Refusal> start(
        const QString &path, const DefaultRecordingsFilter::Config &configuration, bool fileMode);
    /// Ends the scan and feeds nothing more, for an owner that is going away.
    void detach();
    /// Drops the row kept for a gone recording once the player no longer
    /// plays it; the player calls this whenever it leaves a recording.
    void dropRowOfGoneRecording();

Q_SIGNALS:
    /// Records about to be listed, in the order found.
    void recordsArriving(const std::vector<RecordingInfoPtr> &batch);
    /// The current row's recording arrived again with a newer state.
    void currentRecordRefreshed(const RecordingInfoPtr &record);

private:
    void addArrivedRecords(const std::vector<RecordingInfoPtr> &batch);
    void removeGoneRecording(const QString &path);
    /// Whether the player holds `path` and its row shows it playing.
    bool isPlaying(const QString &path) const;

    RecordingsTableWidgetManager &m_table;
    const std::function<RecordingInfoPtr()> m_playing;
    std::unique_ptr<ScanSession> m_session;
    /// A recording deleted while the player held it; its row goes later.
    QString m_goneWhilePlaying;
};
