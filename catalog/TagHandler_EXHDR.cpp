/*
 * Keeps one extended-header entry's type and data text while its element is open. When the element
 * ends, it passes the data to the callback setter that the type selects. onReset clears both
 * before the next entry.
 */
#include "TagHandler_EXHDR.h"

#include "RecordingDataCallback.h"

#include <QString>

bool TagHandler_EXHDR::canHandle(std::string_view path) const
{
    return path == "/xav_catalog/file/hdr/xav_ex_hdr/ex_entry";
}

void TagHandler_EXHDR::onCharacters(std::string_view path, std::string_view text)
{
    const std::string_view field = elementName(path);
    if (field == "data")
        m_data = text;
    else if (field == "type")
        m_type = text;
}

bool TagHandler_EXHDR::onFinish()
{
    // Types are stored like the file's entry keys: padded with blanks and
    // ending in a colon.
    std::string_view type = m_type;
    // Trailing blanks, colons and NUL bytes are stripped, so "NOTES   :" compares as "NOTES".
    while (!type.empty() && (type.back() == ' ' || type.back() == ':' || type.back() == '\0'))
        type.remove_suffix(1);
    // An entry missing either part, or with a type not listed below, sets nothing and still
    // succeeds.
    if (type.empty() || m_data.empty())
        return true;
    auto *target = callback();
    void (RecordingDataCallback::*setter)(const QString &) = nullptr;
    if (type == "INCOMING_CID")
        setter = &RecordingDataCallback::setCid;
    else if (type == "OUTGOING_DTMF")
        setter = &RecordingDataCallback::setDtmf;
    else if (type == "CID_NAME")
        setter = &RecordingDataCallback::setCidName;
    else if (type == "NOTES")
        setter = &RecordingDataCallback::setNotes;
    if (setter)
        (target->*setter)(QString::fromUtf8(m_data.data(), qsizetype(m_data.size())));
    return true;
}

void TagHandler_EXHDR::onReset()
{
    m_data.clear();
    m_type.clear();
}
