#pragma once

#include "AudioDirectoryScannerBase.h"

#include <optional>
#include <thread>
#include <vector>

/// Runs its scanners one after another as one scan, on a thread of its own,
/// and re-emits their records on the thread it lives on. Its own filter is
/// never consulted: the parts filter.
class AudioDirectoryCompositeScanner final : public AudioDirectoryScannerBase {
    Q_OBJECT

public:
    using ScannerList = std::vector<std::shared_ptr<AudioDirectoryScanner>>;

    explicit AudioDirectoryCompositeScanner(
        ScannerList scanners = {}, std::shared_ptr<RecordingsFilter> filter = {}, QObject *parent = nullptr);
    ~AudioDirectoryCompositeScanner() override;

    /// Replaces the parts; call while no scan runs. Owner's thread.
    void setScanners(ScannerList scanners);
    /// Both also reach the parts given later by setScanners.
    void setEmitPause(bool enabled) override;
    void setLineNameModeSource(LineNameModeSource source) override;
    /// At most `records` records of the parts may wait in this scanner's
    /// queue; a part that is further ahead waits for the queue to drain
    /// (0: no limit). Takes effect at the next start. Owner's thread.
    void setFlowLimit(int records);
    /// Re-emits the parts' records on the parts' own threads instead of
    /// queueing them to this scanner's thread, for a receiver that takes
    /// them from any thread. Call before setScanners. Owner's thread.
    void setDirectDelivery(bool direct);
    /// The last part keeps running after its scan has ended (a folder scan
    /// goes on watching the folder) until this scanner is stopped or started
    /// again; this scanner's own scan still ends with the last part's.
    void setKeepLastPartRunning(bool keep);

public Q_SLOTS:
    void subProcessRecording(const RecordingInfo &record);
    void subRecordsFound(const std::vector<RecordingInfoPtr> &records);
    void subRecordingRemoved(const QString &path);

protected:
    bool beginScan(const std::string &path) override;
    void endScan() override;

private:
    void run(std::stop_token stop, ScannerList scanners, std::string path);
    void disconnectScanners();
    void configurePart(AudioDirectoryScanner &scanner) const;

    ScannerList m_scanners;
    std::optional<bool> m_partsEmitPause;
    LineNameModeSource m_partsLineNameModeSource;
    int m_flowLimit = 0;
    bool m_directDelivery = false;
    bool m_keepLastPartRunning = false;
    std::shared_ptr<RecordingFlowGate> m_flowGate;
    std::jthread m_thread;
};
