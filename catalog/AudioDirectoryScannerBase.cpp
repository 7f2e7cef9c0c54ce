/*
 * Implements the state every scanner shares, with each field under one mutex so that worker
 * threads can read the root, filter and line-name rule while a scan runs. `start` and `stop` frame
 * a subclass's `beginScan` and `endScan`. Records leave either through `emitRecordings`, which
 * pauses and gates them, or through `deliverRecording`, which does neither. Both mark progress and
 * end in `forwardRecordings`, which emits only the signals that have receivers.
 */
#include "AudioDirectoryScannerBase.h"
#include "RecordingFlowGate.h"

#include "NullRecordingsFilter.h"
#include "XAV-paths.h"
#include "auManagerImplementation.h"

#include <QMetaMethod>

#include <chrono>
#include <thread>

namespace {

constexpr int kEmitBatch = 20;
constexpr auto kEmitPause = std::chrono::milliseconds(10);

// Callers of `filter()` can therefore dereference it without a null check.
std::shared_ptr<RecordingsFilter> orNullFilter(std::shared_ptr<RecordingsFilter> filter)
{
    if (!filter)
        return std::make_shared<NullRecordingsFilter>();
    return filter;
}

} // namespace

AudioDirectoryScannerBase::AudioDirectoryScannerBase(
    std::shared_ptr<RecordingsFilter> filter, QObject *parent)
    : AudioDirectoryScanner(parent)
    , m_manager(std::make_shared<auManagerImplementation>())
    , m_filter(orNullFilter(std::move(filter)))
{
}

AudioDirectoryScannerBase::~AudioDirectoryScannerBase() = default;

bool AudioDirectoryScannerBase::start(const std::string &path)
{
    // Joins the previous scan's threads before its root and flags are overwritten.
    stop();
    // The source is copied out and called without the lock, so the lock is never held while it
    // runs.
    LineNameModeSource source;
    {
        std::lock_guard lock(m_lock);
        source = m_lineNameModeSource;
    }
    const LineNameAdjustmentMode mode = source ? source() : kDefaultLineNameAdjustmentMode;
    {
        std::lock_guard lock(m_lock);
        m_lineNameMode = mode;
        m_root = path;
        m_scanning = true;
        // Cleared before `beginScan` starts threads, so they do not see the previous scan's stop.
        m_stopRequested = false;
    }
    const bool started = beginScan(path);
    // A source that cannot start leaves `isScanning` false.
    if (!started)
        finishScan();
    return started;
}

void AudioDirectoryScannerBase::stop()
{
    {
        std::lock_guard lock(m_lock);
        // Set before `endScan`, so workers polling `isStopRequested` wind down while `endScan`
        // waits for them.
        m_stopRequested = true;
    }
    endScan();
    finishScan();
}

bool AudioDirectoryScannerBase::isStopRequested() const
{
    std::lock_guard lock(m_lock);
    return m_stopRequested;
}

void AudioDirectoryScannerBase::setFilter(std::shared_ptr<RecordingsFilter> filter)
{
    // Built outside the lock. Workers that already hold the old filter keep it alive through their
    // own shared pointer.
    auto installed = orNullFilter(std::move(filter));
    std::lock_guard lock(m_lock);
    m_filter = std::move(installed);
}

void AudioDirectoryScannerBase::rescanFile(const std::string &path)
{
    // Bypasses filter, pause and gate. A null result reports nothing.
    deliverRecording(makeRecordingInfo(path));
}

QDateTime AudioDirectoryScannerBase::lastActivity() const
{
    std::chrono::steady_clock::time_point last;
    {
        std::lock_guard lock(m_lock);
        if (!m_hasActivity)
            return {};
        last = m_lastActivity;
    }
    // Turns the steady-clock age into wall time: progress 1500 ms ago yields the current time
    // minus 1500 ms.
    const auto ago = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - last);
    return QDateTime::currentDateTime().addMSecs(-ago.count());
}

bool AudioDirectoryScannerBase::isScanning() const
{
    std::lock_guard lock(m_lock);
    return m_scanning;
}

void AudioDirectoryScannerBase::setLineNameModeSource(LineNameModeSource source)
{
    std::lock_guard lock(m_lock);
    m_lineNameModeSource = std::move(source);
}

