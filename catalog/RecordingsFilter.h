#pragma once

#include "RecordingInfo.h"

#include <string>

/// Decides which recordings a scan reports. Relative paths are UTF-8 texts
/// from extractXAVRelativePathByRoot; an empty text stands for a path outside
/// the root. The worker threads of a scan call `acceptPath` and `accept`
/// concurrently.
class RecordingsFilter {
public:
    virtual bool isValid() const;
    /// Asked for every folder the walk wants to enter and for every file
    /// before it is opened.
    virtual bool acceptPath(const std::string &relativePath, bool isFolder) const = 0;
    /// Whether `accept` needs the record's contents beyond what the path tells.
    virtual bool needsRecordContent() const = 0;
    virtual bool accept(const RecordingInfoPtr &record, const std::string &relativePath) const = 0;
    virtual ~RecordingsFilter();
};
