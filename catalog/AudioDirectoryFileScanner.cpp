#include "AudioDirectoryFileScanner.h"

#include "DirectoryVisitor.h"
#include "RecordingsFilter.h"
#include "enumerateDirectory.h"
#include "monitorDirectory.h"
#include "XAV-paths.h"

#include <QDebug>

#include <filesystem>

AudioDirectoryFileScanner::AudioDirectoryFileScanner(std::shared_ptr<RecordingsFilter> filter, QObject *parent)
    : AudioDirectoryScannerBase(std::move(filter), parent)
{
}

AudioDirectoryFileScanner::~AudioDirectoryFileScanner()
{
    stop();
}

bool AudioDirectoryFileScanner::beginScan(const std::string &path)
{
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        return false;
    {
        std::lock_guard lock(m_liveLock);
        m_reportedLive.clear();
    }
    const std::string &folder = path;
    // The monitor starts first, so a file created while the walk starts is
    // seen by one of them.
    m_monitor = dirmonitor::monitorDirectory(
        folder, [this](const std::string &added) { onFileCreate(added); },
        [this](const std::string &removed) { onFileDelete(removed); });
    m_visitor = std::make_shared<DirectoryVisitor>(this);
    m_enumerator = dirmonitor::enumerateDirectory(folder, m_visitor);
    return true;
}

void AudioDirectoryFileScanner::endScan()
{
    // Dropping an actor's last handle interrupts it and joins its thread, so
    // no callback runs once this returns.
    m_monitor.reset();
    m_enumerator.reset();
    m_visitor.reset();
}

bool AudioDirectoryFileScanner::processDirectory(const std::string &path)
{
    qDebug().noquote() << path.c_str();
    return acceptDirectory(path);
}

void AudioDirectoryFileScanner::processFiles(const dirmonitor::pathList &paths, Source source)
{
    // Read once per batch: both are fixed while a scan runs.
    const std::string rootPath = root();
    const auto recordings = filter();
    for (const auto &path : paths) {
        if (isStopRequested())
            return;
        touch();
        {
            std::lock_guard lock(m_liveLock);
            if (source == Source::Monitor)
                m_reportedLive.insert(path);
            else if (m_reportedLive.contains(path))
                continue;
        }
        const std::string relative = extractXAVRelativePathByRoot(path, rootPath).value_or(std::string());
        if (!recordings->acceptPath(relative, false))
            continue;
        try {
            const RecordingInfoPtr record = makeRecordingInfo(path);
            if (recordings->accept(record, relative))
                emitRecording(record);
        } catch (const std::exception &e) {
            qDebug().noquote().nospace() << "Can't open file: " << path.c_str() << " (" << e.what() << ")";
        } catch (...) {
            qDebug().noquote().nospace() << "Can't open file: " << path.c_str();
        }
    }
}

void AudioDirectoryFileScanner::onFileCreate(const std::string &path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        qDebug().noquote().nospace() << "Added a directory: " << path.c_str();
        processDirectory(path);
        return;
    }
    qDebug().noquote().nospace() << "Added a file: " << path.c_str();
    processFiles({path}, Source::Monitor);
}

void AudioDirectoryFileScanner::onFileDelete(const std::string &path)
{
    qDebug().noquote().nospace() << "DELETED: " << path.c_str();
}