void AudioDirectoryScannerBase::setEmitPause(bool enabled)
{
    std::lock_guard lock(m_lock);
    m_emitPause = enabled;
}

void AudioDirectoryScannerBase::setFlowGate(std::shared_ptr<RecordingFlowGate> gate)
{
    std::lock_guard lock(m_lock);
    m_flowGate = std::move(gate);
}

void AudioDirectoryScannerBase::touch()
{
    // A monotonic clock: the wall clock's time-zone lookup costs more than a
    // record's filtering, and only the distance to now matters to callers.
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(m_lock);
    m_lastActivity = now;
    m_hasActivity = true;
}

void AudioDirectoryScannerBase::emitRecording(const RecordingInfoPtr &record)
{
    if (record)
        emitRecordings({ record });
}

void AudioDirectoryScannerBase::emitRecordings(const std::vector<RecordingInfoPtr> &records)
{
    if (records.empty())
        return;
    int pauses = 0;
    std::shared_ptr<RecordingFlowGate> gate;
    {
        std::lock_guard lock(m_lock);
        if (m_emitPause) {
            // Counted in size_t and reduced modulo 20. With the counter at 15, a call of 45
            // records gives 60, which means 3 pauses (30 ms) and a counter of 0.
            const std::size_t counted = std::size_t(m_emitCounter) + records.size();
            pauses = int(counted / kEmitBatch);
            m_emitCounter = int(counted % kEmitBatch);
        }
        gate = m_flowGate;
    }
    // Sleeps outside the lock, so getters and other emitting threads are not held up.
    if (pauses > 0)
        std::this_thread::sleep_for(kEmitPause * pauses);
    // The gate was copied under the lock, so `setFlowGate` during this call does not change which
    // gate this batch enters.
    if (gate)
        gate->enter(int(records.size()));
    touch();
    forwardRecordings(records);
}

void AudioDirectoryScannerBase::deliverRecording(const RecordingInfoPtr &record)
{
    if (!record)
        return;
    touch();
    forwardRecordings({ record });
}

void AudioDirectoryScannerBase::forwardRecordings(const std::vector<RecordingInfoPtr> &records)
{
    // A receiver of single records costs a copy of each: made only for one.
    static const QMetaMethod single = QMetaMethod::fromSignal(&AudioDirectoryScanner::processRecording);
    static const QMetaMethod batch = QMetaMethod::fromSignal(&AudioDirectoryScanner::recordsFound);
    if (isSignalConnected(batch))
        Q_EMIT recordsFound(records);
    if (isSignalConnected(single)) {
        // A receiver may ask for the stop: the records after it stay back.
        for (std::size_t i = 0; i < records.size() && (i == 0 || !isStopRequested()); ++i)
            Q_EMIT processRecording(*records[i]);
    }
}

void AudioDirectoryScannerBase::finishScan()
{
    std::lock_guard lock(m_lock);
    m_scanning = false;
}

RecordingInfoPtr AudioDirectoryScannerBase::makeRecordingInfo(const std::string &path)
{
    // Uses the rule fixed by `start`, so a changed source affects only the next scan.
    return ::makeRecordingInfo(*m_manager, path, lineNameMode());
}

void AudioDirectoryScannerBase::stopAndJoin(std::jthread &thread)
{
    // `join` on the calling thread would throw, so a worker that stops the scanner from its own
    // thread is skipped.
    if (!thread.joinable() || thread.get_id() == std::this_thread::get_id())
        return;
    thread.request_stop();
    thread.join();
}

std::shared_ptr<RecordingsFilter> AudioDirectoryScannerBase::filter() const
{
    std::lock_guard lock(m_lock);
    return m_filter;
}

bool AudioDirectoryScannerBase::acceptDirectory(const std::string &path)
{
    touch();
    // A folder the root cannot relativize is entered without asking the filter.
    const auto relative = extractXAVRelativePathByRoot(path, root());
    if (!relative)
        return true;
    return filter()->acceptPath(*relative, true);
}

std::string AudioDirectoryScannerBase::root() const
{
    std::lock_guard lock(m_lock);
    return m_root;
}

LineNameAdjustmentMode AudioDirectoryScannerBase::lineNameMode() const
{
    std::lock_guard lock(m_lock);
    return m_lineNameMode;
}
