#pragma once

#include "AudioDirectoryScannerBase.h"
#include "LiveRecordingFiles.h"
#include "directoryVisitor.h"
#include "monitorDirectory.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class BatchRunner;
class XMLDirectoryVisitor;

/// Builds the recording list from the logger's XML catalogs (files ending in
/// ".xml" in any case) found below the root, instead of opening every
/// recording. Walks the tree once. Catalogs of different folders are read on
/// every core at once; their records are reported in the walk's order of the
/// catalogs, each catalog's in its own order. When told to, it also watches
/// the tree (each folder from the moment the walk enters it) and reads a
/// catalog again when the logger writes it or one appears, so its new and
/// changed records are reported anew; recordings deleted and folders that go
/// are reported removed.
class AudioDirectoryXMLScanner : public AudioDirectoryScannerBase {
    Q_OBJECT
public:
    explicit AudioDirectoryXMLScanner(std::shared_ptr<RecordingsFilter> filter, QObject *parent = nullptr);
    ~AudioDirectoryXMLScanner() override;

    /// Reads one catalog and reports the records the filter accepts, with
    /// the settings of the scan under way (or of the last one).
    void readCatalogFile(const std::string &path);

    /// Whether a scan watches the folder (off by default), while it runs and
    /// after the walk until it is stopped. Takes effect at the next start.
    void setWatching(bool watching);

protected:
    bool beginScan(const std::string &path) override;
    void endScan() override;

private:
    friend class XMLDirectoryVisitor;

    /// Enumerator's thread: whether the walk lists the folder; while
    /// watching, the folder is watched from now on.
    bool processCatalogDirectory(const std::string &path);
    /// Enumerator's thread: collects the batch's catalogs and reads them once
    /// enough are waiting to keep every core busy.
    void processCatalogFiles(const dirmonitor::pathList &paths);
    /// Enumerator's thread: reads the catalogs still waiting; the walk is over.
    void processCatalogEnd();
    void readWaitingCatalogs();

    /// What every record of a catalog is checked against: fixed while a scan
    /// runs, so read once per group of catalogs.
    struct catalogContext {
        std::string root;
        std::shared_ptr<RecordingsFilter> filter;
        LineNameAdjustmentMode lineNameMode {};
    };
    catalogContext currentContext() const;
    /// Reads the catalog at `path` into `records`, those the filter accepts. Any thread.
    void collectCatalog(const std::string &path, const catalogContext &context, std::vector<RecordingInfoPtr> &records);
    /// The record as it is reported (line name adjusted), or none when the filter rejects it.
    static RecordingInfoPtr acceptCatalogRecord(const RecordingInfoPtr &record, const catalogContext &context);

    /// While watching, no other read of the catalog runs until its records
    /// are out, so the last record reported for a path is the newest.
    std::unique_ptr<LiveRecordingFiles::Read> claimCatalog(const std::string &path);
    /// Monitor's thread.
    void onFileAdded(const std::string &path);
    void onFileRemoved(const std::string &path);
    void onFileWritten(const std::string &path);
    /// Monitor's thread: reads the catalog again, unless its folder is one
    /// the walk would not enter.
    void rereadCatalog(const std::string &path);

    std::shared_ptr<void> m_enumerator;
    std::shared_ptr<dirmonitor::folderWatches> m_monitor;
    LiveRecordingFiles m_live;
    std::atomic<bool> m_watching { false };
    /// Set before a scan's threads start.
    bool m_scanWatches = false;
    std::shared_ptr<XMLDirectoryVisitor> m_visitor;
    std::unique_ptr<BatchRunner> m_readers;
    /// Enumerator's thread only.
    std::vector<std::string> m_waitingCatalogs;
};
