#pragma once

#include "AudioDirectoryScannerBase.h"
#include "directoryVisitor.h"

#include <memory>
#include <string>

class RecordingInfoBuilder;
class XMLDirectoryVisitor;

/// Builds the recording list from the logger's XML catalogs (files ending in
/// ".xml" in any case) found below the root, instead of opening every
/// recording. Walks the tree once; does not watch it.
class AudioDirectoryXMLScanner : public AudioDirectoryScannerBase {
    Q_OBJECT
public:
    explicit AudioDirectoryXMLScanner(std::shared_ptr<RecordingsFilter> filter, QObject *parent = nullptr);
    ~AudioDirectoryXMLScanner() override;

    /// Reads one catalog and reports the records the filter accepts. Runs on
    /// the enumerator's thread during a scan.
    void readCatalogFile(const std::string &path);

protected:
    bool beginScan(const std::string &path) override;
    void endScan() override;

private:
    friend class XMLDirectoryVisitor;

    bool processCatalogDirectory(const std::string &path);
    void processCatalogFiles(const dirmonitor::pathList &paths);
    bool acceptCatalogRecord(const RecordingInfoPtr &record);

    /// What every record of the catalog being read is checked against:
    /// fixed while a scan runs, so read once per catalog.
    struct catalogContext {
        std::string root;
        std::shared_ptr<RecordingsFilter> filter;
        LineNameAdjustmentMode lineNameMode {};
    };

    catalogContext m_catalog;
    std::shared_ptr<void> m_enumerator;
    std::shared_ptr<XMLDirectoryVisitor> m_visitor;
    std::shared_ptr<RecordingInfoBuilder> m_builder;
};
