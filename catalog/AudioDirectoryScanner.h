#pragma once

#include "RecordingInfo.h"

#include <QDateTime>
#include <QObject>

#include <memory>
#include <string>
#include <vector>

class RecordingsFilter;

/// A source of recordings that walks on threads of its own and reports every
/// recording that passes its filter through `processRecording`. Paths are UTF-8.
class AudioDirectoryScanner : public QObject {
    Q_OBJECT

public:
    explicit AudioDirectoryScanner(QObject *parent = nullptr);
    ~AudioDirectoryScanner() override;

    /// Stops a running scan, then starts one of `path`; false when the source
    /// cannot be scanned.
    virtual bool start(const std::string &path) = 0;
    /// Ends the scan; every thread of the scanner has finished when it returns.
    virtual void stop() = 0;
    virtual bool isStopRequested() const = 0;
    /// An empty filter accepts everything.
    virtual void setFilter(std::shared_ptr<RecordingsFilter> filter) = 0;
    /// Reads one file afresh and reports it without asking the filter. Errors
    /// from reading the file propagate.
    virtual void rescanFile(const std::string &path) = 0;
    /// The last moment the scan made progress; invalid before the first.
    virtual QDateTime lastActivity() const = 0;
    virtual bool isScanning() const = 0;

Q_SIGNALS:
    /// Emitted on the scanner's worker threads (or the caller's, for `rescanFile`).
    void processRecording(RecordingInfo record);
    /// The same records as `processRecording`, several at once and shared:
    /// a receiver on another thread takes them with one hand-over. Emitted
    /// on the same threads, before `processRecording` for each of them.
    void recordsFound(const std::vector<RecordingInfoPtr> &records);
    /// A recording the scan may have reported is gone from the folder
    /// (`path` as a record's). Emitted on the scanner's worker threads.
    void recordingRemoved(QString path);
};
