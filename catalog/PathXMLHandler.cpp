#include "PathXMLHandler.h"

#include <QByteArray>
#include <QIODevice>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

// Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR,
// XML_PARSE_DTDVALID or XML_PARSE_HUGE: those would load external entities
// and DTDs or lift the library's own limits on entity expansion.
constexpr int kOptions = XML_PARSE_NONET;

std::string_view utf8(const xmlChar *text)
{
    return reinterpret_cast<const char *>(text);
}

bool isBlank(const xmlChar *text, int length)
{
    // One look-up a character: most text of a catalog is indentation, read
    // here in full.
    static constexpr auto blanks = [] {
        std::array<bool, 256> table {};
        for (const unsigned char c : { ' ', '\n', '\t', '\r' })
            table[c] = true;
        return table;
    }();
    for (int i = 0; i < length; ++i) {
        if (!blanks[text[i]])
            return false;
    }
    return true;
}

// The library sets up its global tables once, before any thread parses.
void initLibrary()
{
    static const bool ready = [] {
        xmlInitParser();
        return true;
    }();
    (void)ready;
}

} // namespace

/// One parse: the library's push parser, fed chunk by chunk, whose callbacks
/// drive the handler. The parser and every parser it starts for an entity's
/// text carry the session in `_private`.
class PathXMLHandler::session {
public:
    explicit session(PathXMLHandler &handler)
        : m_handler(handler)
    {
    }

    ~session()
    {
        if (!m_parser)
            return;
        // The document holds no more than the internal subset's declarations.
        xmlFreeDoc(m_parser->myDoc);
        xmlFreeParserCtxt(m_parser);
    }

    session(const session &) = delete;
    session &operator=(const session &) = delete;

