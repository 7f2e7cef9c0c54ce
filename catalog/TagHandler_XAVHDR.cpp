#include "TagHandler_XAVHDR.h"

#include "RecordingDataCallback.h"

#include <QDateTime>

namespace {

int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = value * 10 + (text[i].unicode() - u'0');
    return value;
}

bool isDigits(QStringView text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

/// "yyyyMMdd HHmmss" as the toolkit reads it; the common exact form is read
/// directly because a catalog holds one of these per recording.
QDateTime readStart(const QString &date, const QString &time)
{
    if (date.size() == 8 && time.size() == 6 && isDigits(date) && isDigits(time)) {
        const QDate d(digitsAt(date, 0, 4), digitsAt(date, 4, 2), digitsAt(date, 6, 2));
        const QTime t(digitsAt(time, 0, 2), digitsAt(time, 2, 2), digitsAt(time, 4, 2));
        if (!d.isValid() || !t.isValid())
            return {};
        return QDateTime(d, t);
    }
    return QDateTime::fromString(date + u' ' + time, QStringLiteral("yyyyMMdd HHmmss"));
}

} // namespace

bool TagHandler_XAVHDR::canHandle(QStringView path) const
{
    return path == u"/xav_catalog/file/hdr/xav_hdr" || path == u"/xav_catalog/file/hdr/au_hdr";
}

void TagHandler_XAVHDR::onCharacters(const QString &path, const QString &text)
{
    auto *target = callback();
    const QStringView field = elementName(path);
    if (field == u"file_name") {
        target->setFileName(text);
    } else if (field == u"channel_name") {
        target->setLineName(text);
    } else if (field == u"date") {
        m_date = text;
    } else if (field == u"time") {
        m_time = text;
    } else if (field == u"tz") {
        target->setTimeZone(text);
    } else if (field == u"dir") {
        const QString dir = text.toUpper();
        if (dir == u"IN")
            target->setDirection(incoming);
        else if (dir == u"OUT")
            target->setDirection(outgoing);
        else
            target->setDirection(std::nullopt);
    } else if (field == u"number") {
        target->setNumber(text);
    } else if (field == u"phys_channel") {
        target->setLineNumber(text.toInt());
    } else if (field == u"data_offset") {
        m_dataOffset = text.toLongLong();
    } else if (field == u"data_size") {
        m_dataSize = text.toLongLong();
    } else if (field == u"sample_rate") {
        m_sampleRate = text.toLongLong();
    }
}

bool TagHandler_XAVHDR::onFinish()
{
    if (!m_date.isEmpty() && !m_time.isEmpty())
        callback()->setStart(readStart(m_date, m_time));
    if (m_sampleRate != 0)
        callback()->setLength(std::max<qint64>(m_dataSize, 0) / m_sampleRate);
    return true;
}

void TagHandler_XAVHDR::onReset()
{
    m_date.clear();
    m_time.clear();
    m_dataOffset = 0;
    m_dataSize = 0;
    m_sampleRate = 0;
}
