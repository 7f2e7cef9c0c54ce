#pragma once

#include "AudioDirectoryScanner.h"
#include "LineNameAdjustmentMode.h"
#include "RecordingsFilter.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

class auManager;
class RecordingFlowGate;

/// What every scanner shares: state under one lock, the recording manager
/// of its own and the filter. A concrete scanner implements `beginScan` and
/// `endScan`, and its destructor must call `stop()` so that its threads are
/// joined before its members go.
class AudioDirectoryScannerBase : public AudioDirectoryScanner {
    Q_OBJECT

public:
    using LineNameModeSource = std::function<LineNameAdjustmentMode()>;

    /// An empty `filter` installs a NullRecordingsFilter.
    explicit AudioDirectoryScannerBase(std::shared_ptr<RecordingsFilter> filter, QObject *parent = nullptr);
    ~AudioDirectoryScannerBase() override;

    bool start(const std::string &path) override;
    void stop() override;
    bool isStopRequested() const override;
    void setFilter(std::shared_ptr<RecordingsFilter> filter) override;
    void rescanFile(const std::string &path) override;
    QDateTime lastActivity() const override;
    bool isScanning() const override;

    /// Where `start` reads the line-name rule of the scan (the program reads
    /// its settings there); without a source the rule is IfNotSet. The
    /// composite passes this on to its parts.
    virtual void setLineNameModeSource(LineNameModeSource source);
    /// After every 20th record the emitting thread pauses for 10 ms, so that a
    /// fast source cannot flood a user interface's event queue. Tools without
    /// one may switch the pause off. The composite passes this on to its parts.
    virtual void setEmitPause(bool enabled);
    /// Every record of a scan passes `gate` before it is emitted (none: no
    /// limit). `rescanFile` never waits at it.
    void setFlowGate(std::shared_ptr<RecordingFlowGate> gate);

protected:
    /// Starts the source; called by `start` without the lock.
    virtual bool beginScan(const std::string &path) = 0;
    /// Ends the source; must not return before its threads have finished.
    virtual void endScan() = 0;

    /// Marks progress now. Any thread.
    void touch();
    /// Reports a record (throttled, see setEmitPause). Any thread.
    void emitRecording(const RecordingInfoPtr &record);
    /// Reports records (none of them null) as one hand-over, gated as
    /// many; the pause comes after every 20th record. Any thread.
    void emitRecordings(const std::vector<RecordingInfoPtr> &records);
    /// Reports a record at once, without pause or gate. Any thread.
    void deliverRecording(const RecordingInfoPtr &record);
    /// Emits `recordsFound` and `processRecording` for each record, each
    /// signal only when something is connected to it. Any thread.
    void forwardRecordings(const std::vector<RecordingInfoPtr> &records);
    /// The source has delivered everything. Any thread.
    void finishScan();
    /// Whether the walk goes into the folder at `path`: the filter's folder
    /// test on its path relative to the root; folders outside the root are
    /// entered. Marks progress. Any thread.
    bool acceptDirectory(const std::string &path);
    /// Reads `path` through this scanner's manager with the scan's line-name rule.
    RecordingInfoPtr makeRecordingInfo(const std::string &path);

    /// Asks a worker thread to stop and joins it, unless it is the calling
    /// thread or has no thread.
    static void stopAndJoin(std::jthread &thread);

    std::shared_ptr<RecordingsFilter> filter() const;
    std::string root() const;
    LineNameAdjustmentMode lineNameMode() const;
    auManager &manager() const { return *m_manager; }

private:
    LineNameAdjustmentMode m_lineNameMode = kDefaultLineNameAdjustmentMode;
    int m_emitCounter = 0;
    bool m_scanning = false;
    bool m_stopRequested = false;
    mutable std::mutex m_lock;
    std::string m_root;
    std::chrono::steady_clock::time_point m_lastActivity;
    bool m_hasActivity = false;
    LineNameModeSource m_lineNameModeSource;
    bool m_emitPause = true;
    const std::shared_ptr<auManager> m_manager;
    std::shared_ptr<RecordingsFilter> m_filter;
    std::shared_ptr<RecordingFlowGate> m_flowGate;
};
