/*
 * Builds the aggregation request of an append. Each recording becomes an entry holding its path,
 * start time and notes, the entries follow start-time order, and the dialog's settings and the
 * timestamp audio fill the request's other fields.
 */
#include "RecordingsAppend.h"
#include "LocalPath.h"

#include <algorithm>

aggregationEntry aggregationEntryFor(const RecordingInfo &recording)
{
    const QDate d = recording.start.date();
    const QTime t = recording.start.time();
    aggregationEntry entry;
    entry.path = localpath::toBytes(recording.path);
    entry.startTime = CVEKDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), -1);
    entry.notes = recording.notes.toStdString();
    entry.stretchSeconds = 0.0;
    return entry;
}

std::vector<RecordingInfoPtr> inStartTimeOrder(std::vector<RecordingInfoPtr> recordings)
{
    // A stable sort keeps the given order for equal times: A at ten, B at nine and C at ten become
    // B, A, C.
    std::stable_sort(recordings.begin(), recordings.end(),
        [](const RecordingInfoPtr &a, const RecordingInfoPtr &b) { return a->start < b->start; });
    return recordings;
}

aggregationParameters appendParameters(
    const std::vector<RecordingInfoPtr> &recordings, const AppendSettings &settings, const TimestampAudio &audio)
{
    aggregationParameters p;
    p.outputPath = localpath::toBytes(settings.outputFile);
    p.writeRecordingFile = true;
    p.stockAudioFolder = localpath::toBytes(audio.stockAudioFolder);
    p.organizationFile = localpath::toBytes(audio.organizationFile);
    p.stretchToRealtime = settings.stretch;
    p.equalizeVolume = settings.equalizeVolume;
    // The dialog's 0/1/2 choices pass through unchanged; the aggregation reads 1 as the first call
    // (or the last call) and 2 as every call.
    p.timestampCalls = settings.callsToTimestamp;
    p.endOfRecordingCalls = settings.endOfRecordingTo;
    for (const RecordingInfoPtr &recording : inStartTimeOrder(recordings))
        p.entries.push_back(aggregationEntryFor(*recording));
    return p;
}
