#pragma once

#include "DefaultRecordingsFilter.h"
#include "LineNameAdjustmentMode.h"
#include "RecordingInfo.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class AudioDirectoryScanner;
class RecordingFlowGate;
class RecordingsCache;
class auManager;

/// Scans of one recordings folder after another, below any user interface:
/// owns the recordings cache, the filter and the current scanner (the cache's
/// replay followed by the folder's or the catalogs' scan), and hands the
/// records over to its own thread in batches of shared records. Also re-reads
/// single files for the records it has handed over. Lives on one thread (the
/// owner's); the scan's threads only queue what they find.
class ScanSession : public QObject {
    Q_OBJECT

public:
    struct Options {
        /// Records kept across scans of one folder and replayed first at the
        /// next scan; 0: no cache, and no replay.
        qint64 cacheCapacity = 0;
        /// A timer of this interval hands the records over; 0: the owner
        /// calls deliver() itself (no event loop needed).
        int deliveryIntervalMs = 50;
        /// At most this many records per batch; 0: no limit.
        std::size_t maxBatch = 0;
        /// With the timer: a tick hands over batch after batch until this
        /// many milliseconds have passed, and while more waits the next tick
        /// comes as soon as the event loop has handled what waits for it.
        /// 0: one batch per tick.
        int deliveryBudgetMs = 0;
        /// The scan's threads yield the processor to the owner's: each one
        /// lowers its own scheduling priority (this much niceness) when it
        /// first hands records over, so a user interface stays responsive
        /// while they read. 0: they keep the process's priority.
        int scanThreadNiceness = 0;
        /// At most this many records wait between the scan's threads and the
        /// owner; a faster scan waits. 0: no limit.
        int flowLimit = 0;
        /// A scan watches the folder while it runs (and afterwards, see
        /// setKeepWatching): the recordings in file mode, the catalogs in
        /// catalog mode; off: one listing, no monitor.
        bool watch = true;
        /// Where each start reads the line-name rule; none: IfNotSet.
        std::function<LineNameAdjustmentMode()> lineNameMode;
    };

    struct Refusal {
        enum Reason { InvalidConfiguration, NoFolder };
        Reason reason;
        QString message;
    };

    struct RereadFailure {
        QString path;
        QString reason;
    };

    explicit ScanSession(Options options, QObject *parent = nullptr);
    ~ScanSession() override;

    /// Validates `configuration` and checks the folder: when refused nothing
    /// changes and a running scan goes on. Otherwise stops the running scan,
    /// drops what it had not handed over yet, and scans `path`: its files
    /// with `fileMode`, its catalogs otherwise.
    std::optional<Refusal> start(
        const QString &path, const DefaultRecordingsFilter::Config &configuration, bool fileMode);
    /// Ends the scan and any watch; what was found is still handed over.
    void stop();
    /// Whether a scan goes on watching the folder after its walk, until stop
    /// or the next start, so new, growing, finished and deleted recordings
    /// (in catalog mode: catalogs the logger writes) keep arriving under the
    /// scan's filter. Off by default.
    /// Switched on, it takes effect at the next start; switched off, it also
    /// ends a watch that runs.
    void setKeepWatching(bool keep);

    /// Reads the files again and hands their records over like a scan's,
    /// without asking the filter. Returns the files that could not be read.
    std::vector<RereadFailure> reread(const QStringList &paths);

    bool isScanning() const;
    /// The walk has ended and the folder is still being watched.
    bool isWatching() const;
    /// The last moment the scan made progress; invalid before the first.
    QDateTime lastActivity() const;

    /// Hands over what has arrived (at most maxBatch records); true when
    /// more waits. The timer calls it; an owner without one calls it itself.
    bool deliver();
    /// Waits up to `timeout` until at least `count` records or removals wait
    /// to be handed over. Owner's thread.
    void waitForArrivals(std::size_t count, std::chrono::milliseconds timeout);

    const std::shared_ptr<RecordingsCache> &cache() const { return m_cache; }
    /// Empties the cache; a watch that runs still finds the recordings
    /// below a folder that goes. Owner's thread.
    void dropCache();
    /// The current scanner, for tests.
    AudioDirectoryScanner *scanner() const { return m_scanner.get(); }

Q_SIGNALS:
    /// Records in the order found; a path may come again with a newer state.
    void recordsArrived(const std::vector<RecordingInfoPtr> &records);
    /// A recording handed over before is gone from the folder (deleted, or
    /// moved away itself or with a folder it lay in).
    void recordingRemoved(const QString &path);

private:
    /// A record, or the removal of `removed`.
    struct Arrival {
        RecordingInfoPtr record;
        QString removed;
        std::shared_ptr<RecordingFlowGate> gate;
    };

    std::shared_ptr<AudioDirectoryScanner> makeScanner(bool fileMode);
    void connectScanner(const std::shared_ptr<RecordingFlowGate> &gate);
    /// Scan's threads.
    void queue(Arrival arrival);
    void queueRecords(const std::vector<RecordingInfoPtr> &found, const std::shared_ptr<RecordingFlowGate> &gate);
    void endWatchIfUnwanted();
    /// Hands over the removal of `path`, or of every recording below it when
    /// it was a folder. Owner's thread.
    void removeListed(const QString &path);
    /// Owner's thread.
    void noteListed(const QString &path);
    /// The timer's tick.
    void deliverForAWhile();

    const Options m_options;
    const std::shared_ptr<RecordingsCache> m_cache;
    const std::shared_ptr<DefaultRecordingsFilter> m_filter;
    const std::shared_ptr<auManager> m_rereader;
    std::shared_ptr<RecordingFlowGate> m_gate;
    bool m_keepWatching = false;
    bool m_watchAfterScan = false;

    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<Arrival> m_queue;
    /// What a waiting owner waits for; 0 while none waits, so a scan's
    /// threads wake nobody.
    std::size_t m_waitingFor = 0;

    /// While a scan may watch, the folders of the records handed over since
    /// the start, so a removal is known to be a folder's; and the records'
    /// paths the cache does not know (no cache, or dropped), so the
    /// recordings below a folder that goes go with it. Owner's thread.
    QSet<QString> m_listed;
    QSet<QString> m_listedFolders;
    QString m_lastListedFolder;

    QTimer m_timer;
    std::shared_ptr<AudioDirectoryScanner> m_scanner;
};
