#include "TableScanFeed.h"

#include "ProgramSettings.h"
#include "RecordingsTableWidgetManager.h"

#include <utility>

namespace {

constexpr qint64 kCacheCapacity = 5000000;
constexpr int kScanFlowLimit = 10000;
constexpr std::size_t kMaxRowsPerFeed = 500;
constexpr int kFeedBudgetMs = 12;
constexpr int kScanThreadNiceness = 10;

ScanSession::Options tableScanOptions()
{
    ScanSession::Options options;
    options.cacheCapacity = kCacheCapacity;
    options.deliveryIntervalMs = TableScanFeed::kIntervalMs;
    // Small batches within a time budget keep each table update short, and
    // a scan that runs ahead is fed on at once; the flow limit keeps a fast
    // source from queueing records faster than the table takes them.
    options.maxBatch = kMaxRowsPerFeed;
    options.deliveryBudgetMs = kFeedBudgetMs;
    options.scanThreadNiceness = kScanThreadNiceness;
    options.flowLimit = kScanFlowLimit;
    options.lineNameMode
        = [] { return static_cast<LineNameAdjustmentMode>(Settings::Preferences::readLineNameAdjustment()); };
    return options;
}

} // namespace

TableScanFeed::TableScanFeed(
    RecordingsTableWidgetManager &table, std::function<RecordingInfoPtr()> playing, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_playing(std::move(playing))
    , m_session(std::make_unique<ScanSession>(tableScanOptions()))
{
    connect(m_session.get(), &ScanSession::recordsArrived, this, &TableScanFeed::addArrivedRecords);
    connect(m_session.get(), &ScanSession::recordingRemoved, this, &TableScanFeed::removeGoneRecording);
}

TableScanFeed::~TableScanFeed() = default;

std::optional<ScanSession::Refusal> TableScanFeed::start(
    const QString &path, const DefaultRecordingsFilter::Config &configuration, bool fileMode)
{
    m_session->setKeepWatching(Settings::Preferences::readWatchAfterScan());
    // Refused before the running scan is touched, so its rows keep coming.
    auto refused = m_session->start(path, configuration, fileMode);
    if (!refused) {
        m_goneWhilePlaying.clear();
        m_table.clear();
    }
    return refused;
}

void TableScanFeed::detach()
{
    m_session->stop();
    disconnect(m_session.get(), nullptr, this, nullptr);
}

void TableScanFeed::addArrivedRecords(const std::vector<RecordingInfoPtr> &batch)
{
    const RecordingInfoPtr current = m_table.currentRecord();
    RecordingInfoPtr currentRefreshed;
    for (const RecordingInfoPtr &record : batch) {
        if (current && record->path == current->path)
            currentRefreshed = record;
        // Written again under the same name (a logger's rename): it is back.
        if (record->path == m_goneWhilePlaying)
            m_goneWhilePlaying.clear();
    }
    Q_EMIT recordsArriving(batch);
    m_table.addRecordings(batch);
    if (currentRefreshed)
        Q_EMIT currentRecordRefreshed(currentRefreshed);
}

bool TableScanFeed::isPlaying(const QString &path) const
{
    const RecordingInfoPtr playing = m_playing();
    return playing && playing->path == path && m_table.highlightedRow() >= 0;
}

void TableScanFeed::removeGoneRecording(const QString &path)
{
    // The player still holds the recording it plays: its row stays until
    // the player leaves it.
    if (isPlaying(path)) {
        m_goneWhilePlaying = path;
        return;
    }
    m_table.removeRecording(path);
}

void TableScanFeed::dropRowOfGoneRecording()
{
    if (m_goneWhilePlaying.isEmpty() || isPlaying(m_goneWhilePlaying))
        return;
    m_table.removeRecording(std::exchange(m_goneWhilePlaying, QString()));
}
