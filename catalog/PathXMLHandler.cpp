#include "PathXMLHandler.h"

#include <QIODevice>
#include <QXmlStreamReader>

#include <expat.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

PathXMLHandler::~PathXMLHandler() = default;

bool PathXMLHandler::parse(QIODevice &device)
{
    return parse(device.readAll());
}

namespace {

// Separates a namespace URI from the local name in the names expat reports;
// 0xFF never occurs in UTF-8.
constexpr char kNamespaceSeparator = '\xFF';

std::string_view localName(const XML_Char *name)
{
    const std::string_view full(name);
    const auto separator = full.rfind(kNamespaceSeparator);
    return separator == std::string_view::npos ? full : full.substr(separator + 1);
}

constexpr qsizetype kSpareCapacity = 64;

/// UTF-8 into `out`, reusing its buffer; plain ASCII is widened directly.
void assignUtf8(QString &out, std::string_view text)
{
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            out = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
            return;
        }
    }
    const auto size = static_cast<qsizetype>(text.size());
    // A buffer that a handler still shares would be copied by resize() only
    // to be overwritten; a much larger one would stay with a short text that
    // a handler keeps.
    if (out.isDetached() && out.capacity() >= size && out.capacity() <= size + kSpareCapacity)
        out.resize(size);
    else
        out = QString(size, Qt::Uninitialized);
    QChar *target = out.data();
    for (const char c : text)
        *target++ = QLatin1Char(c);
}

} // namespace

struct PathXMLHandler::ExpatState {
    PathXMLHandler &handler;
    XML_Parser parser;
    bool ok = true;
    QString name;

    void stop()
    {
        ok = false;
        XML_StopParser(parser, XML_FALSE);
    }

    static void onStart(void *data, const XML_Char *element, const XML_Char **)
    {
        auto &self = *static_cast<ExpatState *>(data);
        assignUtf8(self.name, localName(element));
        if (!self.handler.flushText() || !self.handler.startElement(self.name))
            self.stop();
    }

    static void onEnd(void *data, const XML_Char *element)
    {
        auto &self = *static_cast<ExpatState *>(data);
        assignUtf8(self.name, localName(element));
        if (!self.handler.flushText() || !self.handler.endElement(self.name))
            self.stop();
    }

    static void onText(void *data, const XML_Char *text, int length)
    {
        static_cast<ExpatState *>(data)->handler.m_rawText.append(text, static_cast<std::size_t>(length));
    }
};

bool PathXMLHandler::parse(const QByteArray &document)
{
    m_error.clear();
    m_text.truncate(0);
    m_rawText.clear();
    m_path.clear();
    m_marks.clear();

    // Expat reads a catalog several times faster than the toolkit's stream
    // reader. It resolves no external entities without a handler for them,
    // and it ends an entity expansion that grows out of proportion.
    const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
        XML_ParserCreateNS(nullptr, kNamespaceSeparator), &XML_ParserFree);
    if (!parser)
        throw std::bad_alloc();
    ExpatState state{*this, parser.get(), true, {}};
    XML_SetUserData(parser.get(), &state);
    XML_SetElementHandler(parser.get(), &ExpatState::onStart, &ExpatState::onEnd);
    XML_SetCharacterDataHandler(parser.get(), &ExpatState::onText);

    if (!startDocument())
        return false;
    // Fed in pieces: expat counts lengths in int.
    constexpr qsizetype kPiece = 1 << 24;
    qsizetype offset = 0;
    XML_Status status = XML_STATUS_OK;
    do {
        const qsizetype piece = std::min(kPiece, document.size() - offset);
        const bool last = offset + piece == document.size();
        status = XML_Parse(parser.get(), document.constData() + offset, static_cast<int>(piece), last);
        offset += piece;
        if (last)
            break;
    } while (status == XML_STATUS_OK);
    if (status == XML_STATUS_OK)
        return flushText() && endDocument();
    if (!state.ok)
        return false;
    const XML_Error error = XML_GetErrorCode(parser.get());
    // Encodings expat does not know are declared before the first element,
    // so nothing has been handled yet.
    if (error == XML_ERROR_UNKNOWN_ENCODING || error == XML_ERROR_INCORRECT_ENCODING)
        return parseWithToolkit(document);
    m_error = QString::fromUtf8(XML_ErrorString(error));
    return false;
}

bool PathXMLHandler::parseWithToolkit(const QByteArray &document)
{
    QXmlStreamReader reader(document);
    // Namespace prefixes are not part of the element names we match.
    reader.setNamespaceProcessing(true);
    m_error.clear();
    m_text.truncate(0);
    m_rawText.clear();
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
    if (!m_rawText.empty()) {
        assignUtf8(m_text, m_rawText);
        m_rawText.clear();
    }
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
