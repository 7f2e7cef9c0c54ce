#pragma once

#include "AudioDirectoryScannerBase.h"
#include "LiveRecordingFiles.h"
#include "directoryVisitor.h"
#include "monitorDirectory.h"

#include <memory>
#include <string>

class DirectoryVisitor;

class BatchRunner;

/// Finds recordings by walking the folder tree and reading every candidate
/// file's header, on every core, reporting them in the walk's order; unless
/// told otherwise it also watches the tree while a scan is active (each folder
/// from the moment the walk enters it, sharing the walk's listing) and
/// reports recordings that are created meanwhile, reading a new recording
/// again once the logger has written its header.
class AudioDirectoryFileScanner : public AudioDirectoryScannerBase {
    Q_OBJECT
public:
    explicit AudioDirectoryFileScanner(std::shared_ptr<RecordingsFilter> filter, QObject *parent = nullptr);
    ~AudioDirectoryFileScanner() override;

    /// Whether a scan watches the folder (on by default): it reports
    /// recordings created, written and deleted while it runs, and after the
    /// walk until it is stopped. A one-shot listing sets up no monitor and
    /// spares the watches on every folder. Takes effect at the next start.
    void setWatching(bool watching);

protected:
    bool beginScan(const std::string &path) override;
    void endScan() override;

private:
    friend class DirectoryVisitor;

    /// Enumerator's thread (folders of the walk) or monitor's thread (new folders).
    bool processDirectory(const std::string &path);
    /// Enumerator's thread: whether the walk lists the folder; while
    /// watching, the folder is watched from now on.
    bool enterDirectory(const std::string &path);
    /// Enumerator's thread (the walk, read on every core) or monitor's thread
    /// (new and written files, read on that thread); reported in `paths` order.
    void processFiles(const dirmonitor::pathList &paths, bool onEveryCore = false);
    /// The accepted record of `path`, or none. While watching, `claim` keeps
    /// other reads of the file out until the record has been reported.
    RecordingInfoPtr readRecording(const std::string &path, const std::string &rootPath,
        const RecordingsFilter &recordings, std::unique_ptr<LiveRecordingFiles::Read> &claim);
    /// `path` as an absolute path without "." or ".." steps, made from the
    /// scan's root made so once.
    std::string openPath(const std::string &path, const std::string &rootPath) const;
    void onFileCreate(const std::string &path);
    void onFileDelete(const std::string &path);
    void onFileWritten(const std::string &path);

    std::shared_ptr<void> m_enumerator;
    std::shared_ptr<dirmonitor::folderWatches> m_monitor;
    std::shared_ptr<DirectoryVisitor> m_visitor;
    std::unique_ptr<BatchRunner> m_readers;
    LiveRecordingFiles m_live;
    /// Set before a scan starts; read by the scan's threads.
    std::atomic<bool> m_watching { true };
    bool m_scanWatches = true;
    /// The root of the scan as an absolute path without "." or ".." steps
    /// and without a trailing slash; set before the scan's threads start.
    std::string m_absoluteRoot;
};
