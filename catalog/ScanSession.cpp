#include "ScanSession.h"

#include "AudioDirectoryCacheScanner.h"
#include "AudioDirectoryCompositeScanner.h"
#include "AudioDirectoryFileScanner.h"
#include "AudioDirectoryXMLScanner.h"
#include "LocalPath.h"
#include "RecordingFlowGate.h"
#include "RecordingsCache.h"
#include "auManagerImplementation.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <utility>

namespace {

/// Lowers the calling thread's priority once: Linux schedules threads
/// separately, so this leaves the process's other threads alone.
void yieldToOwner(int niceness)
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    const auto thread = id_t(::gettid());
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && current < niceness)
        ::setpriority(PRIO_PROCESS, thread, niceness);
}

} // namespace

ScanSession::ScanSession(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_cache(
          m_options.cacheCapacity > 0 ? std::make_shared<RecordingsCache>(m_options.cacheCapacity) : nullptr)
    , m_filter(std::make_shared<DefaultRecordingsFilter>(m_cache))
    , m_rereader(std::make_shared<auManagerImplementation>())
    , m_scanner(std::make_shared<AudioDirectoryFileScanner>(m_filter))
{
    if (m_options.deliveryIntervalMs > 0) {
        // One tick hands over a batch; a scan that runs ahead waits at the gate.
        m_timer.setInterval(m_options.deliveryIntervalMs);
        connect(&m_timer, &QTimer::timeout, this, &ScanSession::deliverForAWhile);
        m_timer.start();
    }
}

ScanSession::~ScanSession()
{
    m_timer.stop();
    stop();
    m_scanner.reset();
}

std::optional<ScanSession::Refusal> ScanSession::start(
    const QString &path, const DefaultRecordingsFilter::Config &configuration, bool fileMode)
{
    if (!DefaultRecordingsFilter::isValid(configuration))
        return Refusal { Refusal::InvalidConfiguration,
            DefaultRecordingsFilter::validationMessage(configuration) };
    std::error_code error;
    if (!std::filesystem::is_directory(localpath::toBytes(path), error))
        return Refusal { Refusal::NoFolder, path };

    stop();
    {
        std::lock_guard lock(m_lock);
        m_queue.clear();
    }
    m_listed.clear();
    m_listedFolders.clear();
    m_lastListedFolder.clear();
    m_filter->setConfig(configuration);
    if (m_cache)
        m_cache->setRoot(path);
    m_gate = m_options.flowLimit > 0 ? std::make_shared<RecordingFlowGate>(m_options.flowLimit) : nullptr;
    m_watchAfterScan = m_options.watch && m_keepWatching;
    m_scanner = makeScanner(fileMode);
    connectScanner(m_gate);
    m_scanner->start(localpath::toBytes(path));
    return std::nullopt;
}

std::shared_ptr<AudioDirectoryScanner> ScanSession::makeScanner(bool fileMode)
{
    std::shared_ptr<AudioDirectoryScannerBase> source;
    if (fileMode) {
        auto files = std::make_shared<AudioDirectoryFileScanner>(m_filter);
        files->setWatching(m_options.watch);
        source = std::move(files);
    } else {
        auto catalogs = std::make_shared<AudioDirectoryXMLScanner>(m_filter);
        catalogs->setWatching(m_options.watch);
        source = std::move(catalogs);
    }
    std::shared_ptr<AudioDirectoryScannerBase> scanner = source;
    if (m_cache) {
        // The cache's records first, so a folder scanned before lists at
        // once; the source's records of the same paths replace them.
        auto composite = std::make_shared<AudioDirectoryCompositeScanner>();
        composite->setDirectDelivery(true);
        composite->setKeepLastPartRunning(m_watchAfterScan);
        composite->setScanners({ std::make_shared<AudioDirectoryCacheScanner>(m_cache, m_filter), source });
        scanner = std::move(composite);
    }
    scanner->setLineNameModeSource(m_options.lineNameMode);
    // Records are batched here, so the scan need not pause for a receiver.
    scanner->setEmitPause(false);
    return scanner;
}

void ScanSession::connectScanner(const std::shared_ptr<RecordingFlowGate> &gate)
{
    // On the scan's threads: the records are shared once here and wait in the
    // queue for the owner's thread, a batch under one lock.
    connect(
        m_scanner.get(), &AudioDirectoryScanner::recordsFound, this,
        [this, gate](const std::vector<RecordingInfoPtr> &records) { queueRecords(records, gate); },
        Qt::DirectConnection);
    connect(
        m_scanner.get(), &AudioDirectoryScanner::recordingRemoved, this,
        [this](const QString &path) {
            queue({ nullptr, path, nullptr });
        },
        Qt::DirectConnection);
}

void ScanSession::queue(Arrival arrival)
{
    bool wake = false;
    {
        std::lock_guard lock(m_lock);
        m_queue.push_back(std::move(arrival));
        // A wake-up per record would cost the scan more than the record.
        wake = m_waitingFor > 0 && m_queue.size() == m_waitingFor;
    }
    if (wake)
        m_arrived.notify_all();
}

void ScanSession::queueRecords(const std::vector<RecordingInfoPtr> &found, const std::shared_ptr<RecordingFlowGate> &gate)
{
    if (found.empty())
        return;
    if (m_options.scanThreadNiceness > 0 && QThread::currentThread() != thread())
        yieldToOwner(m_options.scanThreadNiceness);
    if (gate)
        gate->enter(int(found.size()));
    std::vector<RecordingInfoPtr> shared;
    if (m_cache) {
        shared = found;
        m_cache->share(shared);
    }
    const std::vector<RecordingInfoPtr> &records = m_cache ? shared : found;
    bool wake = false;
    {
        std::lock_guard lock(m_lock);
        const std::size_t before = m_queue.size();
        for (const RecordingInfoPtr &record : records)
            m_queue.push_back({ record, {}, gate });
        wake = m_waitingFor > 0 && before < m_waitingFor && m_queue.size() >= m_waitingFor;
    }
    if (wake)
        m_arrived.notify_all();
}

void ScanSession::stop()
{
    // A scan thread waiting for room must not wait for this thread, which
    // waits for it.
    if (m_gate)
        m_gate->close();
    if (m_scanner)
        m_scanner->stop();
    m_watchAfterScan = false;
}

void ScanSession::setKeepWatching(bool keep)
{
    m_keepWatching = keep;
    endWatchIfUnwanted();
}

void ScanSession::endWatchIfUnwanted()
{
    if (m_watchAfterScan && !m_keepWatching && !isScanning())
        stop();
}

std::vector<ScanSession::RereadFailure> ScanSession::reread(const QStringList &paths)
{
    const LineNameAdjustmentMode mode
        = m_options.lineNameMode ? m_options.lineNameMode() : kDefaultLineNameAdjustmentMode;
    std::vector<RereadFailure> failures;
    for (const QString &path : paths) {
        // A file that is gone would be read as an empty new recording.
        if (!localpath::isFile(path)) {
            failures.push_back({ path, tr("The file does not exist.") });
            continue;
        }
        try {
            const RecordingInfoPtr record = makeRecordingInfo(*m_rereader, localpath::toBytes(path), mode);
            queue({ m_cache ? m_cache->share(*record) : record, {}, nullptr });
        } catch (const std::exception &e) {
            failures.push_back({ path, QString::fromLocal8Bit(e.what()) });
        }
    }
    return failures;
}

bool ScanSession::isScanning() const
{
    return m_scanner && m_scanner->isScanning();
}

bool ScanSession::isWatching() const
{
    return m_watchAfterScan && !isScanning();
}

QDateTime ScanSession::lastActivity() const
{
    return m_scanner ? m_scanner->lastActivity() : QDateTime();
}

bool ScanSession::deliver()
{
    std::deque<Arrival> taken;
    bool more = false;
    {
        std::lock_guard lock(m_lock);
        if (m_queue.empty())
            return false;
        const std::size_t count
            = m_options.maxBatch > 0 ? std::min(m_options.maxBatch, m_queue.size()) : m_queue.size();
        if (count == m_queue.size()) {
            taken.swap(m_queue);
        } else {
            const auto end = m_queue.begin() + std::ptrdiff_t(count);
            taken.assign(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(end));
            m_queue.erase(m_queue.begin(), end);
            more = true;
        }
    }
    std::vector<RecordingInfoPtr> batch;
    batch.reserve(taken.size());
    // The gate opens once per run of records through it, not per record.
    RecordingFlowGate *gate = nullptr;
    int passed = 0;
    const auto leaveGate = [&](RecordingFlowGate *next) {
        if (gate && gate != next)
            gate->leave(std::exchange(passed, 0));
        gate = next;
    };
    for (Arrival &arrival : taken) {
        leaveGate(arrival.gate.get());
        if (arrival.gate)
            ++passed;
        if (arrival.record) {
            if (m_options.watch)
                noteListed(arrival.record->path);
            batch.push_back(std::move(arrival.record));
            continue;
        }
        // In order: what arrived before the removal goes first.
        if (!batch.empty())
            Q_EMIT recordsArrived(std::exchange(batch, {}));
        removeListed(arrival.removed);
    }
    leaveGate(nullptr);
    if (!batch.empty())
        Q_EMIT recordsArrived(batch);
    return more;
}

void ScanSession::noteListed(const QString &path)
{
    if (!m_cache)
        m_listed.insert(path);
    // Records come folder by folder: a folder's text is made once per run.
    const QStringView folder = QStringView(path).left(std::max<qsizetype>(path.lastIndexOf(u'/'), 0));
    if (folder != m_lastListedFolder) {
        m_lastListedFolder = folder.toString();
        m_listedFolders.insert(m_lastListedFolder);
    }
}

void ScanSession::removeListed(const QString &path)
{
    // A receiver that never listed the path ignores it.
    if (m_cache)
        m_cache->remove(path);
    m_listed.remove(path);
    Q_EMIT recordingRemoved(path);

    // A monitor reports a folder moved out of the tree (or deleted after its
    // files) as one removal: the recordings below it go with it. The cache
    // holds every record a scan of this folder has read.
    const QString below = path + u'/';
    const auto holds = [&](const QString &folder) { return folder == path || folder.startsWith(below); };
    if (m_listedFolders.removeIf(holds) == 0)
        return;
    m_lastListedFolder.clear();
    QStringList gone = m_cache ? m_cache->removeStartingWith(below) : QStringList();
    m_listed.removeIf([&](const QString &listed) {
        if (!listed.startsWith(below))
            return false;
        gone.append(listed);
        return true;
    });
    for (const QString &recording : gone)
        Q_EMIT recordingRemoved(recording);
}

void ScanSession::dropCache()
{
    if (!m_cache)
        return;
    // What was handed over stays listed: a folder that goes later takes
    // these rows along too.
    if (!m_listedFolders.isEmpty()) {
        const RecordingsCache::Snapshot cached = m_cache->snapshot();
        for (auto entry = cached.entries.cbegin(); entry != cached.entries.cend(); ++entry)
            m_listed.insert(entry.key());
    }
    m_cache->clear();
}

void ScanSession::deliverForAWhile()
{
    QElapsedTimer clock;
    clock.start();
    bool more = deliver();
    const int budget = m_options.deliveryBudgetMs;
    while (more && budget > 0 && clock.elapsed() < budget)
        more = deliver();
    // Behind the scan: the next tick once the event loop has caught up.
    const int interval = more && budget > 0 ? 0 : m_options.deliveryIntervalMs;
    if (m_timer.interval() != interval)
        m_timer.setInterval(interval);
    endWatchIfUnwanted();
}

void ScanSession::waitForArrivals(std::size_t count, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_lock);
    m_waitingFor = std::max<std::size_t>(count, 1);
    m_arrived.wait_for(lock, timeout, [this] { return m_queue.size() >= m_waitingFor; });
    m_waitingFor = 0;
}
