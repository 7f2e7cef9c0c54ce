#include "PathXMLHandler.h"

#include <QIODevice>
#include <QXmlStreamReader>

PathXMLHandler::~PathXMLHandler() = default;

bool PathXMLHandler::parse(QIODevice &device)
{
    return parse(device.readAll());
}

bool PathXMLHandler::parse(const QByteArray &document)
{
    QXmlStreamReader reader(document);
    // Namespace prefixes are not part of the element names we match.
    reader.setNamespaceProcessing(true);
    m_error.clear();
    m_text.truncate(0);
    m_path.clear();
    m_marks.clear();
    bool ok = true;
    while (ok && !reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartDocument:
            ok = startDocument();
            break;
        case QXmlStreamReader::EndDocument:
            ok = flushText() && endDocument();
            break;
        case QXmlStreamReader::StartElement:
            ok = flushText() && startElement(reader.name());
            break;
        case QXmlStreamReader::EndElement:
            ok = flushText() && endElement(reader.name());
            break;
        case QXmlStreamReader::Characters:
            m_text += reader.text();
            break;
        default:
            // Comments, processing instructions, the DTD and references to
            // entities that are not expanded carry nothing for us.
            break;
        }
    }
    if (reader.hasError()) {
        m_error = reader.errorString();
        return false;
    }
    return ok;
}

bool PathXMLHandler::flushText()
{
    if (m_text.isEmpty())
        return true;
    const bool ok = characters(m_text);
    // Keeps the buffer for the next text unless a handler kept a copy.
    m_text.truncate(0);
    return ok;
}

bool PathXMLHandler::startDocument()
{
    m_path.clear();
    m_marks.assign(1, 0);
    return true;
}

bool PathXMLHandler::endDocument()
{
    m_path.clear();
    m_marks.clear();
    return true;
}

bool PathXMLHandler::startElement(QStringView localName)
{
    if (m_marks.empty())
        startDocument();
    m_marks.push_back(m_path.size());
    m_path += u'/';
    m_path += localName;
    return true;
}

bool PathXMLHandler::endElement(QStringView)
{
    if (m_marks.size() > 1) {
        m_path.truncate(m_marks.back());
        m_marks.pop_back();
    }
    return true;
}

bool PathXMLHandler::characters(const QString &)
{
    return true;
}
