/*
 * Builds a catalog record from an opened recording's header fields, then applies the line-name
 * rule, which may replace the logger's line name by the folder two levels above the file. A path
 * of ASCII bytes becomes text directly; any other byte goes through the byte-preserving local-path
 * conversion.
 */
#include "RecordingInfo.h"

#include "LocalPath.h"
#include "xavRecording.h"

#include <QStringList>

namespace {

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

// Out-of-range fields give an invalid QDate or QTime, and LocalDateTime then reads as invalid as a
// whole.
LocalDateTime toDateTime(const CVEKDateTime &t)
{
    return LocalDateTime(QDate(t.year(), t.month(), t.day()), QTime(t.hour(), t.minute(), t.second()));
}

/// An ASCII path is its own text; only other bytes need the byte-preserving form.
QString pathText(const std::string &bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return localpath::fromBytes(bytes);
    }
    return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

} // namespace

RecordingInfo::RecordingInfo(
    const std::string &filePath, xavRecording &recording, LineNameAdjustmentMode mode)
    : path(pathText(filePath))
{
    lineName = text(recording.source.channel.get());
    start = toDateTime(recording.source.startTime.get());
    const std::int64_t dataSize = recording.audio.dataSize.get();
    // For example a data size of 80000 at a sample rate of 8000 gives a length of 10; a negative
    // size gives 0.
    const std::uint32_t sampleRate = recording.audio.sampleRate.get();
    // A header without a sample rate gives no length to divide by.
    length = sampleRate == 0 ? 0 : std::max<std::int64_t>(dataSize, 0) / sampleRate;
    direction = recording.decoding.direction.get();
    number = text(recording.decoding.number.get());
    cidName = text(recording.decoding.cidName.get());
    cid = text(recording.decoding.incomingCID.get());
    dtmf = text(recording.decoding.outgoingDTMF.get());
    notes = text(recording.user.notes.get());
    // An unknown size marks the recording as in progress, which makes every mode replace the line
    // name.
    inProgress = recording.audio.sizeUnknown.get();
    adjustLineName(mode);
}

void RecordingInfo::adjustLineName(LineNameAdjustmentMode mode)
{
    if (!asksForLineNameAdjustment(mode))
        return;
    // root/line/date/file: the grandparent of the file is the line folder.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Fewer than three parts, e.g. "line/file.wav", leave no grandparent folder, so the logger's
    // name stays.
    if (parts.size() < 3)
        return;
    const QString &folder = parts.at(parts.size() - 3);
    if (!folder.isEmpty())
        lineName = folder;
}

bool RecordingInfo::asksForLineNameAdjustment(LineNameAdjustmentMode mode) const
{
    bool replace = false;
    switch (mode) {
    case Never:
        replace = inProgress;
        break;
    case IfNotSet:
        replace = inProgress || lineName.isEmpty();
        break;
    case Always:
        replace = true;
        break;
    // A mode outside the three leaves the line name as it is.
    default:
        break;
    }
    return replace;
}