    /// Hands the next bytes to the parser; false once the parse has ended.
    bool feed(const char *data, std::size_t size, bool last)
    {
        m_fed += size;
        if (!m_parser) {
            // The first bytes show the parser the encoding before it starts.
            const std::size_t head = std::min<std::size_t>(size, 4);
            m_parser = xmlCreatePushParserCtxt(&handlers(), nullptr, data, int(head), nullptr);
            if (!m_parser) {
                m_handler.m_error = QStringLiteral("Out of memory for the XML parser");
                return false;
            }
            m_parser->_private = this;
            if (!m_parser->wellFormed && m_handler.m_error.isEmpty()) {
                const xmlError *error = xmlCtxtGetLastError(m_parser);
                m_handler.m_error = error && error->message
                    ? QStringLiteral("line %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed())
                    : QStringLiteral("The document is not well-formed");
            }
            xmlCtxtUseOptions(m_parser, kOptions);
            // Whatever the library's global defaults say.
            m_parser->replaceEntities = 0;
            m_parser->loadsubset = 0;
            m_parser->validate = 0;
            data += head;
            size -= head;
        }
        xmlParseChunk(m_parser, data, int(size), last ? 1 : 0);
        return !ended();
    }

    /// Whether the document was read to its end and found well-formed.
    bool succeeded() const { return m_parser && !m_stopped && m_parser->wellFormed && m_handler.m_error.isEmpty(); }
    bool stoppedByHandler() const { return m_stopped && m_handler.m_error.isEmpty(); }

private:
    bool ended() const
    {
        return m_stopped || !m_parser->wellFormed || m_parser->disableSAX || m_parser->instate == XML_PARSER_EOF;
    }

    static session &of(void *context) { return *static_cast<session *>(static_cast<xmlParserCtxtPtr>(context)->_private); }

    /// Ends the parse from a callback: the parser running it (which may be
    /// one for an entity's text) and the document's parser.
    void stop(void *context)
    {
        m_stopped = true;
        xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
        if (context != m_parser)
            xmlStopParser(m_parser);
    }

    void fail(void *context, const QString &message)
    {
        if (m_handler.m_error.isEmpty())
            m_handler.m_error = message;
        stop(context);
    }

    /// Counts what the document produced against what was read: more than
    /// the bound can only come from entities.
    bool withinExpansion(void *context, std::size_t produced)
    {
        m_produced += produced;
        if (m_produced <= m_fed * kMaxExpansion + kTextAllowance)
            return true;
        fail(context, QStringLiteral("Entities expand to more than %1 times the document's size").arg(kMaxExpansion));
        return false;
    }

    static void onStartElement(void *context, const xmlChar *localName, const xmlChar *, const xmlChar *, int,
                               const xmlChar **, int, int, const xmlChar **)
    {
        session &s = of(context);
        if (s.m_stopped)
            return;
        const std::string_view name = utf8(localName);
        if (!s.withinExpansion(context, name.size() + 2))
            return;
        if (!s.m_handler.flushText(true) || !s.m_handler.startElement(name))
            s.stop(context);
        s.m_handler.m_afterStart = true;
    }

    static void onEndElement(void *context, const xmlChar *localName, const xmlChar *, const xmlChar *)
    {
        session &s = of(context);
        if (s.m_stopped)
            return;
        if (!s.m_handler.flushText(false) || !s.m_handler.endElement(utf8(localName)))
            s.stop(context);
        s.m_handler.m_afterStart = false;
    }

    static void onText(void *context, const xmlChar *text, int length)
    {
        session &s = of(context);
        if (s.m_stopped || !s.withinExpansion(context, std::size_t(length)))
            return;
        PathXMLHandler &h = s.m_handler;
        const bool blank = isBlank(text, length);
        // White space after a child element never reaches the handler: not
        // copying it spares most of a pretty-printed catalog's text.
        if (blank && h.m_text.empty() && !h.m_afterStart)
            return;
        std::string &gathered = h.m_text;
        if (gathered.size() + std::size_t(length) > kMaxTextLength) {
            s.fail(context, QStringLiteral("The text of element %1 is longer than %2 bytes")
                                .arg(QString::fromStdString(s.m_handler.m_path))
                                .arg(kMaxTextLength));
            return;
        }
        gathered.append(reinterpret_cast<const char *>(text), std::size_t(length));
        h.m_textBlank = h.m_textBlank && blank;
    }

    static void onError(void *context, xmlErrorPtr error)
    {
        // Warnings, and prefixes without a namespace, leave the document readable.
        if (!error || error->level < XML_ERR_ERROR || error->domain == XML_FROM_NAMESPACE)
            return;
        // An error in the first bytes comes while the parser is being created,
        // before it carries the session; `feed` takes it from the parser then.
        if (!static_cast<xmlParserCtxtPtr>(context)->_private)
            return;
        session &s = of(context);
        // An entity the handler stopped in reports itself as failed: not the document's fault.
        if (s.m_stopped || !s.m_handler.m_error.isEmpty())
            return;
        s.m_handler.m_error
            = QStringLiteral("line %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed());
    }

    // Nothing outside the document is ever read, whatever the options say.
    static xmlParserInputPtr onResolveEntity(void *, const xmlChar *, const xmlChar *) { return nullptr; }

    /// The library's own callbacks keep the internal subset's entity
    /// declarations (for expanding them); ours take elements and text;
    /// everything else is left out.
    static xmlSAXHandler &handlers()
    {
        static xmlSAXHandler sax = [] {
            xmlSAXHandler h;
            std::memset(&h, 0, sizeof h);
            xmlSAXVersion(&h, 2);
            h.startElementNs = onStartElement;
            h.endElementNs = onEndElement;
            h.characters = onText;
            h.ignorableWhitespace = onText;
            h.cdataBlock = onText;
            h.serror = onError;
            h.error = nullptr;
            h.warning = nullptr;
            h.fatalError = nullptr;
            h.resolveEntity = onResolveEntity;
            h.externalSubset = nullptr;
            h.reference = nullptr;
            h.comment = nullptr;
            h.processingInstruction = nullptr;
            h.elementDecl = nullptr;
            h.attributeDecl = nullptr;
            h.notationDecl = nullptr;
            h.unparsedEntityDecl = nullptr;
            h.setDocumentLocator = nullptr;
            h.startElement = nullptr;
            h.endElement = nullptr;
            return h;
        }();
        return sax;
    }

    PathXMLHandler &m_handler;
    xmlParserCtxtPtr m_parser = nullptr;
    std::size_t m_fed = 0;
    std::size_t m_produced = 0;
    bool m_stopped = false;
};

PathXMLHandler::PathXMLHandler() = default;

PathXMLHandler::~PathXMLHandler() = default;

bool PathXMLHandler::parse(QIODevice &device)
{
    return run([&](char *buffer, std::size_t size) -> long long {
        const qint64 n = device.read(buffer, qint64(size));
        if (n < 0)
            m_error = device.errorString();
        return n;
    });
}

bool PathXMLHandler::parse(const QByteArray &document)
{
    qsizetype offset = 0;
    return run([&](char *buffer, std::size_t size) -> long long {
        const qsizetype n = std::min(qsizetype(size), document.size() - offset);
        std::memcpy(buffer, document.constData() + offset, std::size_t(n));
        offset += n;
        return n;
    });
}

bool PathXMLHandler::run(const chunkSource &read)
{
    initLibrary();
    m_error.clear();
    m_text.clear();
    m_textBlank = true;
    m_afterStart = false;
    m_path.clear();
    m_marks.clear();
    if (!startDocument())
        return false;
    session parser(*this);
    // Not zeroed: a catalog is small next to the chunk, and every byte the
    // parser sees has been read into it first.
    const auto buffer = std::make_unique_for_overwrite<char[]>(kChunkSize);
    for (;;) {
        const long long n = read(buffer.get(), kChunkSize);
        if (n < 0)
            return false;
        if (!parser.feed(buffer.get(), std::size_t(n), n == 0) || n == 0)
            break;
    }
    if (parser.stoppedByHandler())
        return false;
    if (!parser.succeeded()) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("The document is not well-formed");
        return false;
    }
    return flushText(false) && endDocument();
}

bool PathXMLHandler::flushText(bool childFollows)
{
    if (m_text.empty())
        return true;
    // White space before a child element is the document's indentation.
    const bool ok = (childFollows && m_textBlank) || characters(m_text);
    // Keeps the buffer's capacity for the next text.
    m_text.clear();
    m_textBlank = true;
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

bool PathXMLHandler::startElement(std::string_view localName)
{
    if (m_marks.empty())
        startDocument();
    m_marks.push_back(m_path.size());
    m_path += '/';
    m_path += localName;
    return true;
}

bool PathXMLHandler::endElement(std::string_view)
{
    if (m_marks.size() > 1) {
        m_path.resize(m_marks.back());
        m_marks.pop_back();
    }
    return true;
}

bool PathXMLHandler::characters(std::string_view)
{
    return true;
}
