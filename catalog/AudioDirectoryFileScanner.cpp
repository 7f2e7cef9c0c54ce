#include "AudioDirectoryFileScanner.h"

#include "DirectoryVisitor.h"
#include "LocalPath.h"
#include "RecordingsFilter.h"
#include "XAV-paths.h"
#include "auFormat.h"
#include "enumerateDirectory.h"
#include "monitorDirectory.h"

#include <QDebug>

#include <filesystem>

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
    // The monitor sets up its watches on its own thread, so a file created
    // while the scan starts may be missed by it; the walk still finds it
    // unless its folder was listed before. Whatever both report, the table
    // merges by path.
    if (m_watching) {
        m_monitor = dirmonitor::monitorDirectory(
            path, [this](const std::string &added) { onFileCreate(added); },
            [this](const std::string &removed) { onFileDelete(removed); },
            [this](const std::string &written) { onFileWritten(written); });
    }
    m_visitor = std::make_shared<DirectoryVisitor>(this);
    m_enumerator = dirmonitor::enumerateDirectory(path, m_visitor);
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

void AudioDirectoryFileScanner::processFiles(const dirmonitor::pathList &paths)
{
    // Read once per batch: both are fixed while a scan runs.
    const std::string rootPath = root();
    const auto recordings = filter();
    for (const auto &path : paths) {
        if (isStopRequested())
            return;
        touch();
        const std::string relative = extractXAVRelativePathByRoot(path, rootPath).value_or(std::string());
        if (recordings->acceptPath(relative, false))
            readRecording(path, relative, *recordings);
    }
}

void AudioDirectoryFileScanner::readRecording(
    const std::string &path, const std::string &relative, const RecordingsFilter &recordings)
{
    LiveRecordingFiles::Read read(m_live, path);
    // Measured before reading: a file that grows meanwhile is read again on
    // its write. (stat() on the text as it is: a path object would split it
    // into components first, for every file of the scan.)
    struct stat st { };
    const bool measured = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    read.setHeaderMissing(measured && st.st_size < std::int64_t(au::kHeaderSize));
    try {
        const RecordingInfoPtr record = makeRecordingInfo(path);
        read.setInProgress(measured && record->inProgress, measured ? std::int64_t(st.st_size) : -1);
        if (recordings.accept(record, relative))
            emitRecording(record);
    } catch (const std::exception &e) {
        qDebug().noquote().nospace() << "Can't open file: " << path.c_str() << " (" << e.what() << ")";
    } catch (...) {
        qDebug().noquote().nospace() << "Can't open file: " << path.c_str();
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
    if (m_live.wantsReadAfterWrite(path)) {
        processFiles({ path });
        return;
    }
    struct stat st { };
    const auto now = std::chrono::steady_clock::now();
    if (::stat(path.c_str(), &st) == 0 && m_live.wantsLiveRead(path, st.st_size, now))
        processFiles({ path });
}
