#include "AudioDirectoryXMLScanner.h"

#include "BatchRunner.h"
#include "CustomizableXMLHandler.h"
#include "RecordingInfoBuilder.h"
#include "RecordingsFilter.h"
#include "TagHandler_EXHDR.h"
#include "TagHandler_FILE.h"
#include "TagHandler_XAVHDR.h"
#include "XMLDirectoryVisitor.h"
#include "enumerateDirectory.h"
#include "XAV-paths.h"
#include "LocalPath.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

namespace {

/// Catalogs read at once: each group ends when its last catalog has been
/// read, with the other cores idle meanwhile, so a group is large. The first
/// records still come out soon: a catalog's records leave once it and those
/// before it have been read.
constexpr std::size_t kCatalogGroup = 64;

bool isCatalogFile(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    const auto name = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || name.size() - dot != 4)
        return false;
    const auto ext = name.substr(dot + 1);
    return (ext[0] | 0x20) == 'x' && (ext[1] | 0x20) == 'm' && (ext[2] | 0x20) == 'l';
}

} // namespace

AudioDirectoryXMLScanner::AudioDirectoryXMLScanner(std::shared_ptr<RecordingsFilter> filter, QObject *parent)
    : AudioDirectoryScannerBase(std::move(filter), parent)
{
}

AudioDirectoryXMLScanner::~AudioDirectoryXMLScanner()
{
    stop();
}

bool AudioDirectoryXMLScanner::beginScan(const std::string &path)
{
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        return false;
    m_waitingCatalogs.clear();
    m_live.clear();
    m_scanWatches = m_watching;
    // As the file scan's: the monitor shares the walk's listing.
    if (m_scanWatches) {
        m_monitor = dirmonitor::monitorWalkedDirectory(
            path, [this](const std::string &added) { onFileAdded(added); },
            [this](const std::string &removed) { onFileRemoved(removed); },
            [this](const std::string &written) { onFileWritten(written); });
    }
    m_readers = std::make_unique<BatchRunner>(BatchRunner::helpersForThisMachine());
    m_visitor = std::make_shared<XMLDirectoryVisitor>(this);
    m_enumerator = dirmonitor::enumerateDirectory(path, m_visitor);
    return true;
}

void AudioDirectoryXMLScanner::endScan()
{
    // Dropping an actor's last handle interrupts it and joins its thread; the
    // walk first, as it hands folders to the monitor.
    m_enumerator.reset();
    m_monitor.reset();
    m_visitor.reset();
    m_readers.reset();
}

void AudioDirectoryXMLScanner::setWatching(bool watching)
{
    m_watching = watching;
}

bool AudioDirectoryXMLScanner::processCatalogDirectory(const std::string &path)
{
    if (!acceptDirectory(path))
        return false;
    if (m_monitor)
        m_monitor->watch(path);
    return true;
}

std::unique_ptr<LiveRecordingFiles::Read> AudioDirectoryXMLScanner::claimCatalog(const std::string &path)
{
    if (!m_scanWatches)
        return nullptr;
    auto claim = std::make_unique<LiveRecordingFiles::Read>(m_live, path);
    // Measured before reading: a write meanwhile calls for another read. A
    // logger may rewrite any catalog, so each counts as being written.
    struct stat st { };
    claim->setInProgress(true, ::stat(path.c_str(), &st) == 0 ? std::int64_t(st.st_size) : -1);
    return claim;
}

void AudioDirectoryXMLScanner::onFileAdded(const std::string &path)
{
    // A folder that appears is listed by the monitor, which reports its
    // catalogs as added too.
    if (isCatalogFile(path))
        rereadCatalog(path);
}

void AudioDirectoryXMLScanner::onFileRemoved(const std::string &path)
{
    m_live.forget(path);
    Q_EMIT recordingRemoved(localpath::fromBytes(path));
}

void AudioDirectoryXMLScanner::onFileWritten(const std::string &path)
{
    if (isCatalogFile(path) && m_live.wantsReadOnWrite(path))
        rereadCatalog(path);
}

void AudioDirectoryXMLScanner::rereadCatalog(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && !acceptDirectory(path.substr(0, slash)))
        return;
    const auto claim = claimCatalog(path);
    readCatalogFile(path);
}

