/*
 * Refills a table from a cache snapshot as if it were a scan. beginScan starts a jthread running
 * replay, which walks the snapshot once and filters each record by its path relative to the
 * snapshot's root. Records go out in batches, and finishScan is called even when stopped; endScan
 * requests a stop and joins. With no filter given, a NullRecordingsFilter is used.
 */
#include "AudioDirectoryCacheScanner.h"

#include "NullRecordingsFilter.h"
#include "RecordingsCache.h"
#include "XAV-paths.h"
#include "LocalPath.h"

namespace {

// At most this many records go out in one hand-over.
constexpr std::size_t kReplayBatch = 256;

} // namespace

AudioDirectoryCacheScanner::AudioDirectoryCacheScanner(
    std::shared_ptr<RecordingsCache> cache, std::shared_ptr<RecordingsFilter> filter, QObject *parent)
    : AudioDirectoryScannerBase(nullptr, parent)
    , m_cache(std::move(cache))
    , m_replayFilter(filter ? std::move(filter) : std::make_shared<NullRecordingsFilter>())
{
}

AudioDirectoryCacheScanner::~AudioDirectoryCacheScanner()
{
    stop();
}

bool AudioDirectoryCacheScanner::beginScan(const std::string &)
{
    if (!m_cache)
        return false;
    // The thread captures `this`; endScan's join must happen before the members go.
    m_thread = std::jthread([this](std::stop_token stop) { replay(std::move(stop)); });
    return true;
}

void AudioDirectoryCacheScanner::endScan()
{
    stopAndJoin(m_thread);
}

void AudioDirectoryCacheScanner::replay(std::stop_token stop)
{
    // A single snapshot is taken, so records cached after this are not replayed.
    const RecordingsCache::Snapshot snapshot = m_cache->snapshot();
    // Handed over in batches: one hand-over per record would cost more than the record.
    std::vector<RecordingInfoPtr> batch;
    batch.reserve(kReplayBatch);
    for (auto it = snapshot.entries.cbegin(); it != snapshot.entries.cend() && !stop.stop_requested(); ++it) {
        const std::string relative
            = localpath::toBytes(extractXAVRelativePathByRoot(it.key(), snapshot.root).value_or(QString()));
        if (m_replayFilter->acceptPath(relative, false) && m_replayFilter->accept(it.value(), relative))
            batch.push_back(it.value());
        if (batch.size() == kReplayBatch) {
            emitRecordings(batch);
            batch.clear();
        }
    }
    // The last, partial and possibly empty, batch goes out unless a stop was requested.
    if (!stop.stop_requested())
        emitRecordings(batch);
    finishScan();
}
