#include "RecordingInfo.h"

#include "LocalPath.h"
#include "xavRecording.h"

#include <QStringList>

namespace {

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

QDateTime toDateTime(const CVEKDateTime &t)
{
    return QDateTime(QDate(t.year(), t.month(), t.day()), QTime(t.hour(), t.minute(), t.second()));
}

} // namespace

RecordingInfo::RecordingInfo(
    const std::string &filePath, xavRecording &recording, LineNameAdjustmentMode mode)
    : path(localpath::fromBytes(filePath))
{
    lineName = text(recording.source.channel.get());
    start = toDateTime(recording.source.startTime.get());
    const std::int64_t dataSize = recording.audio.dataSize.get();
    const std::uint32_t sampleRate = recording.audio.sampleRate.get();
    // A header without a sample rate gives no length to divide by.
    length = sampleRate == 0 ? 0 : std::max<std::int64_t>(dataSize, 0) / sampleRate;
    direction = recording.decoding.direction.get();
    number = text(recording.decoding.number.get());
    cidName = text(recording.decoding.cidName.get());
    cid = text(recording.decoding.incomingCID.get());
    dtmf = text(recording.decoding.outgoingDTMF.get());
    notes = text(recording.user.notes.get());
    inProgress = recording.audio.sizeUnknown.get();
    adjustLineName(mode);
}

void RecordingInfo::adjustLineName(LineNameAdjustmentMode mode)
{
    if (!asksForLineNameAdjustment(mode))
        return;
    // root/line/date/file: the grandparent of the file is the line folder.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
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
    default:
        break;
    }
    return replace;
}
