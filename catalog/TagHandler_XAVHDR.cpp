/*
 * Turns the header's field elements into callback calls. Plain text fields go straight to setters.
 * Date, time, data size and sample rate are kept until the header element ends, and the start and
 * length are derived from them then. onReset clears the kept values, so one header's fields never
 * reach the next.
 */
#include "TagHandler_XAVHDR.h"

#include "LocalDateTime.h"
#include "RecordingDataCallback.h"

#include <QByteArrayView>
#include <QDateTime>

namespace {

// Folds count digits from position from into an int; for example "093015" read from 2 for 2 gives
// 30. Callers check sizes and isDigits first.
int digitsAt(std::string_view text, std::size_t from, std::size_t count)
{
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

bool isDigits(std::string_view text)
{
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

/// "yyyyMMdd HHmmss" as the toolkit reads it; the common exact form is read
/// directly because a catalog holds one of these per recording.
LocalDateTime readStart(const std::string &date, const std::string &time)
{
    // Fast path for exactly eight and six ASCII digits. An impossible value such as hour 25 gives
    // an empty LocalDateTime rather than falling back to the slower parse.
    if (date.size() == 8 && time.size() == 6 && isDigits(date) && isDigits(time)) {
        const QDate d(digitsAt(date, 0, 4), digitsAt(date, 4, 2), digitsAt(date, 6, 2));
        const QTime t(digitsAt(time, 0, 2), digitsAt(time, 2, 2), digitsAt(time, 4, 2));
        if (!d.isValid() || !t.isValid())
            return {};
        return LocalDateTime(d, t);
    }
    // Any other shape goes through QDateTime::fromString with the same format, which yields an
    // invalid value when the text does not match.
    return QDateTime::fromString(QString::fromStdString(date + ' ' + time), QStringLiteral("yyyyMMdd HHmmss"));
}

QString text16(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

/// A whole number with blanks around it allowed; 0 when the text is none.
qint64 number(std::string_view text)
{
    // toLongLong gives 0 when the trimmed text is not a whole number, so " 8000 " reads as 8000
    // and "8k" as 0.
    return QByteArrayView(text.data(), qsizetype(text.size())).trimmed().toLongLong();
}

bool equalsIgnoringCase(std::string_view text, std::string_view upper)
{
    if (text.size() != upper.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only ASCII letters are upper-cased, so "in" and "In" both match "IN".
        const char c = text[i] >= 'a' && text[i] <= 'z' ? char(text[i] - 'a' + 'A') : text[i];
        if (c != upper[i])
            return false;
    }
    return true;
}

} // namespace

bool TagHandler_XAVHDR::canHandle(std::string_view path) const
{
    return path == "/xav_catalog/file/hdr/xav_hdr" || path == "/xav_catalog/file/hdr/au_hdr";
}

void TagHandler_XAVHDR::onCharacters(std::string_view path, std::string_view text)
{
    auto *target = callback();
    const std::string_view field = elementName(path);
    if (field == "file_name") {
        target->setFileName(text16(text));
    } else if (field == "channel_name") {
        target->setLineName(text16(text));
    } else if (field == "date") {
        m_date = text;
    } else if (field == "time") {
        m_time = text;
    } else if (field == "tz") {
        target->setTimeZone(text16(text));
    } else if (field == "dir") {
        if (equalsIgnoringCase(text, "IN"))
            target->setDirection(incoming);
        else if (equalsIgnoringCase(text, "OUT"))
            target->setDirection(outgoing);
        else
            target->setDirection(std::nullopt);
    } else if (field == "number") {
        target->setNumber(text16(text));
    } else if (field == "phys_channel") {
        const qint64 channel = number(text);
        // A value outside the int range sets line number 0 rather than a truncated number.
        target->setLineNumber(channel == int(channel) ? int(channel) : 0);
    } else if (field == "data_offset") {
        m_dataOffset = number(text);
    } else if (field == "data_size") {
        m_dataSize = number(text);
    } else if (field == "sample_rate") {
        m_sampleRate = number(text);
    }
}

bool TagHandler_XAVHDR::onFinish()
{
    // The start is set only when both a date and a time arrived.
    if (!m_date.empty() && !m_time.empty())
        callback()->setStart(readStart(m_date, m_time));
    // Integer division, so a data size of 16000 at a rate of 8000 gives 2. A negative size counts
    // as 0, and a zero rate sets no length at all.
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
