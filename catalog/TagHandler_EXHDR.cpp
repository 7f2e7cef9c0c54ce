#include "TagHandler_EXHDR.h"

#include "RecordingDataCallback.h"

bool TagHandler_EXHDR::canHandle(QStringView path) const
{
    return path == u"/xav_catalog/file/hdr/xav_ex_hdr/ex_entry";
}

void TagHandler_EXHDR::onCharacters(const QString &path, const QString &text)
{
    const QStringView field = elementName(path);
    if (field == u"data")
        m_data = text;
    else if (field == u"type")
        m_type = text;
}

bool TagHandler_EXHDR::onFinish()
{
    // Types are stored like the file's entry keys: padded with blanks and
    // ending in a colon.
    QStringView type = m_type;
    while (!type.isEmpty() && (type.back() == u' ' || type.back() == u':' || type.back() == QChar(0)))
        type.chop(1);
    if (type.isEmpty() || m_data.isEmpty())
        return true;
    auto *target = callback();
    if (type == u"INCOMING_CID")
        target->setCid(m_data);
    else if (type == u"OUTGOING_DTMF")
        target->setDtmf(m_data);
    else if (type == u"CID_NAME")
        target->setCidName(m_data);
    else if (type == u"NOTES")
        target->setNotes(m_data);
    return true;
}

void TagHandler_EXHDR::onReset()
{
    m_data.clear();
    m_type.clear();
}
