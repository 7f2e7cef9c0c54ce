#include "AudioDirectoryFileScanner.h"

#include "BatchRunner.h"
#include "DirectoryVisitor.h"
#include "LocalPath.h"
#include "RecordingsFilter.h"
#include "XAV-paths.h"
#include "auFormat.h"
#include "auManager.h"
#include "enumerateDirectory.h"
#include "monitorDirectory.h"

#include <QDebug>

#include <filesystem>
#include <vector>

#include <sys/stat.h>

AudioDirectoryFileScanner::AudioDirectoryFileScanner(std::shared_ptr<RecordingsFilter> filter, QObject *parent)
    : AudioDirectoryScannerBase(std::move(filter), parent)
{
}

AudioDirectoryFileScanner::~AudioDirectoryFileScanner()
{
    stop();
}

void AudioDirectoryFileScanner::setWatching(bool watching)
{
    m_watching = watching;
}

bool AudioDirectoryFileScanner::beginScan(const std::string &path)
{
    std::error_code error;
    if (!std::filesystem::is_directory(path, error))
        return false;
    m_live.clear();
    m_scanWatches = m_watching;
    m_absoluteRoot = std::filesystem::absolute(path, error).lexically_normal().string();
    while (!m_absoluteRoot.empty() && m_absoluteRoot.back() == '/')
        m_absoluteRoot.pop_back();
    // The walk hands each folder it enters to the monitor before listing it,
    // so the tree is listed once and a file created after the listing is
    // reported by the monitor. One created between the watch and the listing
    // is reported by both; the table merges by path.
    if (m_scanWatches) {
        m_monitor = dirmonitor::monitorWalkedDirectory(
            path, [this](const std::string &added) { onFileCreate(added); },
            [this](const std::string &removed) { onFileDelete(removed); },
            [this](const std::string &written) { onFileWritten(written); });
    }
    m_readers = std::make_unique<BatchRunner>(BatchRunner::helpersForThisMachine());
    m_visitor = std::make_shared<DirectoryVisitor>(this);
    m_enumerator = dirmonitor::enumerateDirectory(path, m_visitor);
    return true;
}

void AudioDirectoryFileScanner::endScan()
{
    // Dropping an actor's last handle interrupts it and joins its thread, so
    // no callback runs once this returns. The walk first: it hands folders
    // to the monitor.
    m_enumerator.reset();
    m_monitor.reset();
    m_visitor.reset();
    m_readers.reset();
}

bool AudioDirectoryFileScanner::processDirectory(const std::string &path)
{
    qDebug().noquote() << path.c_str();
    return acceptDirectory(path);
}

bool AudioDirectoryFileScanner::enterDirectory(const std::string &path)
{
    if (!processDirectory(path))
        return false;
    if (m_monitor)
        m_monitor->watch(path);
    return true;
}

void AudioDirectoryFileScanner::processFiles(const dirmonitor::pathList &paths, bool onEveryCore)
{
    // Read once per batch: both are fixed while a scan runs.
    const std::string rootPath = root();
    const auto recordings = filter();
    touch();
    std::vector<RecordingInfoPtr> records(paths.size());
    std::vector<std::unique_ptr<LiveRecordingFiles::Read>> claims(paths.size());
    const auto read = [&](std::size_t i) {
        if (!isStopRequested())
            records[i] = readRecording(paths[i], rootPath, *recordings, claims[i]);
    };
    if (onEveryCore && m_readers)
        m_readers->run(paths.size(), read);
    else
        std::for_each(paths.begin(), paths.end(), [&, i = std::size_t(0)](const std::string &) mutable { read(i++); });
    touch();
    // In the walk's order, whichever core read them; a claim ends once its
    // record is out, so a later read of the same file reports after it.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (isStopRequested())
            return;
        if (records[i])
            emitRecording(records[i]);
        claims[i].reset();
    }
}

RecordingInfoPtr AudioDirectoryFileScanner::readRecording(const std::string &path, const std::string &rootPath,
    const RecordingsFilter &recordings, std::unique_ptr<LiveRecordingFiles::Read> &claim)
{
    const std::string relative = extractXAVRelativePathByRoot(path, rootPath).value_or(std::string());
    if (!recordings.acceptPath(relative, false))
        return nullptr;
    // Measured before reading: a file that grows meanwhile is read again on
    // its write. (stat() on the text as it is: a path object would split it
    // into components first, for every file of the scan.)
    struct stat st { };
    bool measured = false;
    if (m_scanWatches) {
        claim = std::make_unique<LiveRecordingFiles::Read>(m_live, path);
        measured = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        claim->setHeaderMissing(measured && st.st_size < std::int64_t(au::kHeaderSize));
    }
    try {
        // A recording object of its own, not the manager's: nobody else holds
        // the files of a scan, and the manager's shared table would make the
        // cores wait for each other.
        RecordingInfoPtr record = readRecordingInfo(openPath(path, rootPath), path, lineNameMode());
        if (claim)
            claim->setInProgress(measured && record->inProgress, measured ? std::int64_t(st.st_size) : -1);
        if (recordings.accept(record, relative))
            return record;
    } catch (const std::exception &e) {
        qDebug().noquote().nospace() << "Can't open file: " << path.c_str() << " (" << e.what() << ")";
    } catch (...) {
        qDebug().noquote().nospace() << "Can't open file: " << path.c_str();
    }
    return nullptr;
}

std::string AudioDirectoryFileScanner::openPath(const std::string &path, const std::string &rootPath) const
{
    // The walk joins the root with names the listing gave, which are never
    // empty, "." or "..": below the root the path is already as a recording
    // would make it, one path operation per file later.
    if (m_absoluteRoot.empty() || path.size() <= rootPath.size() || path.compare(0, rootPath.size(), rootPath) != 0
        || path[rootPath.size()] != '/')
        return path;
    std::string absolute;
    absolute.reserve(m_absoluteRoot.size() + path.size() - rootPath.size());
    absolute.append(m_absoluteRoot).append(path, rootPath.size());
    return absolute;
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
    processFiles({ path });
}

void AudioDirectoryFileScanner::onFileDelete(const std::string &path)
{
    qDebug().noquote().nospace() << "DELETED: " << path.c_str();
    m_live.forget(path);
    Q_EMIT recordingRemoved(localpath::fromBytes(path));
}

void AudioDirectoryFileScanner::onFileWritten(const std::string &path)
{
    if (m_live.wantsReadOnWrite(path))
        processFiles({ path });
}
