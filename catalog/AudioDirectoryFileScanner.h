#pragma once

#include "AudioDirectoryScannerBase.h"
#include "LiveRecordingFiles.h"
#include "directoryVisitor.h"

#include <atomic>
#include <memory>
#include <string>

class DirectoryVisitor;

/// Finds recordings by walking the folder tree and reading every candidate
/// file's header; while a scan is active it also watches the tree and
/// reports recordings that are created meanwhile, reading a new recording
/// again once the logger has written its header.
class AudioDirectoryFileScanner : public AudioDirectoryScannerBase {
    Q_OBJECT
public:
    explicit AudioDirectoryFileScanner(std::shared_ptr<RecordingsFilter> filter, QObject *parent = nullptr);
    ~AudioDirectoryFileScanner() override;

    /// Whether a scan watches the folder (on by default): it reports
    /// recordings created, written and deleted while it runs, and after the
    /// walk until it is stopped. A one-shot listing sets up no monitor.
    /// Takes effect at the next start.
    void setWatching(bool watching);

protected:
    bool beginScan(const std::string &path) override;
    void endScan() override;

private:
    friend class DirectoryVisitor;

    /// Enumerator's thread (folders of the walk) or monitor's thread (new folders).
    bool processDirectory(const std::string &path);
    /// Enumerator's thread (the walk) or monitor's thread (new and written files).
    void processFiles(const dirmonitor::pathList &paths);
    void readRecording(
        const std::string &path, const std::string &relative, const RecordingsFilter &recordings);
    void onFileCreate(const std::string &path);
    void onFileDelete(const std::string &path);
    void onFileWritten(const std::string &path);

    std::shared_ptr<void> m_enumerator;
    std::shared_ptr<void> m_monitor;
    std::shared_ptr<DirectoryVisitor> m_visitor;
    LiveRecordingFiles m_live;
    std::atomic<bool> m_watching { true };
};
