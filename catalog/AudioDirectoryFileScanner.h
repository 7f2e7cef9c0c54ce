#pragma once

#include "AudioDirectoryScannerBase.h"
#include "directoryVisitor.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

class DirectoryVisitor;

/// Finds recordings by walking the folder tree and reading every candidate
/// file's header; while a scan is active it also watches the tree and
/// reports recordings that are created meanwhile.
class AudioDirectoryFileScanner : public AudioDirectoryScannerBase {
    Q_OBJECT
public:
    enum class Source { Walk, Monitor };

    explicit AudioDirectoryFileScanner(std::shared_ptr<RecordingsFilter> filter, QObject *parent = nullptr);
    ~AudioDirectoryFileScanner() override;

protected:
    bool beginScan(const std::string &path) override;
    void endScan() override;

private:
    friend class DirectoryVisitor;

    /// Enumerator's thread (folders of the walk) or monitor's thread (new folders).
    bool processDirectory(const std::string &path);
    /// Enumerator's thread (Walk) or monitor's thread (Monitor).
    void processFiles(const dirmonitor::pathList &paths, Source source);
    void onFileCreate(const std::string &path);
    void onFileDelete(const std::string &path);

    std::shared_ptr<void> m_enumerator;
    std::shared_ptr<void> m_monitor;
    std::shared_ptr<DirectoryVisitor> m_visitor;

    // Files the monitor reported during this scan: the walk may still reach
    // their folder and must not report them a second time.
    std::mutex m_liveLock;
    std::unordered_set<std::string> m_reportedLive;
};
