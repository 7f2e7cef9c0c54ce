/*
 * Chains part scanners into one scan. beginScan makes a flow gate shared by the parts when a limit
 * is set, then starts run on a jthread. run starts each part on the same path in turn and polls
 * every 100 ms until the part stops scanning or a stop arrives. The parts' records arrive through
 * subRecordsFound, which frees gate room and forwards them. endScan closes the gate before joining
 * so a blocked part cannot hold up the join, then stops every part. Emit pause and line name mode
 * are stored and pushed to present and later parts through configurePart.
 */
#include "AudioDirectoryCompositeScanner.h"
#include "RecordingFlowGate.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// The wait wakes only on a stop, so a part's end is noticed within this interval.
constexpr auto kPollInterval = std::chrono::milliseconds(100);

} // namespace

AudioDirectoryCompositeScanner::AudioDirectoryCompositeScanner(
    ScannerList scanners, std::shared_ptr<RecordingsFilter> filter, QObject *parent)
    : AudioDirectoryScannerBase(std::move(filter), parent)
{
    setScanners(std::move(scanners));
}

AudioDirectoryCompositeScanner::~AudioDirectoryCompositeScanner()
{
    stop();
    disconnectScanners();
}

void AudioDirectoryCompositeScanner::setScanners(ScannerList scanners)
{
    // Old parts are disconnected first, so none of them keeps delivering here.
    disconnectScanners();
    m_scanners = std::move(scanners);
    for (const auto &scanner : m_scanners) {
        if (!scanner)
            continue;
        configurePart(*scanner);
        // Read when connecting, so setDirectDelivery only affects parts connected after it.
        const Qt::ConnectionType type = m_directDelivery ? Qt::DirectConnection : Qt::AutoConnection;
        // In batches: a part emits single records only to receivers of them.
        connect(scanner.get(), &AudioDirectoryScanner::recordsFound, this,
            &AudioDirectoryCompositeScanner::subRecordsFound, type);
        connect(scanner.get(), &AudioDirectoryScanner::recordingRemoved, this,
            &AudioDirectoryCompositeScanner::subRecordingRemoved, type);
    }
}

void AudioDirectoryCompositeScanner::setDirectDelivery(bool direct)
{
    m_directDelivery = direct;
}

void AudioDirectoryCompositeScanner::setKeepLastPartRunning(bool keep)
{
    m_keepLastPartRunning = keep;
}

void AudioDirectoryCompositeScanner::setEmitPause(bool enabled)
{
    AudioDirectoryScannerBase::setEmitPause(enabled);
    // Kept as an optional: unset leaves the parts' own setting alone.
    m_partsEmitPause = enabled;
    for (const auto &scanner : m_scanners) {
        if (scanner)
            configurePart(*scanner);
    }
}

void AudioDirectoryCompositeScanner::setLineNameModeSource(LineNameModeSource source)
{
    AudioDirectoryScannerBase::setLineNameModeSource(source);
    m_partsLineNameModeSource = std::move(source);
    for (const auto &scanner : m_scanners) {
        if (scanner)
            configurePart(*scanner);
    }
}

void AudioDirectoryCompositeScanner::configurePart(AudioDirectoryScanner &scanner) const
{
    // A part not derived from AudioDirectoryScannerBase is left as it is.
    auto *part = dynamic_cast<AudioDirectoryScannerBase *>(&scanner);
    if (!part)
        return;
    if (m_partsEmitPause)
        part->setEmitPause(*m_partsEmitPause);
    if (m_partsLineNameModeSource)
        part->setLineNameModeSource(m_partsLineNameModeSource);
}

void AudioDirectoryCompositeScanner::setFlowLimit(int records)
{
    m_flowLimit = records;
}

void AudioDirectoryCompositeScanner::subProcessRecording(const RecordingInfo &record)
{
    // One record becomes a one-element batch, so it takes the same gate and forwarding path.
    subRecordsFound({ std::make_shared<const RecordingInfo>(record) });
}

void AudioDirectoryCompositeScanner::subRecordsFound(const std::vector<RecordingInfoPtr> &records)
{
    // One gate slot is freed for each record received.
    if (m_flowGate)
        m_flowGate->leave(int(records.size()));
    // A part that goes on watching after the scan reports news, not progress.
    if (isScanning())
        touch();
    forwardRecordings(records);
}

void AudioDirectoryCompositeScanner::subRecordingRemoved(const QString &path)
{
    Q_EMIT recordingRemoved(path);
}

bool AudioDirectoryCompositeScanner::beginScan(const std::string &path)
{
    // A new gate for each scan. A limit of 0 or less gives nullptr, which also clears a gate left
    // from the previous scan.
    m_flowGate = m_flowLimit > 0 ? std::make_shared<RecordingFlowGate>(m_flowLimit) : nullptr;
    for (const auto &scanner : m_scanners) {
        if (auto *part = dynamic_cast<AudioDirectoryScannerBase *>(scanner.get()))
            part->setFlowGate(m_flowGate);
    }
    m_thread = std::jthread(
        [this, scanners = m_scanners, path](std::stop_token stop) { run(std::move(stop), scanners, path); });
    return true;
}

void AudioDirectoryCompositeScanner::endScan()
{
    // A part waiting at the gate waits for this thread: let it go first.
    if (m_flowGate)
        m_flowGate->close();
    stopAndJoin(m_thread);
    // A part left running after the scan ends here.
    for (const auto &scanner : m_scanners) {
        if (scanner)
            scanner->stop();
    }
}

void AudioDirectoryCompositeScanner::run(std::stop_token stop, ScannerList scanners, std::string path)
{
    std::mutex waitLock;
    std::condition_variable_any wake;
    for (std::size_t i = 0; i < scanners.size(); ++i) {
        const auto &scanner = scanners[i];
        if (stop.stop_requested())
            break;
        if (!scanner)
            continue;
        // A part that fails to start ends the chain: later parts are not run. A null part is
        // skipped.
        if (!scanner->start(path))
            break;
        while (scanner->isScanning()) {
            std::unique_lock lock(waitLock);
            // The predicate never holds, so this returns only on timeout or stop, and
            // stop_requested tells which.
            if (wake.wait_for(lock, stop, kPollInterval, [] { return false; }) || stop.stop_requested())
                break;
        }
        // Only the last part may stay running, and only when keeping is enabled and no stop came:
        // with 3 parts, i = 2.
        if (!(m_keepLastPartRunning && i + 1 == scanners.size() && !stop.stop_requested()))
            scanner->stop();
    }
    // Reached after a break too, so the scan always ends.
    finishScan();
}

void AudioDirectoryCompositeScanner::disconnectScanners()
{
    for (const auto &scanner : m_scanners) {
        // Drops every connection from this part to this scanner.
        if (scanner)
            disconnect(scanner.get(), nullptr, this, nullptr);
    }
}
