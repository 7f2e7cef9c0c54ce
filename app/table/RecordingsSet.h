#pragma once

#include "RecordingInfo.h"

/// An ordered set of recordings that the player steps through. Each
/// operation answers an empty pointer when there is no such record.
class RecordingsSet {
public:
    virtual RecordingInfoPtr first() const = 0;
    /// The record before `record`; empty at the start or for a record outside the set.
    virtual RecordingInfoPtr previous(const RecordingInfoPtr &record) const = 0;
    /// The record after `record`; empty at the end or for a record outside the set.
    virtual RecordingInfoPtr next(const RecordingInfoPtr &record) const = 0;
    virtual RecordingInfoPtr last() const = 0;
    virtual ~RecordingsSet() = default;
};
