/*
 * Assembles records from the catalog reader's callbacks: beginRecord starts a fresh record marked
 * in progress and stamped with the current catalog path, the setters fill it, and endRecord hands
 * it to the consumer and lets it go. setCatalogFile must come before beginRecord to reach that
 * record; setFileName and setLength ignore calls made while no record is open.
 */
#include "RecordingInfoBuilder.h"

#include <algorithm>
#include <utility>

RecordingInfoBuilder::RecordingInfoBuilder(Consumer consumer)
    : m_consumer(std::move(consumer))
{
}

void RecordingInfoBuilder::setCatalogFile(const QString &path)
{
    m_catalogPath = path;
}

void RecordingInfoBuilder::setFileName(const QString &name)
{
    if (!m_record)
        return;
    // Folders named in the catalog are ignored: the file lies beside the catalog.
    // The name is the logger's text: loggers on Windows separate folders with backslashes.
    const qsizetype nameStart
        = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1;
    // With catalog "/data/line1/catalog.xml" and name "C:\rec\a.wav", nameStart is 7 and the path
    // becomes "/data/line1/a.wav"; a catalog path without a slash leaves just the file name.
    const qsizetype folderEnd = m_catalogPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = folderEnd < 0 ? QString() : m_catalogPath.left(folderEnd + 1);
    m_record->path = folder + name.mid(nameStart);
}

void RecordingInfoBuilder::setLineName(const QString &name)
{
    assign(&RecordingInfo::lineName, name);
}

void RecordingInfoBuilder::setStart(const LocalDateTime &start)
{
    assign(&RecordingInfo::start, start);
}

void RecordingInfoBuilder::setTimeZone(const QString &timeZone)
{
    assign(&RecordingInfo::timeZone, timeZone);
}

void RecordingInfoBuilder::setLength(qint64 seconds)
{
    if (!m_record)
        return;
    // A length means the logger finished the file, so the in-progress mark set by beginRecord is
    // cleared.
    m_record->length = seconds;
    m_record->inProgress = false;
}

void RecordingInfoBuilder::setDirection(std::optional<direction_t> direction)
{
    assign(&RecordingInfo::direction, direction);
}

void RecordingInfoBuilder::setNumber(const QString &number)
{
    assign(&RecordingInfo::number, number);
}

void RecordingInfoBuilder::setCidName(const QString &name)
{
    assign(&RecordingInfo::cidName, name);
}

void RecordingInfoBuilder::setDtmf(const QString &digits)
{
    assign(&RecordingInfo::dtmf, digits);
}

void RecordingInfoBuilder::setCid(const QString &cid)
{
    assign(&RecordingInfo::cid, cid);
}

void RecordingInfoBuilder::setNotes(const QString &notes)
{
    assign(&RecordingInfo::notes, notes);
}

void RecordingInfoBuilder::setLineNumber(int number)
{
    assign(&RecordingInfo::lineNumber, number);
}

void RecordingInfoBuilder::beginRecord()
{
    // A record still open from before is dropped here without reaching the consumer.
    m_record = std::make_shared<RecordingInfo>();
    m_record->inProgress = true;
    // Copied now, so a later setCatalogFile leaves this record unchanged.
    m_record->catalogPath = m_catalogPath;
}

bool RecordingInfoBuilder::endRecord()
{
    // An empty consumer throws even when no record is open.
    if (!m_consumer)
        throw std::bad_function_call();
    if (!m_record)
        return true; // nothing was begun: nothing to hand on, keep reading
    // The record leaves the builder before the consumer runs; the consumer's false passes straight
    // back to end the catalog read.
    RecordingInfoPtr finished = std::move(m_record);
    m_record.reset();
    return m_consumer(std::move(finished));
}
