#pragma once

#include "RecordingInfo.h"
#include "direction.h"

#include <QMetaType>
#include <QString>

#include <optional>

/// The header fields that call analysis compares its findings with, as a
/// recording stores them.
struct HeaderValues {
    std::optional<direction_t> direction;
    QString dtmf; ///< outgoing DTMF digits
    QString callerId; ///< incoming caller ID
    QString callerName;

    /// The values of a catalog record, which may be older than its file.
    static HeaderValues of(const RecordingInfo &record);
    bool operator==(const HeaderValues &) const = default;
};

/// What the analysis of one recording found, and which findings to write.
/// A result for a recording that could not be analysed has every value
/// absent and every mark false.
struct RecordingAnalysisResult {
    RecordingInfoPtr recording;
    /// The file's values as read when its analysis started; absent when the
    /// file could not be read.
    std::optional<HeaderValues> header;
    /// Outer: present when the recording was analysed; inner: the direction
    /// found, or none.
    std::optional<std::optional<direction_t>> newDirection;
    bool directionMark = false;
    std::optional<QString> newCallerId;
    bool callerIdMark = false;
    std::optional<QString> newCallerName;
    bool callerNameMark = false;
    /// Possibly empty when present: no digits were found.
    std::optional<QString> newDtmf;
    bool dtmfMark = false;

    /// Sets or clears every mark at once.
    void setAllMarks(bool marked);
};

Q_DECLARE_METATYPE(RecordingAnalysisResult)

/// Registers the result type under its name and under the alias
/// "recording_analysis_result"; returns its type id. The programs pass it to
/// `registerTessmarMetaTypes` as the hook.
int registerRecordingAnalysisResult();
