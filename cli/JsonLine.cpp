#include "JsonLine.h"

#include "LocalPath.h"

#include <cmath>
#include <cstdio>

namespace cli {

namespace {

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
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\')
                break;
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i == text.size())
            break;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
        case '"': out += "\\\""; ++i; continue;
        case '\\': out += "\\\\"; ++i; continue;
        case '\n': out += "\\n"; ++i; continue;
        case '\r': out += "\\r"; ++i; continue;
        case '\t': out += "\\t"; ++i; continue;
        default: break;
        }
        if (c < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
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
    appendQuoted(m_text, name);
    m_text += ':';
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
