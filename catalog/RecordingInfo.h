#pragma once

#include "LineNameAdjustmentMode.h"
#include "LocalDateTime.h"
#include "direction.h"

#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>
#include <string>

class xavRecording;

/// The catalog's flat description of one recording. Two records describe the
/// same recording exactly when their paths are equal. A record is never
/// changed once it has been shared; a newer state is a new record.
struct RecordingInfo {
    QString path;
    QString lineName;
    qint32 lineNumber = -1;
    /// Local, as the logger wrote it; reads like a QDateTime.
    LocalDateTime start;
    /// Whole seconds; -1 while unknown.
    qint64 length = -1;
    std::optional<direction_t> direction;
    QString number;
    QString cidName;
    QString dtmf;
    QString cid;
    QString notes;
    bool inProgress = false;
    QString timeZone;
    QString catalogPath;

    RecordingInfo() = default;
    /// Fills the record from an opened recording that the caller holds
    /// locked, then applies the line-name rule. `path` is UTF-8.
    RecordingInfo(const std::string &path, xavRecording &recording, LineNameAdjustmentMode mode);

    /// Replaces `lineName` by the grandparent folder's name of `path` when
    /// `mode` (and, for a recording in progress, every mode) asks for it.
    void adjustLineName(LineNameAdjustmentMode mode);
    /// Whether `adjustLineName` with `mode` looks at the path at all.
    bool asksForLineNameAdjustment(LineNameAdjustmentMode mode) const;

    bool operator==(const RecordingInfo &) const = default;
};

using RecordingInfoPtr = std::shared_ptr<const RecordingInfo>;

Q_DECLARE_METATYPE(RecordingInfo)
Q_DECLARE_METATYPE(RecordingInfoPtr)
Q_DECLARE_METATYPE(std::optional<direction_t>)
Q_DECLARE_METATYPE(LineNameAdjustmentMode)
