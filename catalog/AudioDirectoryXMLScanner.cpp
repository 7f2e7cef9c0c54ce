#include "AudioDirectoryXMLScanner.h"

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

namespace {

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
    : AudioDirectoryScannerBase(std::move(filter), parent),
      m_builder(std::make_shared<RecordingInfoBuilder>(
          [this](const RecordingInfoPtr &record) { return acceptCatalogRecord(record); }))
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
    m_visitor = std::make_shared<XMLDirectoryVisitor>(this);
    m_enumerator = dirmonitor::enumerateDirectory(path, m_visitor);
    return true;
}

void AudioDirectoryXMLScanner::endScan()
{
    // Dropping the enumerator's last handle interrupts the walk and joins its thread.
    m_enumerator.reset();
    m_visitor.reset();
}

bool AudioDirectoryXMLScanner::processCatalogDirectory(const std::string &path)
{
    return acceptDirectory(path);
}

void AudioDirectoryXMLScanner::processCatalogFiles(const dirmonitor::pathList &paths)
{
    touch();
    for (const auto &path : paths) {
        if (isStopRequested())
            return;
        if (isCatalogFile(path))
            readCatalogFile(path);
    }
}

void AudioDirectoryXMLScanner::readCatalogFile(const std::string &path)
{
    auto header = std::make_shared<TagHandler_XAVHDR>();
    auto extended = std::make_shared<TagHandler_EXHDR>();
    auto file = std::make_shared<TagHandler_FILE>(std::vector<TagHandler::Ptr>{header, extended});
    const QString catalog = localpath::fromBytes(path);
    m_builder->setCatalogFile(catalog);
    m_catalog = {root(), filter(), lineNameMode()};
    CustomizableXMLHandler handler(m_builder, file);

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

bool AudioDirectoryXMLScanner::acceptCatalogRecord(const RecordingInfoPtr &record)
{
    if (isStopRequested())
        return false;
    touch();
    const auto relative = extractXAVRelativePathByRoot(localpath::toBytes(record->path), m_catalog.root);
    if (!relative)
        return true;
    const LineNameAdjustmentMode mode = m_catalog.lineNameMode;
    RecordingInfoPtr published = record;
    // A record is never changed once shared: the adjusted one is a copy.
    if (record->asksForLineNameAdjustment(mode)) {
        auto adjusted = std::make_shared<RecordingInfo>(*record);
        adjusted->adjustLineName(mode);
        published = std::move(adjusted);
    }
    if (m_catalog.filter->accept(published, *relative))
        emitRecording(published);
    return true;
}
