#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QByteArray;
class QIODevice;

/// Streaming XML reader that keeps the path of open elements: "" at the start
/// of the document, then one "/" and local name per open element, so the
/// root element "xav_catalog" has the path "/xav_catalog". Text is gathered
/// and delivered once to the innermost open element, before the next start
/// or end of an element; text made of white space alone reaches only an
/// element without child elements (the rest is indentation). Names, paths
/// and text are UTF-8 whatever the document's encoding.
///
/// The document is read in chunks, so memory stays flat whatever its size.
/// Nothing outside the document is ever read: no network, no external DTD,
/// no external entities. Internal entities are expanded, within bounds: the
/// text one element gathers and the text that entities produce in all are
/// limited, and a document beyond them ends with an error.
class PathXMLHandler {
public:
    /// Bytes read from the device at a time.
    static constexpr std::size_t kChunkSize = 64 * 1024;
    /// Longest text one element may gather (the XML library's own limit for
    /// a text node).
    static constexpr std::size_t kMaxTextLength = 10'000'000;
    /// Text may exceed the bytes read by this factor (plus kTextAllowance)
    /// before the entities producing it count as an expansion attack.
    static constexpr std::size_t kMaxExpansion = 10;
    static constexpr std::size_t kTextAllowance = 1 << 20;

    PathXMLHandler();
    virtual ~PathXMLHandler();
    PathXMLHandler(const PathXMLHandler &) = delete;
    PathXMLHandler &operator=(const PathXMLHandler &) = delete;

    /// Reads the whole document. Returns false when a handler ended the parse
    /// or the document is not well-formed; everything before that point has
    /// been handled.
    bool parse(QIODevice &device);
    bool parse(const QByteArray &document);

    /// Joined element path, e.g. "/xav_catalog/file".
    const std::string &currentPath() const { return m_path; }
    /// Why the last parse failed, when the document (or the device) was at
    /// fault; empty when it succeeded or a handler ended it.
    const QString &errorString() const { return m_error; }

protected:
    virtual bool startDocument();
    virtual bool endDocument();
    /// The base pushes the name; overrides call it first.
    virtual bool startElement(std::string_view localName);
    /// The base pops the last name; overrides call it last.
    virtual bool endElement(std::string_view localName);
    virtual bool characters(std::string_view text);

private:
    class session;
    /// Reads up to `size` bytes into `buffer`; 0 at the end, -1 on an error.
    using chunkSource = std::function<long long(char *buffer, std::size_t size)>;

    bool run(const chunkSource &read);
    /// Delivers the gathered text; `childFollows`: a child element starts next.
    bool flushText(bool childFollows);

    std::string m_path;
    std::vector<std::size_t> m_marks;
    std::string m_text;
    bool m_textBlank = true; ///< m_text holds white space only
    bool m_afterStart = false; ///< no element ended since the last one started
    QString m_error;
};
