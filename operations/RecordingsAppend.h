#pragma once

#include "RecordingInfo.h"
#include "TimestampAudio.h"
#include "aggregation.h"

#include <QString>

#include <vector>

/// What the append dialog hands to the append.
struct AppendSettings {
    QString outputFile;
    bool equalizeVolume = false;
    bool stretch = false;
    /// 0 none, 1 the first call, 2 every call.
    int callsToTimestamp = 0;
    /// 0 none, 1 the last call, 2 every call.
    int endOfRecordingTo = 0;
};

/// The recording as an aggregation entry: its path, start time and notes,
/// no stretch.
aggregationEntry aggregationEntryFor(const RecordingInfo &recording);

/// The recordings sorted by start time, earliest first (equal times keep
/// their order).
std::vector<RecordingInfoPtr> inStartTimeOrder(std::vector<RecordingInfoPtr> recordings);

/// The longest silence that stretching puts between two calls.
inline constexpr double kMaxRealtimeGapSeconds = 3600.0;

/// Seconds from the end of `call`'s audio to the start of `next`: 0 when they
/// overlap, at most kMaxRealtimeGapSeconds. Reads `call`'s header.
double realtimeGap(const RecordingInfo &call, const RecordingInfo &next);

/// The aggregation request of an append: the recordings in start-time order
/// into the recording file `settings.outputFile`; with `settings.stretch`,
/// each followed by its real-time gap to the next. No callbacks are set.
aggregationParameters appendParameters(
    const std::vector<RecordingInfoPtr> &recordings, const AppendSettings &settings, const TimestampAudio &audio);
