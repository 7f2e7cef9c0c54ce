#pragma once

#include <QString>
#include <QStringView>

#include <vector>

class QByteArray;
class QIODevice;

/// Streaming XML reader that keeps the path of open elements: "" at the start
/// of the document, then one "/" and local name per open element, so the
/// root element "xav_catalog" has the path "/xav_catalog". Text is gathered
/// and delivered once to the innermost open element, before the next start
/// or end of an element. External entities are never resolved.
class PathXMLHandler {
public:
    virtual ~PathXMLHandler();

    /// Reads the whole document. Returns false when a handler ended the parse
    /// or the document is not well-formed; everything before that point has
    /// been handled.
    bool parse(QIODevice &device);
    bool parse(const QByteArray &document);

    /// Joined element path, e.g. "/xav_catalog/file".
    const QString &currentPath() const { return m_path; }
    /// The reader's message when the last parse failed on malformed input.
    const QString &errorString() const { return m_error; }

protected:
    virtual bool startDocument();
    virtual bool endDocument();
    /// The base pushes the name; overrides call it first.
    virtual bool startElement(QStringView localName);
    /// The base pops the last name; overrides call it last.
    virtual bool endElement(QStringView localName);
    virtual bool characters(const QString &text);

private:
    bool flushText();

    QString m_path;
    std::vector<qsizetype> m_marks;
    QString m_text;
    QString m_error;
};
