#pragma once

#include "LineNameAdjustmentMode.h"
#include "RecordingInfo.h"
#include "state_ptr.h"

#include <future>
#include <memory>
#include <string>

class CRecording;

/// A recording handed out by the manager: lock it before every use.
using recording = state_ptr<CRecording>;

/// Opens recordings by path for one scanner, sharing an object with whoever
/// still holds it.
class auManager {
public:
    virtual ~auManager();

    /// Fulfils `promise` with the recording of `path` (UTF-8, compared
    /// exactly), brought up to date with its file when `refresh` is set.
    /// Leaves the promise unfulfilled when it throws. Runs on the caller's thread.
    virtual void open(
        const std::string &path, bool refresh, const std::shared_ptr<std::promise<recording>> &promise)
        = 0;
    /// The same, returned directly: a scan asks for one recording per file,
    /// and a promise costs it a system call each time.
    virtual recording openNow(const std::string &path, bool refresh) = 0;
};

/// The record of one file, read afresh through `manager`; errors from
/// opening propagate.
RecordingInfoPtr makeRecordingInfo(auManager &manager, const std::string &path, LineNameAdjustmentMode mode);

/// The record of the file at `openPath`, read through a recording object of
/// its own that no one else shares, with `shownPath` as the record's path
/// (the same file; an absolute path without "." or ".." steps opens without
/// being rebuilt first). Errors from opening propagate. Any thread.
RecordingInfoPtr readRecordingInfo(
    const std::string &openPath, const std::string &shownPath, LineNameAdjustmentMode mode);
