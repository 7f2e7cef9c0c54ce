#pragma once

#include "RecordingsFilter.h"

/// Accepts everything; used where no filter was given.
class NullRecordingsFilter final : public RecordingsFilter {
public:
    bool acceptPath(const std::string &relativePath, bool isFolder) const override;
    bool needsRecordContent() const override;
    bool accept(const RecordingInfoPtr &record, const std::string &relativePath) const override;
};
