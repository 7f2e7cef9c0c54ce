#include "JsonLine.h"

#include "LocalPath.h"

#include <cmath>
#include <cstdio>

namespace cli {

namespace {

// Appends the escape of a character that may not stand as it is in a JSON
// string, or the character itself.
void appendEscaped(std::string &out, unsigned char c)
{
    switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    if (c < 0x20) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
        out += buffer;
        return;
    }
    out += char(c);
}

bool needsEscape(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\';
}

// Appends `text` as a JSON string: printable ASCII is copied in runs, the
// rest is escaped or checked as UTF-8 byte by byte. A byte that is not UTF-8
// (a Latin-1 file name) is written as the escape \udcXX, which a reader that
// knows the convention turns back into the same byte.
void appendQuoted(std::string &out, std::string_view text)
{
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        std::size_t run = i;
        while (run < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[run]);
            if (needsEscape(c) || c >= 0x80)
                break;
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size())
            break;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            appendEscaped(out, c);
            ++i;
            continue;
        }
        const std::size_t length = localpath::validUtf8Length(text, i);
        if (length == 0) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\udc%02x", c);
            out += buffer;
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    out += '"';
}

bool isAscii(QStringView text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// ASCII text held as UTF-16, quoted as appendQuoted quotes its UTF-8 form:
// written straight into place, the escapes (rare) one by one.
void appendQuotedAscii(std::string &out, QStringView text)
{
    out += '"';
    const std::size_t at = out.size();
    out.resize(at + std::size_t(text.size()));
    char *into = out.data() + at;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i].unicode());
        if (needsEscape(c)) {
            out.resize(at + std::size_t(i));
            for (; i < text.size(); ++i)
                appendEscaped(out, static_cast<unsigned char>(text[i].unicode()));
            break;
        }
        into[i] = char(c);
    }
    out += '"';
}

// Keys are the program's own names: mostly nothing to escape.
void appendKey(std::string &out, std::string_view name)
{
    for (const char c : name) {
        if (needsEscape(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) {
            appendQuoted(out, name);
            out += ':';
            return;
        }
    }
    out += '"';
    out += name;
    out += "\":";
}

} // namespace

std::string JsonLine::quote(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    appendQuoted(out, text);
    return out;
}

void JsonLine::key(std::string_view name)
{
    if (m_text.size() > 1)
        m_text += ',';
    appendKey(m_text, name);
}

JsonLine &JsonLine::add(std::string_view name, std::string_view value)
{
    key(name);
    appendQuoted(m_text, value);
    return *this;
}

JsonLine &JsonLine::add(std::string_view name, bool value)
{
    key(name);
    m_text += value ? "true" : "false";
    return *this;
}

JsonLine &JsonLine::add(std::string_view name, std::int64_t value)
{
    key(name);
    m_text += std::to_string(value);
    return *this;
}

JsonLine &JsonLine::add(std::string_view name, double value)
{
    if (!std::isfinite(value))
        return addNull(name);
    key(name);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    m_text += buffer;
    return *this;
}

JsonLine &JsonLine::add(std::string_view name, const std::vector<std::string> &values)
{
    key(name);
    m_text += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i)
            m_text += ',';
        appendQuoted(m_text, values[i]);
    }
    m_text += ']';
    return *this;
}

JsonLine &JsonLine::add(std::string_view name, QStringView value)
{
    key(name);
    if (isAscii(value))
        appendQuotedAscii(m_text, value);
    else
        appendQuoted(m_text, value.toUtf8().toStdString());
    return *this;
}

JsonLine &JsonLine::addFileName(std::string_view name, QStringView path)
{
    key(name);
    if (isAscii(path))
        appendQuotedAscii(m_text, path);
    else
        appendQuoted(m_text, localpath::toBytes(path));
    return *this;
}

JsonLine &JsonLine::addNull(std::string_view name)
{
    key(name);
    m_text += "null";
    return *this;
}

void JsonLine::writeTo(std::ostream &out) const
{
    out << m_text << "}\n";
}

} // namespace cli