void AudioDirectoryXMLScanner::processCatalogFiles(const dirmonitor::pathList &paths)
{
    touch();
    for (const auto &path : paths) {
        if (isCatalogFile(path))
            m_waitingCatalogs.push_back(path);
    }
    if (m_waitingCatalogs.size() >= kCatalogGroup)
        readWaitingCatalogs();
}

void AudioDirectoryXMLScanner::processCatalogEnd()
{
    readWaitingCatalogs();
    finishScan();
}

void AudioDirectoryXMLScanner::readWaitingCatalogs()
{
    const catalogContext context = currentContext();
    std::vector<std::vector<RecordingInfoPtr>> records(m_waitingCatalogs.size());
    std::vector<std::unique_ptr<LiveRecordingFiles::Read>> claims(m_waitingCatalogs.size());
    const auto read = [&](std::size_t i) {
        if (isStopRequested())
            return;
        claims[i] = claimCatalog(m_waitingCatalogs[i]);
        collectCatalog(m_waitingCatalogs[i], context, records[i]);
    };
    // In the walk's order, by whichever core is free: the others read on.
    const auto report = [&](std::size_t i) {
        if (!isStopRequested())
            emitRecordings(records[i]);
        records[i] = {};
        // Out: a read of the catalog that waits may report after these.
        claims[i].reset();
    };
    if (m_readers) {
        m_readers->run(m_waitingCatalogs.size(), read, report);
    } else {
        for (std::size_t i = 0; i < m_waitingCatalogs.size(); ++i) {
            read(i);
            report(i);
        }
    }
    m_waitingCatalogs.clear();
}

AudioDirectoryXMLScanner::catalogContext AudioDirectoryXMLScanner::currentContext() const
{
    return {root(), filter(), lineNameMode()};
}

void AudioDirectoryXMLScanner::readCatalogFile(const std::string &path)
{
    std::vector<RecordingInfoPtr> records;
    collectCatalog(path, currentContext(), records);
    if (!isStopRequested())
        emitRecordings(records);
}

void AudioDirectoryXMLScanner::collectCatalog(
    const std::string &path, const catalogContext &context, std::vector<RecordingInfoPtr> &records)
{
    touch();
    // Asking for a stop takes the scanner's lock, which the other cores
    // want too: a catalog looks every few records.
    std::size_t sinceStopCheck = 0;
    auto builder = std::make_shared<RecordingInfoBuilder>([&](const RecordingInfoPtr &record) {
        if (++sinceStopCheck == 32) {
            sinceStopCheck = 0;
            if (isStopRequested())
                return false;
        }
        if (auto accepted = acceptCatalogRecord(record, context))
            records.push_back(std::move(accepted));
        return true;
    });
    auto header = std::make_shared<TagHandler_XAVHDR>();
    auto extended = std::make_shared<TagHandler_EXHDR>();
    auto file = std::make_shared<TagHandler_FILE>(std::vector<TagHandler::Ptr>{header, extended});
    const QString catalog = localpath::fromBytes(path);
    builder->setCatalogFile(catalog);
    CustomizableXMLHandler handler(builder, file);

    // Opened by its bytes: a folder name that is not UTF-8 has no QString form
    // that QFile could turn back into it.
    std::FILE *stream = std::fopen(path.c_str(), "rb");
    QFile device;
    if (!stream || !device.open(stream, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        qDebug() << "Can't open catalog" << catalog << (stream ? device.errorString() : QString::fromLocal8Bit(std::strerror(errno)));
        if (stream)
            std::fclose(stream);
        return;
    }
    if (!handler.parse(device) && !handler.errorString().isEmpty())
        qDebug() << "Catalog" << catalog << "read up to an error:" << handler.errorString();
}

RecordingInfoPtr AudioDirectoryXMLScanner::acceptCatalogRecord(const RecordingInfoPtr &record, const catalogContext &context)
{
    const auto relative = extractXAVRelativePathByRoot(localpath::toBytes(record->path), context.root);
    if (!relative)
        return nullptr; // outside the root: not a recording of this scan
    const LineNameAdjustmentMode mode = context.lineNameMode;
    RecordingInfoPtr published = record;
    // A record is never changed once shared: the adjusted one is a copy.
    if (record->asksForLineNameAdjustment(mode)) {
        auto adjusted = std::make_shared<RecordingInfo>(*record);
        adjusted->adjustLineName(mode);
        published = std::move(adjusted);
    }
    return context.filter->accept(published, *relative) ? published : nullptr;
}
